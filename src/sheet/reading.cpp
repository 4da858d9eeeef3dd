#include "sheet/reading.h"

#include <cmath>
#include <cstdlib>

#include "sheet/sheet.h"
#include "system/names.h"

using std::string;

namespace {

// Cell `k` of `r`, spaces around it left out; "" past its end.
string CelluleDe(const Rangee& r, size_t k) {
  if (k >= r.cellules.size()) return string();
  const string& c = r.cellules[k];
  size_t debut = 0, fin = c.size();
  while (debut < fin && c[debut] == ' ') ++debut;
  while (fin > debut && c[fin - 1] == ' ') --fin;
  return c.substr(debut, fin - debut);
}

// Whether cell `k` of `r` is neither a number nor a text.
bool Autre(const Rangee& r, size_t k) {
  return k < r.autres.size() && r.autres[k];
}

bool EstEntete(const Rangee& r) {
  for (const auto& entetes : kEntetesOeufs) {
    bool pareil = true;
    for (size_t k = 0; k < 4 && pareil; ++k)
      pareil = CelluleDe(r, k) == entetes[k];
    if (pareil) return true;
  }
  return false;
}

// A whole number of 32 bits: digits, a "-" before them, and a decimal
// part of zeros alone after "," or "." (a spreadsheet may show 5 as 5,00),
// but for three zeros: "1,000" and "2.000" are as often a thousand and two
// thousand, their separator written, and neither is taken.
bool LireEntier(const string& t, int32_t& valeur) {
  size_t i = 0;
  const bool negatif = i < t.size() && t[i] == '-';
  if (negatif) ++i;
  const size_t chiffres = i;
  int64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (i == chiffres) return false;
  if (i < t.size() && (t[i] == ',' || t[i] == '.')) {
    const size_t separateur = i;
    for (++i; i < t.size() && t[i] == '0';) ++i;
    if (i - separateur - 1 == 3) return false;
  }
  if (i != t.size()) return false;
  if (negatif) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  valeur = static_cast<int32_t>(v);
  return true;
}

// The row after the eggs, the .csv's or the workbook's (kLigneMoyennes,
// N for its "%d"): true, N in `n`.
bool LireMoyennes(const string& t, int32_t& n) {
  for (const char* forme : kLigneMoyennes) {
    const string f = forme;
    const size_t d = f.find("%d");
    const string debut = f.substr(0, d), fin = f.substr(d + 2);
    if (t.size() > debut.size() + fin.size() &&
        t.compare(0, debut.size(), debut) == 0 &&
        t.compare(t.size() - fin.size(), fin.size(), fin) == 0 &&
        LireEntier(t.substr(debut.size(), t.size() - debut.size() - fin.size()),
                   n) &&
        n >= 0)
      return true;
  }
  return false;
}

}  // namespace

string TexteLecture(const Lecture& l) {
  string cause;
  switch (l.arret) {
    case Arret::PasDeTableau:
      cause = "pas de tableau des oeufs";
      break;
    case Arret::OeufAttendu:
      cause = "oeuf " + std::to_string(l.oeuf) + " attendu";
      break;
    case Arret::NombreEntier:
      cause = "un nombre entier attendu";
      break;
    case Arret::Stade:
      cause = "un stade de 1 ou plus attendu";
      break;
    case Arret::PasDeMoyennes:
      cause = "pas de ligne Moyennes apres les oeufs";
      break;
    case Arret::TropDOeufs:
      cause = "plus de " + std::to_string(NombreOeufsMax) + " oeufs";
      break;
    case Arret::Aucun:
      break;
  }
  return "ligne " + std::to_string(l.ligne) + " : " + cause;
}

Lecture LireTableau(const std::vector<Rangee>& rangees, int32_t fin,
                    TablesComptage& tables) {
  size_t i = 0;
  while (i < rangees.size() && !EstEntete(rangees[i])) ++i;
  if (i == rangees.size()) return {Arret::PasDeTableau, fin, 0};
  TablesComptage lu{};
  for (int32_t n = 0;; ++n) {
    if (++i == rangees.size()) return {Arret::PasDeMoyennes, fin, 0};
    const Rangee& r = rangees[i];
    // A boolean or an error where an egg's number or the averages stand.
    if (Autre(r, 0)) return {Arret::NombreEntier, r.ligne, 0};
    const string premiere = CelluleDe(r, 0);
    int32_t numero, moyennes;
    if (LireMoyennes(premiere, moyennes)) {
      if (moyennes == n) break;
      // The row counts more eggs than were read: one is missing.
      if (moyennes > n) return {Arret::OeufAttendu, r.ligne, n + 1};
      return {Arret::PasDeMoyennes, r.ligne, 0};
    }
    if (!LireEntier(premiere, numero)) {
      // Another row ends the eggs; before any, it stands where egg 1 is.
      if (n == 0) return {Arret::OeufAttendu, r.ligne, 1};
      return {Arret::PasDeMoyennes, r.ligne, 0};
    }
    if (numero != n + 1) return {Arret::OeufAttendu, r.ligne, n + 1};
    if (numero > NombreOeufsMax) return {Arret::TropDOeufs, r.ligne, 0};
    int32_t valeurs[3];
    for (size_t k = 0; k < 3; ++k)
      if (Autre(r, 1 + k) || !LireEntier(CelluleDe(r, 1 + k), valeurs[k]))
        return {Arret::NombreEntier, r.ligne, 0};
    if (valeurs[0] < 1) return {Arret::Stade, r.ligne, 0};
    StockerOeuf(lu, numero, valeurs[0], valeurs[1], valeurs[2]);
  }
  tables = lu;
  return {};
}

