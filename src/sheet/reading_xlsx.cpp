// The workbook's reading, the one file that includes minizip and expat: the
// ZIP read from memory (the disk module read its bytes) through minizip's
// callbacks, each part inflated up to a cap, its XML read by expat, element
// and attribute names by their local part whatever prefix a spreadsheet
// gives them.

#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/reading.h"

using std::string;

namespace {

// Most bytes of one part of a workbook, inflated: far more than a sheet of
// a counting, and the cap whatever its header says.
constexpr size_t kTaillePartieMax = 16 * 1024 * 1024;

// The workbook's bytes as the file minizip reads.
struct Memoire {
  const string* octets;
  uint64_t position;
};

voidpf ZCALLBACK Ouvrir(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK LireOctets(voidpf, voidpf flux, void* tampon, uLong taille) {
  Memoire& m = *static_cast<Memoire*>(flux);
  const uint64_t reste = m.octets->size() - m.position;
  const uLong n = static_cast<uLong>(std::min<uint64_t>(taille, reste));
  std::memcpy(tampon, m.octets->data() + m.position, n);
  m.position += n;
  return n;
}

uLong ZCALLBACK EcrireOctets(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK Position(voidpf, voidpf flux) {
  return static_cast<Memoire*>(flux)->position;
}

long ZCALLBACK Deplacer(voidpf, voidpf flux, ZPOS64_T decalage, int origine) {
  Memoire& m = *static_cast<Memoire*>(flux);
  const uint64_t taille = m.octets->size();
  uint64_t base = 0;
  switch (origine) {
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = m.position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = taille;
      break;
    default:
      return -1;
  }
  if (decalage > taille - base) return -1;
  m.position = base + decalage;
  return 0;
}

int ZCALLBACK FermerZip(voidpf, voidpf) { return 0; }
int ZCALLBACK Erreur(voidpf, voidpf) { return 0; }

// The ZIP of a workbook, opened from memory.
class Zip {
 public:
  explicit Zip(const string& octets) : memoire_{&octets, 0} {
    zlib_filefunc64_def f = {};
    f.zopen64_file = Ouvrir;
    f.zread_file = LireOctets;
    f.zwrite_file = EcrireOctets;
    f.ztell64_file = Position;
    f.zseek64_file = Deplacer;
    f.zclose_file = FermerZip;
    f.zerror_file = Erreur;
    f.opaque = &memoire_;
    zip_ = unzOpen2_64("classeur", &f);
  }
  ~Zip() {
    if (zip_ != nullptr) unzClose(zip_);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  bool Ouvert() const { return zip_ != nullptr; }

  // Whether every entry of the ZIP bears a name of its own, by minizip's
  // listing of its central directory: of two entries of one name minizip
  // reads the first and Calc the second, so that the program and the
  // spreadsheet would not read the same workbook. ZIP names are
  // case-sensitive, Excel takes part names whatever their case: names are
  // compared with ASCII letters folded, where the two readers would
  // disagree too.
  bool NomsDistincts() {
    std::vector<string> noms;
    string nom(1 << 16, '\0');  // more than a ZIP name's 16 bits of length
    int r = unzGoToFirstFile(zip_);
    for (; r == UNZ_OK; r = unzGoToNextFile(zip_)) {
      unz_file_info64 info;
      if (unzGetCurrentFileInfo64(zip_, &info, &nom[0], nom.size(), nullptr, 0,
                                  nullptr, 0) != UNZ_OK)
        return false;
      noms.emplace_back(nom.data(),
                        std::min<size_t>(info.size_filename, nom.size()));
      for (char& c : noms.back())
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (r != UNZ_END_OF_LIST_OF_FILE) return false;
    std::sort(noms.begin(), noms.end());
    return std::adjacent_find(noms.begin(), noms.end()) == noms.end();
  }

  // Part `nom` inflated into `contenu`: false when it is not there, cannot
  // be inflated, or is over the cap.
  bool Partie(const string& nom, string& contenu) {
    contenu.clear();
    if (unzLocateFile(zip_, nom.c_str(), 1) != UNZ_OK) return false;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return false;
    char morceau[1 << 14];
    int n;
    bool fait = true;
    while ((n = unzReadCurrentFile(zip_, morceau, sizeof morceau)) > 0) {
      if (contenu.size() + static_cast<size_t>(n) > kTaillePartieMax) {
        fait = false;
        break;
      }
      contenu.append(morceau, static_cast<size_t>(n));
    }
    // Closing checks the part's CRC once it was read whole.
    const int fermeture = unzCloseCurrentFile(zip_);
    return fait && n == 0 && fermeture == UNZ_OK;
  }

 private:
  Memoire memoire_;
  unzFile zip_ = nullptr;
};

// An element's or an attribute's local name: expat gives "URI name" for
// names in a namespace (the parser's separator is a space).
const char* Local(const char* nom) {
  const char* espace = std::strrchr(nom, ' ');
  return espace != nullptr ? espace + 1 : nom;
}

const char* Attribut(const char** attributs, const char* nom) {
  for (const char** a = attributs; *a != nullptr; a += 2)
    if (std::strcmp(Local(a[0]), nom) == 0) return a[1];
  return nullptr;
}

// The reader a handler of LireXml serves, from the parser it is given.
template <typename T>
T& Lecteur(void* parser) {
  return *static_cast<T*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

// Reads `xml` with the handlers of `T`, whose `Debut`, `Fin` and `Texte`
// are called; false when the XML is not well formed, or has a document type.
// No part of a workbook declares one: a `<!DOCTYPE` (with its entities, an
// external reference, an expansion of entities into entities) stops the
// reading where it begins, whatever DTD support expat was built with, and
// parameter entities are never parsed.
template <typename T>
bool LireXml(const string& xml, T& lecteur) {
  XML_Parser p = XML_ParserCreateNS(nullptr, ' ');
  if (p == nullptr) return false;
  XML_SetUserData(p, &lecteur);
  // The handlers get the parser, which they stop; the reader is its data.
  XML_UseParserAsHandlerArg(p);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetStartDoctypeDeclHandler(
      p, [](void* q, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        XML_StopParser(static_cast<XML_Parser>(q), XML_FALSE);
      });
  XML_SetElementHandler(
      p,
      [](void* q, const XML_Char* nom, const XML_Char** attributs) {
        Lecteur<T>(q).Debut(Local(nom), attributs);
      },
      [](void* q, const XML_Char* nom) { Lecteur<T>(q).Fin(Local(nom)); });
  XML_SetCharacterDataHandler(p, [](void* q, const XML_Char* s, int n) {
    Lecteur<T>(q).Texte(s, static_cast<size_t>(n));
  });
  bool fait = true;
  // Fed in pieces: expat takes an int length.
  for (size_t i = 0; fait && i < xml.size(); i += 1 << 20) {
    const size_t n = std::min<size_t>(xml.size() - i, 1 << 20);
    fait =
        XML_Parse(p, xml.data() + i, static_cast<int>(n), 0) == XML_STATUS_OK;
  }
  fait = fait && XML_Parse(p, "", 0, 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return fait;
}

// xl/workbook.xml: its sheets' names and relationships, in order, and its
// date system.
struct Feuilles {
  std::vector<std::pair<string, string>> noms;  // name, relationship id
  bool date1904 = false;
  void Debut(const char* nom, const char** attributs) {
    if (std::strcmp(nom, "workbookPr") == 0) {
      // An XML boolean: "1" or "true", "0" or "false".
      const char* d = Attribut(attributs, "date1904");
      date1904 = d != nullptr &&
                 (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
    }
    if (std::strcmp(nom, "sheet") != 0) return;
    const char* n = Attribut(attributs, "name");
    const char* id = Attribut(attributs, "id");
    if (n != nullptr && id != nullptr) noms.emplace_back(n, id);
  }
  void Fin(const char*) {}
  void Texte(const char*, size_t) {}
};

// xl/_rels/workbook.xml.rels: the part of each relationship.
struct Liens {
  std::vector<std::pair<string, string>> cibles;  // id, target
  void Debut(const char* nom, const char** attributs) {
    if (std::strcmp(nom, "Relationship") != 0) return;
    const char* id = Attribut(attributs, "Id");
    const char* cible = Attribut(attributs, "Target");
    if (id != nullptr && cible != nullptr) cibles.emplace_back(id, cible);
  }
  void Fin(const char*) {}
  void Texte(const char*, size_t) {}
};

// xl/sharedStrings.xml: each string's text, its runs joined, phonetic
// readings left out.
struct Partages {
  std::vector<string> textes;
  bool dans_t = false;
  int phonetique = 0;
  void Debut(const char* nom, const char**) {
    if (std::strcmp(nom, "si") == 0) textes.emplace_back();
    if (std::strcmp(nom, "rPh") == 0) ++phonetique;
    if (std::strcmp(nom, "t") == 0) dans_t = true;
  }
  void Fin(const char* nom) {
    if (std::strcmp(nom, "rPh") == 0) --phonetique;
    if (std::strcmp(nom, "t") == 0) dans_t = false;
  }
  void Texte(const char* s, size_t n) {
    if (dans_t && phonetique == 0 && !textes.empty())
      textes.back().append(s, n);
  }
};

// The column of a reference "C12": 0 for A; -1 without letters.
int32_t ColonneDe(const char* reference) {
  int32_t col = 0;
  const char* p = reference;
  for (; *p >= 'A' && *p <= 'Z' && col <= 16384; ++p)
    col = col * 26 + (*p - 'A' + 1);
  return p == reference ? -1 : col - 1;
}

// A worksheet: its rows, the texts of columns A to D as the spreadsheet
// shows them (a shared string's text, a number as stored); a cell of any
// other type than a number ("n", the type when none is given), a shared
// string ("s"), a formula's text ("str") or an inline string is marked as
// no number: a boolean ("b") or an error ("e") holds a figure in its value.
struct Cellules {
  const std::vector<string>* partages;
  std::vector<Rangee> rangees;
  int32_t ligne = 0, colonne = -1;
  string genre, valeur;
  bool dans_valeur = false, dans_texte = false, dans_cellule = false;

  void Debut(const char* nom, const char** attributs) {
    if (std::strcmp(nom, "row") == 0) {
      const char* r = Attribut(attributs, "r");
      const long n = r != nullptr ? std::strtol(r, nullptr, 10) : 0;
      ligne = n > ligne && n <= 1048576 ? static_cast<int32_t>(n) : ligne + 1;
      rangees.push_back({ligne, {}});
      colonne = -1;
    } else if (std::strcmp(nom, "c") == 0 && !rangees.empty()) {
      const char* r = Attribut(attributs, "r");
      const char* t = Attribut(attributs, "t");
      const int32_t c = r != nullptr ? ColonneDe(r) : -1;
      colonne = c > colonne ? c : colonne + 1;
      genre = t != nullptr ? t : "n";
      valeur.clear();
      dans_cellule = true;
    } else if (dans_cellule && std::strcmp(nom, "v") == 0) {
      dans_valeur = true;
    } else if (dans_cellule && std::strcmp(nom, "t") == 0) {
      dans_texte = true;  // an inline string
    }
  }
  void Fin(const char* nom) {
    if (std::strcmp(nom, "v") == 0) dans_valeur = false;
    if (std::strcmp(nom, "t") == 0) dans_texte = false;
    if (std::strcmp(nom, "c") != 0 || !dans_cellule) return;
    dans_cellule = false;
    if (colonne > 3) return;  // the table of eggs is in A to D
    string texte = valeur;
    if (genre == "s") {
      char* fin = nullptr;
      const unsigned long i = std::strtoul(valeur.c_str(), &fin, 10);
      texte = !valeur.empty() && *fin == '\0' && i < partages->size()
                  ? (*partages)[i]
                  : string();
    }
    Rangee& r = rangees.back();
    const size_t k = static_cast<size_t>(colonne);
    if (r.cellules.size() <= k) r.cellules.resize(k + 1);
    r.cellules[k] = texte;
    if (genre != "n" && genre != "s" && genre != "str" &&
        genre != "inlineStr") {
      if (r.autres.size() <= k) r.autres.resize(k + 1);
      r.autres[k] = true;
    }
  }
  void Texte(const char* s, size_t n) {
    if (dans_valeur || (dans_texte && genre == "inlineStr"))
      valeur.append(s, n);
  }
};

// The part a workbook's relationship target names: "worksheets/x.xml" is
// under xl/, "/xl/worksheets/x.xml" from the root.
string Partie(const string& cible) {
  return cible.compare(0, 1, "/") == 0 ? cible.substr(1) : "xl/" + cible;
}

}  // namespace

ClasseurLu LireClasseur(const string& octets, TablesComptage& tables) {
  ClasseurLu lu;
  lu.etat = EtatClasseur::Illisible;
  Zip zip(octets);
  if (!zip.Ouvert() || !zip.NomsDistincts()) return lu;
  string xml;
  Feuilles feuilles;
  Liens liens;
  if (!zip.Partie("xl/workbook.xml", xml) || !LireXml(xml, feuilles) ||
      !zip.Partie("xl/_rels/workbook.xml.rels", xml) || !LireXml(xml, liens) ||
      feuilles.noms.empty())
    return lu;
  // The counting's sheet: "Comptage", or the first.
  std::pair<string, string> choisie = feuilles.noms.front();
  for (const auto& f : feuilles.noms) {
    if (f.first == "Comparaison") {
      lu.etat = EtatClasseur::DeComparaison;
      return lu;
    }
    if (f.first == "Comptage") choisie = f;
  }
  string cible;
  for (const auto& l : liens.cibles)
    if (l.first == choisie.second) cible = Partie(l.second);
  Partages partages;
  if (zip.Partie("xl/sharedStrings.xml", xml) && !LireXml(xml, partages))
    return lu;
  Cellules cellules;
  cellules.partages = &partages.textes;
  if (cible.empty() || !zip.Partie(cible, xml) || !LireXml(xml, cellules))
    return lu;
  lu.etat = EtatClasseur::Lisible;
  lu.date1904 = feuilles.date1904;
  const int32_t fin =
      cellules.rangees.empty() ? 1 : cellules.rangees.back().ligne + 1;
  lu.lecture = LireTableau(cellules.rangees, fin, tables);
  for (const Rangee& r : cellules.rangees)
    if (r.ligne == 2 && r.cellules.size() >= 2) {
      lu.libelle = r.cellules[0];
      // A boolean or an error is no date, whatever it holds.
      if (!(r.autres.size() >= 2 && r.autres[1])) lu.date = r.cellules[1];
    }
  return lu;
}
