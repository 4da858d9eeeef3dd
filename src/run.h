// The run flow: one counting from greeting to export, wiring entry and
// output together. Only main sits above it.

#ifndef COMPTAGE_RUN_H_
#define COMPTAGE_RUN_H_

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "files/continued.h"
#include "files/export.h"
#include "sheet/workbook.h"
#include "system/date.h"
#include "system/disk.h"

/// Writes the workbook `nom` of a counting started at `debut`; true when it
/// is whole on the disk. The program's is EcrireClasseur; the fuzzer hands
/// in one that stays in memory.
using EcrivainClasseur = std::function<bool(
    Disque& disque, const std::string& nom, const TablesComptage& tables,
    const Commencement& debut)>;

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
///
/// With `ouvert` (OuvrirSuivi), the run goes on with that saved counting
/// instead, which it takes over: only the recovery files that continue it
/// are offered, the eggs go on after its last, and the file is offered as
/// the name (see ExporterComptage); its locks are let go at the end.
int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut,
                     const EcrivainClasseur& ecrire_classeur = EcrireClasseur,
                     bool fenetre_a_soi = false,
                     FichierSuivi* ouvert = nullptr);

/// The usage line of the program.
extern const char kUtilisation[];

/// The program with its command-line `arguments` (the program's name left
/// out): none, a counting (ExecuterComptage); one .csv, that counting gone
/// on with; two to kComptagesMax, their comparison workbook; "--help", the
/// usage line. "--" ends the options. Every argument is checked before
/// anything else is printed: a refusal goes to `err` with the usage line,
/// status 2, and a file that holds no intact counting is said on `out`,
/// status 1; nothing is written then. With `fenetre_a_soi`, every end waits
/// for Entree as ExecuterComptage's does.
int ExecuterProgramme(const std::vector<std::string>& arguments,
                      std::istream& in, std::ostream& out, std::ostream& err,
                      Disque& disque, const DateHeure& debut,
                      bool fenetre_a_soi = false);

#endif  // COMPTAGE_RUN_H_
