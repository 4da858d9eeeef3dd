// Entry: the greeting, then egg after egg until the counting stops.

#ifndef COMPTAGE_ENTRY_ENTRY_H_
#define COMPTAGE_ENTRY_ENTRY_H_

#include <functional>
#include <ostream>

#include "entry/count_tables.h"
#include "entry/input.h"

/// Greets the operator and prepares the per-stage counters, printing up to
/// the rule of "=" and the blank line under it.
void Accueillir(std::ostream& out, TablesComptage& tables);

/// Called once per confirmed egg, right after its echo and before the next
/// prompt, with the tables holding it.
using OeufConfirme = std::function<void(const TablesComptage& tables)>;

/// Asks egg after egg, from the one after the tables' last record (the
/// first, for empty tables), until a confirmed stop request, the end of the
/// input, or the NombreOeufsMax-th record. Once the tables hold
/// NombreOeufsMax records (after that egg's `oeuf_confirme`, or at once for
/// tables already full) it says that entry is over. On return
/// tables.NombreOeufs is the number of records stored.
void SaisirOeufs(Lecteur& in, std::ostream& out, TablesComptage& tables,
                 const OeufConfirme& oeuf_confirme = nullptr);

#endif  // COMPTAGE_ENTRY_ENTRY_H_
