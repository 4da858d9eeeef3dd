// The saved file a counting goes on with, and all the run knows of it: made
// once, when a counting is opened (`comptage F.csv`, « Envoyer vers ») or
// when an interrupted counting that continued it is taken up, held by the
// run, and let go in one place (LacherSuivi). Whatever way a counting
// continues a saved file, the file is read as it is now, and the workbook
// beside it, and one rule says whether the counting still continues it
// (Continue).

#ifndef COMPTAGE_FILES_CONTINUED_H_
#define COMPTAGE_FILES_CONTINUED_H_

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "files/export.h"
#include "files/saved.h"
#include "system/date.h"
#include "system/disk.h"

/// A saved counting gone on with; `chemin` empty for none (a new counting).
struct FichierSuivi {
  std::string nom;  ///< as named on the command line, or as .origine names it
  /// The .csv the counting is saved to: `nom`, or the one beside the
  /// workbook `nom`.
  std::string fichier;
  std::string chemin;  ///< the absolute path of `fichier`, as .origine keeps it
  TablesComptage oeufs;  ///< the eggs of `nom`, read when it was opened
  Voisin voisin;         ///< the other file beside it, read, with its lock
  Poignee verrou = Disque::kAucune;  ///< the lock of `nom`
  /// What its workbook's row 2 says: the workbook's own, or "Repris le"
  /// and this run's start.
  Commencement commencement{};
  std::string avant;    ///< the lines said before the Reprise line
  Remarques remarques;  ///< what the replace question says of a file

  bool Present() const { return !chemin.empty(); }
};

/// Opens the saved counting `nom` to go on with it (OuvrirComptage, its
/// lock and its neighbour's taken) into `suivi`: Aucun, or why it is not
/// taken, `lu` saying more (nothing is held then). `debut` is this run's
/// start, row 2's "Repris le" for a file that keeps none.
Refus OuvrirSuivi(Disque& disque, const std::string& nom,
                  const DateHeure& debut, FichierSuivi& suivi, Lu& lu);

/// True when a counting of the eggs `oeufs` continues `suivi`: the eggs of
/// its file, and those of the workbook or .csv beside it where they read,
/// are its first eggs. False otherwise, `change` then the absolute path of
/// the file that no longer begins it.
bool Continue(Disque& disque, const FichierSuivi& suivi,
              const TablesComptage& oeufs, std::string& change);

/// "Le fichier PATH a change depuis : ce comptage ne le continue plus.", a
/// line: said before the offer of a counting whose saved file changed.
std::string MessageChange(const std::string& chemin);

/// Lets go of the locks `suivi` holds.
void LacherSuivi(Disque& disque, FichierSuivi& suivi);

/// "oeufs 3, 17", "oeuf 4": at most ten numbers, then "...".
std::string ListeOeufs(const std::vector<int32_t>& oeufs);

#endif  // COMPTAGE_FILES_CONTINUED_H_
