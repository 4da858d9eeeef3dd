// The .csv: sheet "Comptage" as tab-separated text for a French-edition
// spreadsheet, the file the operator names and the recovery file's bytes.
//
// Every line is its cells joined by tabs and ends in CR LF, the last line
// too; the bytes are the same on every platform. Formulas have their French
// names and ";" between arguments.

#ifndef COMPTAGE_OUTPUT_CSV_H_
#define COMPTAGE_OUTPUT_CSV_H_

#include <string>

#include "entry/count_tables.h"
#include "output/sheet.h"

/// Replaces `texte` with the .csv's bytes of sheet "Comptage".
void RendreCsv(const Onglet& comptage, std::string& texte);

/// The export of the records 1..NombreOeufs, as the file's bytes.
std::string TexteExport(const TablesComptage& tables);

#endif  // COMPTAGE_OUTPUT_CSV_H_
