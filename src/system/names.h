// A name's text: the bytes a file is named with, read as UTF-8 where they
// are, and the forms the program shows, compares and checks them in. Every
// function takes a name of any bytes.

#ifndef COMPTAGE_SYSTEM_NAMES_H_
#define COMPTAGE_SYSTEM_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/date.h"

// A character of a name in UTF-8, with its code point and its length;
// a byte that begins no valid character (another code page's, a cut or
// lone piece of one) is read alone, `valide` false, its byte as the point,
// so that a walk over any bytes always moves on.
struct Caractere {
  uint32_t point;
  size_t octets;
  bool valide;
};

/// The character that begins at byte `i` of `t` (i < t.size()).
Caractere LireCaractere(const std::string& t, size_t i);

/// The lower case of `c`, for the letters that have one.
uint32_t Minuscule(uint32_t c);

/// `nom` with every letter in lower case, for comparing names.
std::string Cle(const std::string& nom);

/// The characters of `nom` that hold in `unites` UTF-16 units.
std::string Couper(const std::string& nom, int unites);

/// The UTF-16 units of `nom` (a byte that is no UTF-8 counts one).
int Unites(const std::string& nom);

/// True when `texte` is UTF-8 throughout.
bool EstUtf8(const std::string& texte);

/// True when `nom` ends with `fin` (lower case), in any case of its
/// ASCII letters.
bool FinitPar(const std::string& nom, const char* fin);

/// A name or a path as the console shows it: whole, each control byte
/// (0x00 to 0x1F, 0x7F) shown "?", every other byte as it is.
std::string NomAffiche(const std::string& nom);

/// The beginning of a typed name too long to be one: NomAffiche's first 60
/// bytes, cut back to a whole character when it is UTF-8, and "...".
std::string NomCoupe(const std::string& nom);

/// The workbook's name for the export `NomFichier`: a final ".csv" (any
/// case) becomes ".xlsx", any other name gets ".xlsx" added.
std::string NomClasseur(const std::string& NomFichier);

/// The .csv's name beside the workbook `classeur`: a final ".xlsx" (any
/// case) becomes ".csv", any other name gets ".csv" added.
std::string NomCsv(const std::string& classeur);

/// The folder part of `nom`, its separator kept ("sous/" for "sous/f.csv",
/// on Windows also "D:" for "D:f.csv"); "" for a name in the current folder.
std::string DossierDe(const std::string& nom);

/// True when Windows gives no disk file for `nom`: its last part is a
/// device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, any case,
/// with or without an extension, trailing dots or spaces), it holds a
/// ":" anywhere but right after a drive letter at its start, or a part of
/// it but "." and ".." ends with a dot or a space (Windows would drop them
/// and write another name).
bool NomInterditSousWindows(const std::string& nom);

// ---- The program's own names: every name it makes, and reads back ----

/// A date as the program's names write it: "AAAAMMJJ-HHMMSS".
std::string Horodatage(const DateHeure& d);

/// A counting's identity as its names spell it: "AAAAMMJJ-HHMMSS-pPID".
std::string Identite(const DateHeure& debut, unsigned long processus);

/// The highest rank of a recovery file's name; far more runs than start in
/// one second.
constexpr int kRangSecoursMax = 1000;

/// "comptage-secours-" + Identite + ".csv" for rang 1, with "-<rang>"
/// before ".csv" for a later rang (a copy of the same counting).
std::string NomSecours(const DateHeure& debut, unsigned long processus,
                       int rang);

/// True for a name of NomSecours's form, of any run, or of the older form
/// without "-pPID" ("comptage-secours-AAAAMMJJ-HHMMSS[-k].csv").
bool EstNomSecours(const std::string& nom);

/// The start, the process number and the rank a recovery file's name holds
/// (processus 0 for the older form, whose start alone tells no counting
/// from another); false for any other name, or a date that is none (a 13th
/// month, a 25th hour).
bool LireNomSecours(const std::string& nom, DateHeure& debut,
                    unsigned long& processus, int& rang);

/// The companion of the recovery file `nom` that names the saved file its
/// counting goes on with: "<nom>.origine".
std::string NomOrigine(const std::string& nom);

/// True for the name of such a companion, of any recovery file's name.
bool EstNomOrigine(const std::string& nom);

