// The recovery file: after every confirmed egg, the whole counting so far is
// on the disk, in a file with the export's own bytes, so that an
// interruption (Ctrl-C, a closed window, a restart, a power cut) loses
// nothing that was confirmed. It is removed once the export is written. The
// next run offers to take up each interrupted counting where it stopped.
//
// A counting's files are named by its identity and a rank (NomSecours). A
// run writes over one name until that write fails (a file held open by
// another program), then takes a new rank, above every rank of its
// identity in the folder, and removes the older ones once it can. So the
// newest write of a counting is its highest rank; a temporary file a crash
// left before its rename carries the rank it was written for
// (MarqueSecours), and is newer than the file of that rank. The copy that
// stands for a counting is its newest write, never an older one with more
// eggs: an egg undone since is not brought back. With every egg undone,
// the counting's files go.
//
// While a run owns a recovery file it holds its lock (Disque::Verrouiller),
// which the system lets go however the run ends: a file whose lock is held
// belongs to a counting still going on in another window, and is never
// offered.

#ifndef COMPTAGE_FILES_RECOVERY_H_
#define COMPTAGE_FILES_RECOVERY_H_

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "entry/input.h"
#include "files/continued.h"
#include "system/date.h"
#include "system/disk.h"

/// The recovery file of one run.
struct Secours {
  Secours(const DateHeure& d, unsigned long p)
      : debut(d), processus(p), identite(Identite(d, p)) {}
  /// The counting's identity, which names its files: when it started and
  /// the number of the process that started it (two runs alive at once
  /// never share one); a run that takes a counting up keeps its identity.
  DateHeure debut;
  unsigned long processus;
  std::string identite;  ///< Identite(debut, processus), spelt once
  /// What its workbook's row 2 says: a new counting began at `debut`; one
  /// gone on with keeps its saved file's, carried by ".origine".
  Commencement commencement{debut, false};

  /// The saved file this counting goes on with, the run's; none for a new
  /// counting (nullptr, or none Present). Its absolute path is written in
  /// the companion "<nom>.origine" of each recovery file before its first
  /// write, with `commencement` (see TexteOrigine).
  const FichierSuivi* suivi = nullptr;
  std::string nom;    ///< the file holding the counting, once there is one
  int32_t oeufs = 0;  ///< the eggs `nom` holds: all, unless writes failed
  /// The name this run's last write reached and the identity of the file
  /// it left there: another file or a link found at that name later was
  /// put there by someone else ("" before the first write, and for a
  /// counting taken up until it is written again: a link alone is then
  /// known for another's).
  std::string nom_ecrit;
  IdentiteFichier identite_ecrite;
  /// Earlier files of this run, left for a later rank when they could not
  /// be written (held open by another program); removed once they can be.
  std::vector<std::string> anciens;
  bool en_defaut = false;  ///< the operator was told the last write failed
  /// The locks this run holds, one for `nom` and for each of `anciens`.
  std::map<std::string, Poignee> verrous;
};

/// Writes the export of the eggs confirmed so far to the recovery file, whole
/// or not at all, after an egg and after an egg undone alike; with no egg
/// left, removes the counting's files instead (RetirerSecours). When that fails
/// (and at the first egg) a new name of this run's date is taken, with its
/// lock, ranked above every rank of that date in the folder: a name is free
/// when nothing at all bears it and no run holds its lock, and another run's
/// file is never replaced. The file is always rewritten under its name itself
/// (SiPresent::RemplacerLeNom): a link or another file put at its name is
/// replaced, never written through, and a line says so; a device or a pipe
/// there fails the write, and a new name is taken. When no file could be
/// written, a warning goes to `out`; when one is written again after that, a
/// line says so; each once per change.
void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables, std::ostream& out);

/// The text of a recovery file's ".origine": the saved file's absolute path
/// `chemin` (in the file's text, see Disque::NomEnTexte), whole, whatever
/// bytes it holds (a line feed among them), then a line feed and the line
/// of `m`: "debut" or "repris", a space, and the date as a recovery file's
/// name writes it, then a line feed.
std::string TexteOrigine(const std::string& chemin, const Commencement& m);

/// Reads a ".origine"'s text into the path it names and, where its last
/// line is one, the counting's row 2 (`lu` then true); a text of one line
/// (an older companion) is its path alone, a CR before its line feed left
/// out. False when it holds no path: empty, or not ended by a line feed.
bool LireTexteOrigine(std::string octets, std::string& chemin, Commencement& m,
                      bool& lu);

/// Removes the earlier files of `secours` (its `anciens`; one that is the
/// export `NomExport` stays), each with its ".origine" after it, and lets
/// their locks go; those that could not be removed stay in `anciens`.
void RetirerAnciens(Disque& disque, Secours& secours,
                    const std::string& NomExport);

/// Once the export `NomExport` is written whole, removes this run's
/// recovery files (unless the operator named the export after one) and
/// the other copies of a counting taken up, lets their locks go (after the
/// file, never before), then flushes the folder. Returns those that could
/// not be removed, still locked until LibererSecours.
std::vector<std::string> RetirerSecours(Disque& disque, Secours& secours,
                                        const std::string& NomExport);

/// The last line of a run that wrote no export, with `nombre` eggs
/// confirmed (one or more): where they are kept, all of them or the first
/// ones, or that no file keeps them.
std::string MessageOeufsGardes(Disque& disque, const Secours& secours,
                               int32_t nombre);

/// At the end of a run: lets go of the locks of the recovery files it
/// keeps, which are then interrupted countings to the next run.
void LibererSecours(Disque& disque, Secours& secours);

#endif  // COMPTAGE_FILES_RECOVERY_H_