bool DateDeSerie(const string& valeur, DateHeure& date, bool date1904) {
  char* fin = nullptr;
  double v = std::strtod(valeur.c_str(), &fin);
  if (valeur.empty() || *fin != '\0') return false;
  // The 1904 system's day 0, 1 January 1904, is the 1900 one's day 1462.
  if (date1904) v += 1462;
  // From 1 January 1970 (day 25569) to the end of 9999.
  if (!(v >= 25569 && v < 2958466)) return false;
  const int64_t secondes = std::llround((v - 25569) * 86400);
  // The day's date from the days since 1970 by the Gregorian calendar's
  // cycles of 400 years (146097 days) from 1 March 0000, as the C library's
  // gmtime would, which Windows' stops at 3000.
  const int64_t jour = secondes / 86400 + 719468;
  const int64_t cycle = jour / 146097, dans_cycle = jour % 146097;
  const int64_t an = (dans_cycle - dans_cycle / 1460 + dans_cycle / 36524 -
                      dans_cycle / 146096) /
                     365;
  const int64_t dans_an = dans_cycle - (365 * an + an / 4 - an / 100);
  const int64_t mois = (5 * dans_an + 2) / 153;  // 0 for March
  const int64_t annee = cycle * 400 + an + (mois >= 10 ? 1 : 0);
  // The last second of 9999 rounded up is year 10000's.
  if (annee > 9999) return false;
  const int64_t s = secondes % 86400;
  date = {static_cast<int>(annee),
          static_cast<int>(mois < 10 ? mois + 3 : mois - 9),
          static_cast<int>(dans_an - (153 * mois + 2) / 5 + 1),
          static_cast<int>(s / 3600),
          static_cast<int>(s / 60 % 60),
          static_cast<int>(s % 60)};
  return true;
}

namespace {

// The characters of Windows-1252 at 0x80 to 0x9F (0 where it has none);
// from 0xA0 it is Latin-1.
const uint16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// `octets` in Windows-1252 as UTF-8; a byte it gives no character
// becomes U+FFFD.
string DepuisWindows1252(const string& octets) {
  string texte;
  for (const char octet : octets) {
    const unsigned char c = static_cast<unsigned char>(octet);
    uint32_t point = c < 0x80 ? c : c < 0xA0 ? kWindows1252[c - 0x80] : c;
    if (point == 0) point = 0xFFFD;
    if (point < 0x80) {
      texte.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      texte.push_back(static_cast<char>(0xC0 | point >> 6));
      texte.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      texte.push_back(static_cast<char>(0xE0 | point >> 12));
      texte.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
      texte.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return texte;
}

// The rows of `texte` with fields separated by `separateur`: a field in
// double quotes may hold the separator, line ends and "" for a quote; a
// line ends in LF, a CR before it left out. `fin` receives the line after
// the last one.
std::vector<Rangee> Decouper(const string& texte, char separateur,
                             int32_t& fin) {
  std::vector<Rangee> rangees;
  int32_t ligne = 1;
  size_t i = 0;
  const size_t n = texte.size();
  while (i < n) {
    Rangee r{ligne, {}};
    for (;;) {
      string champ;
      bool entre_guillemets = false;
      if (texte[i] == '"') {
        entre_guillemets = true;
        for (++i; i < n; ++i) {
          if (texte[i] == '"') {
            if (i + 1 < n && texte[i + 1] == '"') {
              champ.push_back('"');
              ++i;
              continue;
            }
            ++i;
            break;
          }
          if (texte[i] == '\n') ++ligne;
          champ.push_back(texte[i]);
        }
      }
      const size_t debut = i;
      while (i < n && texte[i] != separateur && texte[i] != '\n') ++i;
      string reste = texte.substr(debut, i - debut);
      if (!reste.empty() && reste.back() == '\r' &&
          (i == n || texte[i] == '\n'))
        reste.pop_back();
      if (!entre_guillemets || !reste.empty()) champ += reste;
      r.cellules.push_back(champ);
      if (i < n && texte[i] == separateur) {
        ++i;
        if (i < n) continue;
        r.cellules.emplace_back();
      }
      break;
    }
    rangees.push_back(std::move(r));
    if (i < n) {
      ++i;  // the LF
      ++ligne;
    } else {
      ++ligne;  // no LF after the last line
      break;
    }
  }
  fin = ligne;
  return rangees;
}

}  // namespace

Lecture LireCsv(const string& octets, TablesComptage& tables) {
  string texte =
      octets.size() > kTailleCsvMax ? octets.substr(0, kTailleCsvMax) : octets;
  if (texte.compare(0, 3, "\xEF\xBB\xBF") == 0) texte.erase(0, 3);
  if (!EstUtf8(texte)) texte = DepuisWindows1252(texte);
  Lecture lecture;
  for (const char separateur : {'\t', ';', ','}) {
    int32_t fin = 1;
    const std::vector<Rangee> rangees = Decouper(texte, separateur, fin);
    lecture = LireTableau(rangees, fin, tables);
    if (lecture.arret != Arret::PasDeTableau) break;
  }
  return lecture;
}