/// The recovery file's name whose companion is `nom` (EstNomOrigine).
std::string SecoursDeOrigine(const std::string& nom);

/// The start and the process number an identity spells (Identite's form,
/// as a temporary file's mark carries it), and in `rang`, when given, the
/// rank after it ("-2"; 1 for none: see MarqueSecours); false for any
/// other text, and for the older form's, which tells no process.
bool LireIdentite(const std::string& texte, DateHeure& debut,
                  unsigned long& processus, int* rang = nullptr);

/// The recovery file's name the temporary file `nom` was to bear, as its
/// mark (MarqueSecours) tells it; "" for any other name.
std::string SecoursVise(const std::string& nom);

/// The mark of the temporary file a recovery file's first write goes
/// through (see EcrireEntier): the identity, and "-<rang>" for a later
/// rank, so that one a crash leaves tells the name it was to bear, and its
/// ".origine".
std::string MarqueSecours(const DateHeure& debut, unsigned long processus,
                          int rang);

/// The companion of a lock, after the name locked (see Disque::Verrouiller).
constexpr char kSuffixeVerrou[] = ".verrou";

/// How the names of the program's temporary files and private folders
/// begin, beside the file they are made for.
constexpr char kPrefixeTemporaire[] = "comptage-temporaire-";

/// What a name of kPrefixeTemporaire's form is: a run's temporary file
/// ("comptage-temporaire-P-<k>.tmp", or "-<k>-<mark>.tmp"), its private
/// folder ("-d<k>"), or the companion of the lock over them (".verrou").
enum class Temporaire { Aucun, Fichier, Dossier, Verrou };

/// True when `texte` may be a temporary file's mark: letters, digits and
/// "-", one at least.
bool EstMarque(const std::string& texte);

/// The temporary file `k` of the run whose names begin with `prefixe`
/// (a folder, kPrefixeTemporaire and the run's number), with `marque`
/// when it is not empty.
std::string NomFichierTemporaire(const std::string& prefixe, int k,
                                 const std::string& marque);

/// The private folder `k` of the run whose names begin with `prefixe`.
std::string NomDossierTemporaire(const std::string& prefixe, int k);

/// The file a library writes in the private folder `dossier`.
std::string FichierDuDossierTemporaire(const std::string& dossier);

/// The run's number in a temporary name of the current folder, and what the
/// name is; Aucun for a name of any other form. `marque`, when given, gets
/// a temporary file's mark ("" for none).
Temporaire LireNomTemporaire(const std::string& nom, std::string& numero,
                             std::string* marque = nullptr);

/// The mark of a temporary file's name of this run or another (see
/// EcrireEntier); "" for none, and for any other name.
std::string MarqueDuTemporaire(const std::string& nom);

/// How the companion of a saved file's lock on Windows is named (see
/// Disque::VerrouillerFichier): "comptage-verrou-SSSSSSSS-IIIIIIIIIIIIIIII"
/// then kSuffixeVerrou, the file's volume serial number (8 hexadecimal
/// digits) and file index (16), in lower case; it lies in the file's own
/// folder.
constexpr char kPrefixeVerrouFichier[] = "comptage-verrou-";

/// The companion's name for the file of volume `serie` and index `index`.
std::string NomVerrouFichier(uint32_t serie, uint64_t index);

/// The volume serial number and file index a name of NomVerrouFichier's
/// form holds (exactly that form: a name in the current folder, its
/// digits in lower case); false for any other name.
bool LireNomVerrouFichier(const std::string& nom, uint32_t& serie,
                          uint64_t& index);

/// The comparison workbook's name for the typed `nom`: itself when it ends
/// in .xlsx (any case), a final .csv replaced by .xlsx, .xlsx added to any
/// other.
std::string NomClasseurComparaison(const std::string& nom);

/// What a name is among the forms the program keeps for itself (its last
/// part read in any case of its ASCII letters): a workbook (".xlsx"), a
/// recovery file of any run, a recovery file's ".origine" companion, or
/// another of the program's working files, which a start may remove or take
/// up: a temporary file, folder or lock (kPrefixeTemporaire's forms), a
/// recovery file's lock, a saved file's lock (NomVerrouFichier's form).
enum class GenreNom { Autre, Classeur, Secours, Origine, Travail };
GenreNom GenreDeNom(const std::string& nom);

#endif  // COMPTAGE_SYSTEM_NAMES_H_
