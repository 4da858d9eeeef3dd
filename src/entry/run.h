// The run flow: one counting from greeting to export.

#ifndef COMPTAGE_ENTRY_RUN_H_
#define COMPTAGE_ENTRY_RUN_H_

#include <istream>
#include <ostream>

#include "entry/count_tables.h"
#include "entry/input.h"

/// Greets the operator, prepares the counters, then asks egg after egg until
/// a confirmed stop request, the end of the input, or the NombreOeufsMax-th
/// record. On return tables.NombreOeufs is the number of records stored.
void SaisirComptage(Lecteur& in, std::ostream& out, TablesComptage& tables);

/// One whole run: entry, the list of all eggs, then the export file named by
/// the operator. Returns the exit status the export left (0 or 1). All output
/// has been flushed on return.
int ExecuterComptage(std::istream& in, std::ostream& out);

#endif  // COMPTAGE_ENTRY_RUN_H_
