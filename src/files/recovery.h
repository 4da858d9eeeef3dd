// The recovery file: after every confirmed egg, the whole counting so far is
// on the disk, in a file with the export's own bytes, so that an
// interruption (Ctrl-C, a closed window, a restart, a power cut) loses
// nothing that was confirmed. It is removed once the export is written. The
// next run offers to take up each interrupted counting where it stopped.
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

  /// The absolute path of the saved file this counting goes on with, in
  /// the bytes names are read in; "" for a new counting. Written in the
  /// companion "<nom>.origine" of each recovery file before its first
  /// write, with `commencement` on a second line.
  std::string origine;
  /// The lock of that file, when a counting taken up goes on with it.
  Poignee verrou_origine = Disque::kAucune;
  std::string nom;    ///< the file holding the counting, once there is one
  int32_t oeufs = 0;  ///< the eggs `nom` holds: all, unless writes failed
  /// Earlier files of this run, left for a later rank when they could not
  /// be written (held open by another program); removed once they can be.
  std::vector<std::string> anciens;
  bool en_defaut = false;  ///< the operator was told the last write failed
  /// The locks this run holds, one for `nom` and for each of `anciens`.
  std::map<std::string, Poignee> verrous;
};

/// "Reprise du comptage de NAME : N oeufs deja saisis.", a line ("1 oeuf
/// deja saisi", "0 oeuf ..."): a counting of N eggs taken up or gone on
/// with.
std::string MessageReprise(const std::string& nom, int32_t n);

/// "Le fichier NAME ne peut pas etre repris : il ne contient pas un
/// comptage intact.", a line: said of a file that holds no counting the
/// program wrote, as it wrote it.
std::string MessageNonRepris(const std::string& nom);

/// A saved counting a run goes on with (`comptage F.csv`).
struct ComptageContinue {
  std::string fichier;   ///< its name, as named on the command line
  std::string chemin;    ///< its absolute path (Disque::CheminAbsolu)
  TablesComptage oeufs;  ///< its eggs
};

/// At the start of a run: first removes what killed runs left in the
/// current folder (lock companions no run holds, but those of recovery
/// files there; ".origine" companions whose recovery file is gone;
/// temporary names whose lock is free), then prints one line per recovery
/// file, in the order of their names ("Comptage interrompu garde dans le
/// fichier NAME", or "Comptage en cours dans une autre fenetre : NAME" for
/// one whose lock a running program holds, or that goes on with a saved
/// file a running program holds), each that holds no intact counting of
/// one egg or more said so right under it; a leftover temporary file that
/// holds one is listed too. The intact countings (one counting's copies,
/// the files of its identity, a temporary file marked with it among them,
/// counting once, as the copy with the most eggs; a file of the older form
/// is a counting alone) are then offered one after the other, newest
/// first, as "Reprendre le comptage de NAME (N oeufs)", NAME the saved
/// file it goes on with, if any. Answered o or O, its eggs go into
/// `tables` and `secours` takes the file over (its name, its identity, its
/// lock, the saved file it goes on with and that file's lock), its other
/// copies to be removed, and true is returned; n or N keeps it ("Le
/// fichier de secours NAME est garde.") and offers the next; a number or
/// the end of the input starts a new counting, nothing consumed; any other
/// line asks again. With nothing offered, an empty line ends the notice.
/// With `ouvert` (a run going on with a saved file, whose lock it holds),
/// only the countings that go on with that file, its eggs their first
/// ones, are offered; the others are named and left.
bool ReprendreSecours(Lecteur& in, std::ostream& out, Disque& disque,
                      TablesComptage& tables, Secours& secours,
                      const ComptageContinue* ouvert = nullptr);

/// Writes the export of the eggs confirmed so far to the recovery file, whole
/// or not at all. When that fails (and at the first egg) a new name of this
/// run's date is taken, with its lock, ranked above every rank of that date in
/// the folder: a name is free when nothing at all bears it and no run holds its
/// lock, and another run's file is never replaced. When no file could be
/// written, a warning goes to `out`; when one is written again after that, a
/// line says so; each once per change.
void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables, std::ostream& out);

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
