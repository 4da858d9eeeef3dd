// The .csv: sheet "Comptage" as tab-separated text for a French-edition
// spreadsheet, the file the operator names and the recovery file's bytes.
//
// Every line is its cells joined by tabs and ends in CR LF, the last line
// too; the bytes are the same on every platform. Formulas have their French
// names and ";" between arguments.

#ifndef COMPTAGE_SHEET_CSV_H_
#define COMPTAGE_SHEET_CSV_H_

#include <string>

#include "entry/count_tables.h"
#include "sheet/sheet.h"

/// Replaces `texte` with the .csv's bytes of sheet "Comptage".
void RendreCsv(const Onglet& comptage, std::string& texte);

/// The export of the records 1..NombreOeufs, as the file's bytes.
std::string TexteExport(const TablesComptage& tables);

/// More bytes than any export holds (100 eggs of the longest numbers are
/// under 12 KiB): a file any larger is none of the program's.
constexpr size_t kTailleExportMax = 64 * 1024;

/// Reads back the eggs of an export the program wrote: the rows of sheet
/// "Comptage" that the layout gives to eggs, each "n<TAB>stage<TAB>AV<TAB>AR"
/// with n counting from 1, at most NombreOeufsMax of them, every field an
/// integer the program could have stored. True, `tables` then holding those
/// eggs (its stage counters too), only when writing them again gives
/// `octets` byte for byte; `tables` is left as it was otherwise.
bool RelireExport(const std::string& octets, TablesComptage& tables);

#endif  // COMPTAGE_SHEET_CSV_H_
