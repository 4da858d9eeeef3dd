#include "system/names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

namespace {

const char kPrefixe[] = "comptage-secours-";
const char kSuffixe[] = ".csv";
const char kSuffixeOrigine[] = ".origine";

// What follows a run's number in its temporary names: "-<k>.tmp" for a
// file, "-d<k>" for a folder, in which the library's file is "classeur.tmp".
const char kSuffixeTemporaire[] = ".tmp";
const char kDebutDossierTemporaire[] = "-d";
const char kFichierDuDossier[] = "/classeur.tmp";

bool Chiffres(const string& s, size_t debut, size_t n) {
  if (debut + n > s.size()) return false;
  for (size_t i = debut; i < debut + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

string Horodatage(const DateHeure& d) {
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d-%02d%02d%02d", d.annee, d.mois,
                d.jour, d.heure, d.minute, d.seconde);
  return date;
}

string Identite(const DateHeure& d, unsigned long processus) {
  return Horodatage(d) + "-p" + std::to_string(processus);
}

string NomSecours(const DateHeure& d, unsigned long processus, int rang) {
  string nom = string(kPrefixe) + Identite(d, processus);
  if (rang > 1) nom += "-" + std::to_string(rang);
  return nom + kSuffixe;
}

namespace {

// A number with no leading zero from `i` in `s`, `i` moved past it: false
// when there is none. `v` holds it up to `max`, and `max` + 1 above it.
bool LireNombre(const string& s, size_t& i, unsigned long long max,
                unsigned long long& v) {
  if (i >= s.size() || s[i] < '1' || s[i] > '9') return false;
  v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min(v * 10 + static_cast<unsigned>(s[i] - '0'), max + 1);
  return true;
}

// Reads `nom` as "comptage-secours-AAAAMMJJ-HHMMSS[-pPID][-k].csv"; a rank
// above kRangSecoursMax is read as kRangSecoursMax + 1.
bool Decomposer(const string& nom, DateHeure& d, unsigned long& processus,
                int& rang) {
  const size_t p = sizeof kPrefixe - 1, s = sizeof kSuffixe - 1;
  if (nom.size() < p + 15 + s || nom.compare(0, p, kPrefixe) != 0 ||
      nom.compare(nom.size() - s, s, kSuffixe) != 0)
    return false;
  if (!Chiffres(nom, p, 8) || nom[p + 8] != '-' || !Chiffres(nom, p + 9, 6))
    return false;
  const auto nombre = [&nom](size_t debut, size_t n) {
    int v = 0;
    for (size_t i = debut; i < debut + n; ++i) v = v * 10 + (nom[i] - '0');
    return v;
  };
  d = {nombre(p, 4),     nombre(p + 4, 2),  nombre(p + 6, 2),
       nombre(p + 9, 2), nombre(p + 11, 2), nombre(p + 13, 2)};
  const string reste = nom.substr(p + 15, nom.size() - s - (p + 15));
  size_t i = 0;
  processus = 0;
  // A process number is at most 4294967295 everywhere (unsigned long may
  // hold no more).
  const unsigned long long kProcessusMax = 4294967295ULL;
  unsigned long long v = 0;
  if (reste.compare(0, 2, "-p") == 0) {
    i = 2;
    if (!LireNombre(reste, i, kProcessusMax, v) || v > kProcessusMax)
      return false;
    processus = static_cast<unsigned long>(v);
  }
  v = 1;
  if (i < reste.size()) {
    ++i;
    if (reste[i - 1] != '-' || !LireNombre(reste, i, kRangSecoursMax, v))
      return false;
  }
  rang = static_cast<int>(v);
  return i == reste.size();
}

}  // namespace

bool EstNomSecours(const string& nom) {
  DateHeure d;
  unsigned long processus;
  int rang;
  return Decomposer(nom, d, processus, rang);
}

bool LireNomSecours(const string& nom, DateHeure& d, unsigned long& processus,
                    int& rang) {
  if (!Decomposer(nom, d, processus, rang) || rang > kRangSecoursMax)
    return false;
  return d.annee >= 1 && d.mois >= 1 && d.mois <= 12 && d.jour >= 1 &&
         d.jour <= 31 && d.heure <= 23 && d.minute <= 59 && d.seconde <= 60;
}

string NomOrigine(const string& nom) { return nom + kSuffixeOrigine; }

bool EstNomOrigine(const string& nom) {
  const size_t n = sizeof kSuffixeOrigine - 1;
  return nom.size() > n &&
         nom.compare(nom.size() - n, n, kSuffixeOrigine) == 0 &&
         EstNomSecours(nom.substr(0, nom.size() - n));
}

string SecoursDeOrigine(const string& nom) {
  return nom.substr(0, nom.size() - (sizeof kSuffixeOrigine - 1));
}

bool LireIdentite(const string& texte, DateHeure& debut,
                  unsigned long& processus, int* rang) {
  int r;
  if (!LireNomSecours(string(kPrefixe) + texte + kSuffixe, debut, processus,
                      r) ||
      processus == 0)
    return false;
  if (rang != nullptr) *rang = r;
  return true;
}

string SecoursVise(const string& nom) {
  DateHeure d;
  unsigned long processus;
  int rang;
  return LireIdentite(MarqueDuTemporaire(nom), d, processus, &rang)
             ? NomSecours(d, processus, rang)
             : string();
}

string MarqueSecours(const DateHeure& debut, unsigned long processus,
                     int rang) {
  const string nom = NomSecours(debut, processus, rang);
  return nom.substr(sizeof kPrefixe - 1,
                    nom.size() - (sizeof kPrefixe - 1) - (sizeof kSuffixe - 1));
}

bool EstMarque(const string& texte) {
  if (texte.empty()) return false;
  for (char c : texte)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

string NomFichierTemporaire(const string& prefixe, int k,
                            const string& marque) {
  return prefixe + "-" + std::to_string(k) +
         (marque.empty() ? "" : "-" + marque) + kSuffixeTemporaire;
}

string NomDossierTemporaire(const string& prefixe, int k) {
  return prefixe + kDebutDossierTemporaire + std::to_string(k);
}

string FichierDuDossierTemporaire(const string& dossier) {
  return dossier + kFichierDuDossier;
}

Temporaire LireNomTemporaire(const string& nom, string& numero,
                             string* marque) {
  const size_t p = sizeof kPrefixeTemporaire - 1;
  if (nom.compare(0, p, kPrefixeTemporaire) != 0) return Temporaire::Aucun;
  size_t i = p;
  while (i < nom.size() && std::isdigit(static_cast<unsigned char>(nom[i])))
    ++i;
  if (i == p || i - p > 10) return Temporaire::Aucun;
  numero = nom.substr(p, i - p);
  const string reste = nom.substr(i);
  // Digits from `debut` to `fin`, one at least.
  const auto chiffres = [&reste](size_t debut, size_t fin) {
    if (fin <= debut || fin > reste.size()) return false;
    for (size_t k = debut; k < fin; ++k)
      if (!std::isdigit(static_cast<unsigned char>(reste[k]))) return false;
    return true;
  };
  const size_t d = sizeof kDebutDossierTemporaire - 1;
  const size_t t = sizeof kSuffixeTemporaire - 1;
  if (reste == kSuffixeVerrou) return Temporaire::Verrou;
  if (reste.compare(0, d, kDebutDossierTemporaire) == 0 &&
      chiffres(d, reste.size()))
    return Temporaire::Dossier;
  if (reste.size() <= t || reste[0] != '-' ||
      reste.compare(reste.size() - t, t, kSuffixeTemporaire) != 0)
    return Temporaire::Aucun;
  // "-<k>.tmp", or "-<k>-<mark>.tmp".
  const size_t fin = std::min(reste.find('-', 1), reste.size() - t);
  if (!chiffres(1, fin)) return Temporaire::Aucun;
  const string m = fin == reste.size() - t
                       ? string()
                       : reste.substr(fin + 1, reste.size() - t - fin - 1);
  if (fin != reste.size() - t && !EstMarque(m)) return Temporaire::Aucun;
  if (marque != nullptr) *marque = m;
  return Temporaire::Fichier;
}

string MarqueDuTemporaire(const string& nom) {
  string numero, marque;
  if (LireNomTemporaire(nom, numero, &marque) != Temporaire::Fichier)
    return string();
  return marque;
}

string NomVerrouFichier(uint32_t serie, uint64_t index) {
  char nom[64];
  std::snprintf(nom, sizeof nom, "%s%08lx-%08lx%08lx%s", kPrefixeVerrouFichier,
                static_cast<unsigned long>(serie),
                static_cast<unsigned long>(index >> 32),
                static_cast<unsigned long>(index & 0xFFFFFFFFu),
                kSuffixeVerrou);
  return nom;
}

bool LireNomVerrouFichier(const string& nom, uint32_t& serie, uint64_t& index) {
  const size_t p = sizeof kPrefixeVerrouFichier - 1;
  const size_t s = sizeof kSuffixeVerrou - 1;
  if (nom.size() != p + 8 + 1 + 16 + s ||
      nom.compare(0, p, kPrefixeVerrouFichier) != 0 || nom[p + 8] != '-' ||
      nom.compare(nom.size() - s, s, kSuffixeVerrou) != 0)
    return false;
  // Lower-case hexadecimal digits from `debut`, `n` of them, into `v`.
  const auto hexa = [&nom](size_t debut, size_t n, uint64_t& v) {
    v = 0;
    for (size_t i = debut; i < debut + n; ++i) {
      const char c = nom[i];
      if (c >= '0' && c <= '9')
        v = v << 4 | static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v << 4 | static_cast<unsigned>(c - 'a' + 10);
      else
        return false;
    }
    return true;
  };
  uint64_t s64 = 0;
  if (!hexa(p, 8, s64) || !hexa(p + 9, 16, index)) return false;
  serie = static_cast<uint32_t>(s64);
  return true;
}

string NomClasseurComparaison(const string& nom) {
  if (FinitPar(nom, ".xlsx")) return nom;
  return NomClasseur(nom);
}

GenreNom GenreDeNom(const string& nom) {
  if (FinitPar(nom, ".xlsx")) return GenreNom::Classeur;
  // The recovery files' forms and their companions', in any case.
  string minuscules = nom.substr(DossierDe(nom).size());
  for (char& c : minuscules)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (EstNomSecours(minuscules)) return GenreNom::Secours;
  if (EstNomOrigine(minuscules)) return GenreNom::Origine;
  string numero;
  uint32_t serie;
  uint64_t index;
  const size_t v = sizeof kSuffixeVerrou - 1;
  if (LireNomTemporaire(minuscules, numero) != Temporaire::Aucun ||
      LireNomVerrouFichier(minuscules, serie, index) ||
      (minuscules.size() > v &&
       minuscules.compare(minuscules.size() - v, v, kSuffixeVerrou) == 0 &&
       EstNomSecours(minuscules.substr(0, minuscules.size() - v))))
    return GenreNom::Travail;
  return GenreNom::Autre;
}
