// The per-stage blocks at the end of the export.

#ifndef COMPTAGE_OUTPUT_STAGE_TABLES_H_
#define COMPTAGE_OUTPUT_STAGE_TABLES_H_

#include <cstdint>
#include <ostream>

#include "entry/count_tables.h"

/// Writes one block for every stage 1..NombreStades that has eggs, in
/// increasing stage order, going on from row `LigneCourante`, which it
/// advances by one for every line written.
void EcrireTableauxParStade(std::ostream& fichier, const TablesComptage& tables,
                            int32_t& LigneCourante);

#endif  // COMPTAGE_OUTPUT_STAGE_TABLES_H_
