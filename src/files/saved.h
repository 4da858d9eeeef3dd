// A saved counting, named on the command line: checked and read back, to be
// gone on with or compared with others.

#ifndef COMPTAGE_FILES_SAVED_H_
#define COMPTAGE_FILES_SAVED_H_

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "sheet/reading.h"
#include "system/date.h"
#include "system/disk.h"

/// Why a file named on the command line is not taken.
enum class Refus {
  Aucun,
  Absent,        ///< nothing bears the name, or its folder does not exist
  PasUnFichier,  ///< a folder, a pipe, a device
  AccesRefuse,   ///< it cannot be read
  Illisible,     ///< a workbook that is no workbook, or one over a cap
  Comparaison,   ///< a comparison's workbook, not a counting's
  Secours,       ///< a recovery file, which a run without files takes up
  Ouvert,        ///< another running program goes on with it
  NonIntact,     ///< its table of eggs cannot be read
};

/// The other file of a counting gone on with: the workbook beside its
/// .csv, or the .csv beside its workbook.
struct Voisin {
  std::string nom;                   ///< "" when there is none
  bool illisible = false;            ///< its table of eggs cannot be read
  TablesComptage oeufs;              ///< its eggs, where they read
  std::vector<int32_t> differents;   ///< the eggs it holds other values of
  Poignee verrou = Disque::kAucune;  ///< its lock, held with the file's
};

/// What OuvrirComptage found in a file beside its answer.
struct Lu {
  Lecture lecture;        ///< for NonIntact, where and why the reading stopped
  bool tableur = false;   ///< the eggs are not the program's own writing of
                          ///< them: a spreadsheet saved the file again
  bool classeur = false;  ///< the file is a workbook, read as one
  /// A workbook's row 2: its label and the value of its date, as stored.
  std::string libelle, date;
  bool date1904 = false;  ///< its dates count from 1904
  Voisin voisin;          ///< when the file is gone on with (`verrou` given)
};

/// The start a workbook read (`lu`) tells in its row 2, into `m`: « Début
/// du comptage » or « Repris le » and a date; false for any other file.
bool CommencementLu(const Lu& lu, Commencement& m);

/// The line that says why `nom` is not taken: for NonIntact the line of the
/// standard output, which says where the reading stopped (`lu`) and whether
/// it was to go on (`comparer` false) or to compare; for the others that of
/// the error output (the usage line follows it).
std::string TexteRefus(const std::string& nom, Refus refus, const Lu& lu = {},
                       bool comparer = false);

/// Reads the saved counting `nom` into `tables` (left as they were
/// otherwise): its form and what bears it are looked at first, so that a
/// pipe or a device is never opened. The program's own file is read as it
/// wrote it; one a spreadsheet saved again, by its table of eggs (LireCsv),
/// `lu` telling which, or where the reading stopped; a workbook (.xlsx, any
/// case), by the table of eggs of its counting's sheet (LireClasseur).
/// To go on with it (`verrou` given), the other file of the counting is
/// read as well, and locked: see Voisin. With `verrou`, the lock of
/// the file itself is taken first (Disque::VerrouillerFichier: whatever name
/// reaches it) and left in `*verrou`: Ouvert when a running program holds it;
/// where it cannot be made, the counting is read without it, `*verrou`
/// kAucune.
Refus OuvrirComptage(Disque& disque, const std::string& nom,
                     TablesComptage& tables, Poignee* verrou, Lu* lu = nullptr);

#endif  // COMPTAGE_FILES_SAVED_H_
