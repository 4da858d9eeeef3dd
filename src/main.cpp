// comptage: records cell counts on eggs at the console and exports them to a
// spreadsheet file. main only wires the real console, disk and clock to the
// run.

#include <iostream>

#include "run.h"
#include "system/console.h"
#include "system/date.h"
#include "system/disk.h"

int main() {
  const DateHeure debut = MaintenantLocal();
  // The reader works on the stream buffer; unsynchronised, std::cin reads
  // through a buffer of its own instead of one character per stdio call.
  std::ios::sync_with_stdio(false);
  const Console console = OuvrirConsole();
  return ExecuterComptage(*console.entree, *console.sortie, DisqueSysteme(),
                          debut, EcrireClasseur, console.fenetre_a_soi);
}
