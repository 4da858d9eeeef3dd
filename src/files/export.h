// The export: the operator names the file, and the .csv (see csv.h) is
// written under that name, asked again until a name gives a file.

#ifndef COMPTAGE_FILES_EXPORT_H_
#define COMPTAGE_FILES_EXPORT_H_

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "entry/input.h"
#include "sheet/comparison.h"
#include "sheet/sheet.h"
#include "system/disk.h"

/// Longest file name accepted, in bytes as typed.
constexpr std::size_t LongueurNomMax = 255;

/// Why a name gives no file, in the order they are looked for: first the
/// name's form, then what is there, then the write itself.
enum class Cause {
  Aucune,
  CaractereNul,     ///< a NUL byte: the system would cut the name there
  TropLong,         ///< more than LongueurNomMax bytes
  Chiffres,         ///< reads as an egg's values (see NomDeChiffres)
  Classeur,         ///< ends in .xlsx, the workbook's own ending
  Secours,          ///< a recovery file's name, or this run's one
  InterditWindows,  ///< a name Windows gives no disk file
  SansDossier,
  Dossier,
  AccesRefuse,
  DisquePlein,
  PasUnFichier,
  Erreur,
};

/// What the operator reads of a cause.
const char* TexteCause(Cause cause);

/// Printed when the name `nom` gave no file; the name prompt follows.
/// `trop_long`: `nom` is the beginning of a longer line, shown cut.
std::string MessageEchecFichier(const std::string& nom, Cause cause,
                                bool trop_long = false);

enum class NomLu {
  Lu,        ///< a name is in `NomFichier`
  TropLong,  ///< longer than LongueurNomMax; its beginning is in NomFichier
  Absent,    ///< the input has ended: `NomFichier` is unchanged
};

/// Prints the file-name prompt, reads the line typed into `NomFichier` (see
/// LireLigne: spaces inside are kept) and prints "\n\n" after the read.
/// `nul` tells whether the line holds a NUL byte.
NomLu DemanderNomFichier(Lecteur& in, std::ostream& out,
                         std::string& NomFichier, bool& nul);

/// Whether a typed name reads as an egg's values rather than a file's
/// name: at least one digit, and nothing but digits, signs, blanks (space,
/// tab), commas and dots ("7", "5 12 14", "-3", "2,5"). Such a line is most
/// likely a stage typed once entry was over.
bool NomDeChiffres(const std::string& nom);

/// What a name is refused for by its form alone, before anything on the
/// disk is looked at; `secours` is this run's recovery file ("" for none),
/// which no other path or link may name either. With `classeur`, the name
/// is a workbook's, which ends in .xlsx: the name typed for it, before
/// .xlsx is added, is checked by NomDeChiffres apart.
Cause CauseDeForme(Disque& disque, const std::string& nom, NomLu lu, bool nul,
                   const std::string& secours, bool classeur = false);

/// What the replace question says of a file besides that it exists, by
/// its absolute path (Disque::CheminAbsolu): " et ne peut pas etre lu".
using Remarques = std::map<std::string, std::string>;

/// How the export ended.
struct Enregistrement {
  int statut = 1;          ///< 0 once a file is written whole; 1 otherwise
  std::string nom;         ///< the name written, with status 0
  bool sur_place = false;  ///< it is a device or a pipe, written in place
};

/// Asks a file name and writes the export under it, whole or not at all
/// (EcrireEntier): a file it replaces is kept as it was until the new one
/// is complete on the disk. A name that gives no file is said with its
/// cause and the name asked again, so the counting is not lost to a typo.
/// Before a file already there is replaced (the .csv or the workbook beside
/// it), the operator is asked; "n" asks the name again. At the first prompt
/// an input that has ended leaves the name "data". Status 1 when the input
/// ends at a later prompt or at the question (nothing replaced).
/// A counting opened from the file `defaut` (its absolute path; "" for a new
/// counting) is saved there on an empty line, which every prompt offers,
/// and has no "data": the end of the input at any prompt gives status 1.
/// `remarques` adds to the line of a file the replace question names.
Enregistrement ExporterComptage(Lecteur& in, std::ostream& out,
                                const TablesComptage& tables, Disque& disque,
                                const std::string& secours,
                                const std::string& defaut = "",
                                const Remarques& remarques = {},
                                const std::string& marque = "");

/// The name step of a comparison: asks the workbook's name (see
/// NomClasseurComparaison) until one gives a file, as ExporterComptage asks
/// a .csv's, and writes the comparison of `comptages` there. No "data": the
/// end of the input at any prompt gives status 1, nothing written.
Enregistrement ExporterComparaison(
    Lecteur& in, std::ostream& out, Disque& disque,
    const std::vector<ComptageCompare>& comptages);

#endif  // COMPTAGE_FILES_EXPORT_H_
