#include "entry/input.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kFin = -1;

// Refills an empty buffer. Waits for the stream's next character (one read
// of the console at most), then takes every byte the stream already holds,
// as many as fit. Returns false, for good, once the input has ended.
bool Remplir(Lecteur& l) {
  if (l.termine) return false;
  // What was printed is on the screen before the program waits for the
  // operator: the output tied to the input (std::cout to std::cin) is
  // flushed first. Between two refills nothing needs flushing, so a long
  // paste is answered in large writes.
  if (std::ostream* lie = l.in->tie()) lie->flush();
  std::streambuf* sb = l.in->rdbuf();
  std::streamsize n = 0;
  if (l.in->good() && sb != nullptr &&
      sb->sgetc() != std::char_traits<char>::eof()) {
    std::streamsize pret = std::max<std::streamsize>(sb->in_avail(), 1);
    n = sb->sgetn(l.tampon, std::min<std::streamsize>(pret, sizeof l.tampon));
  }
  if (n <= 0) {
    l.termine = true;
    return false;
  }
  l.debut = 0;
  l.fin = static_cast<std::size_t>(n);
  return true;
}

// The next character without taking it, or kFin.
int Regarder(Lecteur& l) {
  if (l.debut == l.fin && !Remplir(l)) return kFin;
  return static_cast<unsigned char>(l.tampon[l.debut]);
}

void Avancer(Lecteur& l) { ++l.debut; }

bool EstChiffre(int c) { return c >= '0' && c <= '9'; }

// Consumes white space; returns the first other character, unread, or kFin.
int SauterBlancs(Lecteur& l) {
  int c;
  while ((c = Regarder(l)) != kFin && EstBlanc(c)) Avancer(l);
  return c;
}

}  // namespace

bool EntreeTerminee(const Lecteur& l) { return l.termine; }

int ProchainCaractere(Lecteur& l) { return SauterBlancs(l); }

bool EstBlanc(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

ResultatEntier LireEntier(Lecteur& l, int32_t& cible) {
  int c = SauterBlancs(l);
  if (c == kFin) return ResultatEntier::Fin;
  bool negatif = false;
  if (c == '+' || c == '-') {
    negatif = (c == '-');
    Avancer(l);
    c = Regarder(l);
  }
  // The magnitude in 64 bits; once past the int32_t range the digits are
  // still read, but the value is no longer tracked.
  const int64_t limite = negatif ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t valeur = 0;
  bool chiffres = false, depasse = false;
  for (; EstChiffre(c); Avancer(l), c = Regarder(l)) {
    chiffres = true;
    if (!depasse) {
      valeur = valeur * 10 + (c - '0');
      depasse = valeur > limite;
    }
  }
  if (!chiffres || depasse || (c != kFin && !EstBlanc(c))) {
    SauterLigne(l);
    return ResultatEntier::Refuse;
  }
  cible = static_cast<int32_t>(negatif ? -valeur : valeur);
  return ResultatEntier::Lu;
}

ResultatEntier LireEntierOuMot(Lecteur& l, int32_t& cible, char lettre) {
  const int c = SauterBlancs(l);
  if (c != lettre && c != lettre - 'a' + 'A') return LireEntier(l, cible);
  // A line that begins with a letter holds no number: taken here whatever
  // follows, it is either the word or refused.
  Avancer(l);
  int d;
  while ((d = Regarder(l)) != kFin && d != '\n' && EstBlanc(d)) Avancer(l);
  if (d == kFin || d == '\n') {
    if (d == '\n') Avancer(l);
    return ResultatEntier::Mot;
  }
  SauterLigne(l);
  return ResultatEntier::Refuse;
}

int LireReponse(Lecteur& l) {
  const int c = SauterBlancs(l);
  if (c == kFin) return kFin;
  if (c != 'o' && c != 'O' && c != 'n' && c != 'N') {
    SauterLigne(l);
    return ReponseRefusee;
  }
  // An answer is its line: "oui" or "non merci" answers once, and nothing
  // after its first letter is read as the next answer or value.
  SauterLigne(l);
  return c;
}

bool SauterLigne(Lecteur& l) {
  while (Regarder(l) != kFin) {
    const char* debut = l.tampon + l.debut;
    const void* nl = std::memchr(debut, '\n', l.fin - l.debut);
    if (nl != nullptr) {
      l.debut +=
          static_cast<std::size_t>(static_cast<const char*>(nl) - debut) + 1;
      return true;
    }
    l.debut = l.fin;
  }
  return false;
}

ResultatMot LireLigne(Lecteur& l, std::string& mot, std::size_t longueur_max,
                      bool* nul, LignesVides vides) {
  if (nul != nullptr) *nul = false;
  int c;
  if (vides == LignesVides::Sautees) {
    c = SauterBlancs(l);
  } else {
    while ((c = Regarder(l)) != kFin && c != '\n' && EstBlanc(c)) Avancer(l);
  }
  if (c == kFin) return ResultatMot::Fin;
  // `lu` holds the text up to its last non-blank character, `blancs` the
  // blanks seen since; they join the text only when more of it follows.
  // Neither grows past longueur_max + 1 characters.
  std::string lu, blancs;
  bool trop_long = false;
  for (; c != kFin && c != '\n'; Avancer(l), c = Regarder(l)) {
    if (c == '\0' && nul != nullptr) *nul = true;
    if (trop_long) continue;
    if (EstBlanc(c)) {
      if (lu.size() + blancs.size() <= longueur_max)
        blancs.push_back(static_cast<char>(c));
      continue;
    }
    if (lu.size() + blancs.size() + 1 > longueur_max) {
      trop_long = true;
      continue;
    }
    lu += blancs;
    blancs.clear();
    lu.push_back(static_cast<char>(c));
  }
  if (c == '\n') Avancer(l);
  mot = lu;
  return trop_long ? ResultatMot::TropLong : ResultatMot::Lu;
}
