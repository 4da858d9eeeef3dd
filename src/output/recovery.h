// The recovery file: after every confirmed egg, the whole counting so far is
// on the disk, in a file with the export's own bytes, so that an
// interruption (Ctrl-C, a closed window, a restart, a power cut) loses
// nothing that was confirmed. It is removed once the export is written.

#ifndef COMPTAGE_OUTPUT_RECOVERY_H_
#define COMPTAGE_OUTPUT_RECOVERY_H_

#include <ostream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "output/date.h"
#include "output/disk.h"

/// The recovery file of one run.
struct Secours {
  explicit Secours(const DateHeure& d) : debut(d) {}
  DateHeure debut;  ///< when the run started: it names the file
  std::string nom;  ///< the file holding the counting, once there is one
  /// Earlier files of this run, left for a later rank when they could not
  /// be written (held open by another program); removed once they can be.
  std::vector<std::string> anciens;
  bool en_defaut = false;  ///< the operator was told the last write failed
};

/// "comptage-secours-AAAAMMJJ-HHMMSS.csv" for rang 1, with "-<rang>" before
/// ".csv" for a later rang.
std::string NomSecours(const DateHeure& debut, int rang);

/// True for a name of NomSecours's form, of any run.
bool EstNomSecours(const std::string& nom);

/// Prints one line per recovery file left in the current folder by earlier
/// runs, in the order of their names (the oldest first), then an empty
/// line; prints nothing when there is none. The files are not touched.
void AnnoncerSecours(std::ostream& out, Disque& disque);

/// Writes the export of the eggs confirmed so far to the recovery file,
/// whole or not at all. When that fails (and at the first egg) the next
/// free name of this run's date is taken: a name is free when nothing at
/// all bears it, and another run's file is never replaced. When no file
/// could be written, a warning goes to `out`; when one is written again
/// after that, a line says so; each once per change.
void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables, std::ostream& out);

/// Once the export `NomExport` is written whole, removes this run's
/// recovery files (unless the operator named the export after one).
void RetirerSecours(Disque& disque, Secours& secours,
                    const std::string& NomExport);

#endif  // COMPTAGE_OUTPUT_RECOVERY_H_
