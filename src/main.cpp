// comptage: records cell counts on eggs at the console and exports them to a
// spreadsheet file; goes on with a saved counting, or compares several. main
// only wires the real console, disk, clock and command line to the run.

#include <iostream>

#include "run.h"
#include "system/console.h"
#include "system/date.h"
#include "system/disk.h"

int main(int argc, char** argv) {
  const DateHeure debut = MaintenantLocal();
  // The reader works on the stream buffer; unsynchronised, std::cin reads
  // through a buffer of its own instead of one character per stdio call.
  std::ios::sync_with_stdio(false);
  const Console console = OuvrirConsole();
  return ExecuterProgramme(ArgumentsDuProgramme(argc, argv), *console.entree,
                           *console.sortie, *console.erreurs, DisqueSysteme(),
                           debut, console.fenetre_a_soi);
}
