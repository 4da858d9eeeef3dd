// The workbook: the counting as an Excel workbook (.xlsx) beside the
// tab-separated export, which opens computed with a double-click. It renders
// the sheet's layout (sheet.h): "Comptage", the export's rows with real
// formulas (row 2 holding the start date), and "Résumé par stade", one row
// per stage pointing at its block, with a chart. Every formula carries its
// computed value, since LibreOffice does not recompute an .xlsx on opening
// and viewers never do.

#ifndef COMPTAGE_SHEET_WORKBOOK_H_
#define COMPTAGE_SHEET_WORKBOOK_H_

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "sheet/comparison.h"
#include "sheet/sheet.h"
#include "system/date.h"
#include "system/disk.h"

/// What the operator reads when the workbook `nom` could not be written.
std::string MessageEchecClasseur(const std::string& nom);

/// Writes the workbook of the records 1..NombreOeufs under `nom`, whole or
/// not at all (an existing file is replaced); `debut` is what its row 2
/// says. True when the file is whole on the disk.
bool EcrireClasseur(Disque& disque, const std::string& nom,
                    const TablesComptage& tables, const Commencement& debut);

/// Writes the comparison workbook of `comptages` (see DisposerComparaison)
/// under `nom`, whole or not at all. True when the file is whole on the disk.
bool EcrireComparaison(Disque& disque, const std::string& nom,
                       const std::vector<ComptageCompare>& comptages);

#endif  // COMPTAGE_SHEET_WORKBOOK_H_
