// The run flow: one counting from greeting to export, wiring entry and
// output together. Only main sits above it.

#ifndef COMPTAGE_RUN_H_
#define COMPTAGE_RUN_H_

#include <istream>
#include <ostream>

#include "output/date.h"
#include "output/disk.h"

/// One whole run: the greeting (with the notice of recovery files left by
/// earlier runs), entry with the recovery file rewritten after every
/// confirmed egg, the list of all eggs, then the export file named by the
/// operator, after which the recovery file goes and the workbook is written
/// beside the export. Returns the exit status the export left (0 or 1). All
/// output has been flushed on return.
int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut);

#endif  // COMPTAGE_RUN_H_
