/*
 * Turns the egg tables, which it only reads, into comma-and-tab separated text on the caller's
 * stream.
 */
#include "sheet/list.h"

#include <string>

void AfficherListeGlobale(std::ostream& out, const TablesComptage& tables) {
  using std::to_string;
  // Egg numbers index the tables directly, from 1; with no eggs, only these headings are printed.
  out << "Liste globale\n=================\nOeuf,\tStade,\tCellAV,\tCellAR\n";
  for (int32_t n = 1; n <= tables.NombreOeufs; ++n)
    out << to_string(n) << ",\t" << to_string(tables.StadeOeuf[n]) << ",\t"
        << to_string(tables.CellAV[n]) << ",\t" << to_string(tables.CellAR[n])
        << "\n";
}
