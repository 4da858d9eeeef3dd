#include "entry/input.h"

#include <limits>

namespace {

constexpr int kFin = std::char_traits<char>::eof();

// The next character without taking it, or kFin. Reaching the end marks the
// stream, and a marked stream is never read again.
int Regarder(std::istream& in) {
  std::streambuf* sb = in.rdbuf();
  if (!in.good() || sb == nullptr) return kFin;
  int c = sb->sgetc();
  if (c == kFin) in.setstate(std::ios::eofbit);
  return c;
}

void Avancer(std::istream& in) { in.rdbuf()->sbumpc(); }

bool EstChiffre(int c) { return c >= '0' && c <= '9'; }

// Consumes white space; returns the first other character, unread, or kFin.
int SauterBlancs(std::istream& in) {
  int c;
  while ((c = Regarder(in)) != kFin && EstBlanc(c)) Avancer(in);
  return c;
}

}  // namespace

bool EstBlanc(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool LireEntier(std::istream& in, int32_t& cible) {
  int c = SauterBlancs(in);
  bool negatif = false;
  if (c == '+' || c == '-') {
    negatif = (c == '-');
    Avancer(in);
    c = Regarder(in);
  }
  if (!EstChiffre(c)) return false;

  // Accumulate the magnitude in 64 bits; once past the int32_t range the
  // digits are still consumed, but the value is no longer tracked.
  const int64_t limite = negatif ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t valeur = 0;
  bool depasse = false;
  while (EstChiffre(c)) {
    if (!depasse) {
      valeur = valeur * 10 + (c - '0');
      depasse = valeur > limite;
    }
    Avancer(in);
    c = Regarder(in);
  }
  if (depasse) return false;
  cible = static_cast<int32_t>(negatif ? -valeur : valeur);
  return true;
}

int LireCaractere(std::istream& in) {
  int c = Regarder(in);
  if (c == kFin) return -1;
  Avancer(in);
  return static_cast<unsigned char>(std::char_traits<char>::to_char_type(c));
}

ResultatMot LireMot(std::istream& in, std::string& mot,
                    std::size_t longueur_max) {
  int c = SauterBlancs(in);
  if (c == kFin) return ResultatMot::Fin;
  std::string lu;
  bool trop_long = false;
  while (c != kFin && !EstBlanc(c)) {
    if (lu.size() < longueur_max)
      lu.push_back(std::char_traits<char>::to_char_type(c));
    else
      trop_long = true;
    Avancer(in);
    c = Regarder(in);
  }
  if (trop_long) return ResultatMot::TropLong;
  mot = lu;
  return ResultatMot::Lu;
}
