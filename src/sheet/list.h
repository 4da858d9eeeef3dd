// The list of all recorded eggs, printed on the console after entry.

#ifndef COMPTAGE_SHEET_LIST_H_
#define COMPTAGE_SHEET_LIST_H_

#include <ostream>

#include "entry/count_tables.h"

/// Prints the headings, then one line per egg 1..NombreOeufs.
void AfficherListeGlobale(std::ostream& out, const TablesComptage& tables);

#endif  // COMPTAGE_SHEET_LIST_H_
