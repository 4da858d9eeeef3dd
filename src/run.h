// The run flow: one counting from greeting to export, wiring entry and
// output together. Only main sits above it.

#ifndef COMPTAGE_RUN_H_
#define COMPTAGE_RUN_H_

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "entry/count_tables.h"
#include "sheet/workbook.h"
#include "system/date.h"
#include "system/disk.h"

/// Writes the workbook `nom` of a counting started at `debut`; true when it
/// is whole on the disk. The program's is EcrireClasseur; the fuzzer hands
/// in one that stays in memory.
using EcrivainClasseur =
    std::function<bool(Disque& disque, const std::string& nom,
                       const TablesComptage& tables, const DateHeure& debut)>;

/// One whole run: the greeting (with the notice of recovery files left by
/// earlier runs, and the offer to take up each interrupted counting, one taken
/// up going on from its last egg), entry with the recovery file rewritten after
/// every confirmed egg, the list of all eggs, then the export file named by the
/// operator, after which the recovery file goes and the workbook is written
/// beside the export by `ecrire_classeur`, dated from the counting's start
/// (`debut`, or the start of the counting taken up). Returns the exit status
/// the export left (0 or 1); when no export was written, the last line says
/// where the eggs are kept. With `fenetre_a_soi` (a window the program has to
/// itself, which closes when it ends) and the input not ended, it then asks for
/// Entree and reads one line, so that the last lines can be read. All output
/// has been flushed on return.
int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut,
                     const EcrivainClasseur& ecrire_classeur = EcrireClasseur,
                     bool fenetre_a_soi = false);

#endif  // COMPTAGE_RUN_H_
