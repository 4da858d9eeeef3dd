// Entry: the greeting, then egg after egg until the counting stops.

#ifndef COMPTAGE_ENTRY_ENTRY_H_
#define COMPTAGE_ENTRY_ENTRY_H_

#include <functional>
#include <ostream>
#include <string>

#include "entry/count_tables.h"
#include "entry/input.h"

/// Greets the operator and prepares the per-stage counters, printing up to
/// the rule of "=" and the blank line under it.
void Accueillir(std::ostream& out, TablesComptage& tables);

/// What entry hands on to the rest of the run, and what it must know of the
/// eggs it did not type.
struct SuiteSaisie {
  /// Called after each change of the tables, with the tables as they now
  /// are: right after a confirmed egg's echo, and once an egg is undone,
  /// before anything is said of it. What it prints to its stream goes
  /// right after the echo, or right after the line that says the egg is
  /// undone.
  std::function<void(const TablesComptage& tables, std::ostream& out)> ecrire;
  /// Eggs 1 to `sauves` are those of the saved file the counting goes on
  /// with, named `fichier` as the name prompt shows it: they are corrected
  /// in its workbook, never undone here.
  int32_t sauves = 0;
  std::string fichier;
};

/// Asks egg after egg, from the one after the tables' last record (the
/// first, for empty tables), until a confirmed stop request, the end of the
/// input, or the NombreOeufsMax-th record. "a" at a stage question offers to
/// undo the last egg, down to egg `suite.sauves` + 1; the next egg is then
/// asked with its number. Once the tables hold NombreOeufsMax records (after
/// that egg's write, or at once for tables already full) it says that entry
/// is over. On return tables.NombreOeufs is the number of records stored.
void SaisirOeufs(Lecteur& in, std::ostream& out, TablesComptage& tables,
                 const SuiteSaisie& suite = {});

#endif  // COMPTAGE_ENTRY_ENTRY_H_
