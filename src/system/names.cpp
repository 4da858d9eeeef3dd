#include "system/names.h"

#include <cctype>
#include <cstring>

using std::string;

namespace {

// What ends a folder's part in a name: on Windows either slash, and a drive
// letter's colon ("D:f.csv" is f.csv in the current folder of D:).
#ifdef _WIN32
const char kSeparateurs[] = "/\\";
constexpr bool kLecteurs = true;
#else
const char kSeparateurs[] = "/";
constexpr bool kLecteurs = false;
#endif

}  // namespace

Caractere LireCaractere(const std::string& t, size_t i) {
  const unsigned char c = static_cast<unsigned char>(t[i]);
  if (c < 0x80) return {c, 1, true};
  const Caractere seul = {c, 1, false};
  const size_t n = (c & 0xE0) == 0xC0   ? 2
                   : (c & 0xF0) == 0xE0 ? 3
                   : (c & 0xF8) == 0xF0 ? 4
                                        : 0;
  if (n == 0 || i + n > t.size()) return seul;
  uint32_t point = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char suite = static_cast<unsigned char>(t[i + k]);
    if ((suite & 0xC0) != 0x80) return seul;
    point = point << 6 | (suite & 0x3F);
  }
  // Overlong forms, surrogates and points beyond Unicode are no characters.
  static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kMinimum[n] || (point >= 0xD800 && point <= 0xDFFF) ||
      point > 0x10FFFF)
    return seul;
  return {point, n, true};
}

// The lower case of the letters of the alphabets a lab names files in
// (Latin, Greek, Cyrillic); spreadsheets see "Lot" and "LOT" as one sheet.
// Excel compares sheets' names by their upper case, where the final sigma
// is Sigma as the other one is: "ς" folds to "σ".
uint32_t Minuscule(uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  // Greek capitals with a tonos: Ά, then Έ Ή Ί, Ό, Ύ Ώ.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c == 0x3C2) return 0x3C3;  // ς
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return c + (c & 1);
  return c;
}

// `nom` with every letter in lower case, for comparing names; a byte that
// is no UTF-8 stays as it is.
std::string Cle(const std::string& nom) {
  std::string cle;
  for (size_t i = 0; i < nom.size();) {
    const Caractere c = LireCaractere(nom, i);
    const uint32_t m = c.valide ? Minuscule(c.point) : 0x800;
    char octets[4];
    size_t n = 1;
    if (m < 0x80) {
      octets[0] = static_cast<char>(m);
    } else if (m < 0x800) {
      octets[0] = static_cast<char>(0xC0 | m >> 6);
      octets[1] = static_cast<char>(0x80 | (m & 0x3F));
      n = 2;
    } else {
      // Beyond the letters Minuscule changes: the bytes as they are.
      cle.append(nom, i, c.octets);
      i += c.octets;
      continue;
    }
    cle.append(octets, n);
    i += c.octets;
  }
  return cle;
}

// The characters of `nom` that hold in `unites` units (a byte that is no
// UTF-8 counts one).
std::string Couper(const std::string& nom, int unites) {
  size_t i = 0;
  for (int pris = 0; i < nom.size();) {
    const Caractere c = LireCaractere(nom, i);
    const int u = c.point > 0xFFFF ? 2 : 1;
    if (pris + u > unites) break;
    pris += u;
    i += c.octets;
  }
  return nom.substr(0, i);
}

int Unites(const std::string& nom) {
  int unites = 0;
  for (size_t i = 0; i < nom.size();) {
    const Caractere c = LireCaractere(nom, i);
    unites += c.point > 0xFFFF ? 2 : 1;
    i += c.octets;
  }
  return unites;
}

// Most bytes of a too long name shown before "...".
constexpr size_t kNomAfficheMax = 60;

bool EstUtf8(const string& texte) {
  for (size_t i = 0; i < texte.size();) {
    const unsigned char c = static_cast<unsigned char>(texte[i]);
    const size_t n = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
    if (n == 0 || i + n > texte.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(texte[i + k]) & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}

bool FinitPar(const string& nom, const char* fin) {
  const size_t n = std::strlen(fin);
  if (nom.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = nom[nom.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != fin[i]) return false;
  }
  return true;
}

// A file's name may hold any byte but "/": a control shown as it is would
// reach the terminal as a command (ESC ] 0 ; ... BEL retitles its window,
// CR and LF rewrite its lines). Each is shown "?", a byte from 0x80 as it
// is (a character of several bytes, or another code page's).
string NomAffiche(const string& nom) {
  string affiche = nom;
  for (char& c : affiche) {
    const unsigned char octet = static_cast<unsigned char>(c);
    if (octet < 0x20 || octet == 0x7F) c = '?';
  }
  return affiche;
}

string NomCoupe(const string& nom) {
  const string affiche = NomAffiche(nom);
  if (affiche.size() <= kNomAfficheMax) return affiche;
  size_t fin = kNomAfficheMax;
  // A character of several bytes is not cut in two.
  if (EstUtf8(affiche))
    while (fin > 0 && (static_cast<unsigned char>(affiche[fin]) >> 6) == 2)
      --fin;
  return affiche.substr(0, fin) + "...";
}

string NomClasseur(const string& NomFichier) {
  const size_t n = NomFichier.size();
  if (n >= 4 && NomFichier[n - 4] == '.') {
    string fin = NomFichier.substr(n - 3);
    for (char& c : fin) c = static_cast<char>(c | 0x20);
    if (fin == "csv") return NomFichier.substr(0, n - 4) + ".xlsx";
  }
  return NomFichier + ".xlsx";
}

string NomCsv(const string& classeur) {
  const size_t n = classeur.size();
  return (FinitPar(classeur, ".xlsx") ? classeur.substr(0, n - 5) : classeur) +
         ".csv";
}

string DossierDe(const string& nom) {
  const size_t fin = nom.find_last_of(kSeparateurs);
  if (fin != string::npos) return nom.substr(0, fin + 1);
  if (kLecteurs && nom.size() >= 2 && nom[1] == ':') return nom.substr(0, 2);
  return "";
}

bool NomInterditSousWindows(const string& nom) {
  for (size_t i = 0; i < nom.size(); ++i) {
    if (nom[i] != ':') continue;
    const bool lecteur =
        i == 1 && std::isalpha(static_cast<unsigned char>(nom[0]));
    if (!lecteur) return true;  // a stream of a file, or no name at all
  }
  // Windows drops a dot or a space at the end of a part of a name: "a.csv."
  // would write "a.csv". "." and ".." are the folders they always are.
  size_t debut_partie = 0;
  for (size_t i = 0; i <= nom.size(); ++i) {
    if (i < nom.size() && nom[i] != '/' && nom[i] != '\\' && nom[i] != ':')
      continue;
    const string partie = nom.substr(debut_partie, i - debut_partie);
    debut_partie = i + 1;
    if (partie.empty() || partie == "." || partie == "..") continue;
    if (partie.back() == '.' || partie.back() == ' ') return true;
  }
  // The last part, up to its first dot, trailing spaces cut: "nul.csv",
  // "NUL .txt" and "nul." all name the device NUL.
  const size_t debut = nom.find_last_of("/\\:");
  string base = nom.substr(debut == string::npos ? 0 : debut + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
    return true;
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}
