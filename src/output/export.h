// The spreadsheet export: one tab-separated file for a French-edition
// spreadsheet, with the egg table, its averages and one block per stage.
//
// Every line is its cells joined by tabs and ends in CR LF, the last line
// too; the bytes are the same on every platform. Line k of the file is row k
// of the sheet, so the formulas name rows by counting the lines written.

#ifndef COMPTAGE_OUTPUT_EXPORT_H_
#define COMPTAGE_OUTPUT_EXPORT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

#include "entry/count_tables.h"
#include "entry/input.h"

/// Longest file name accepted: the name buffer holds 255 characters.
constexpr std::size_t LongueurNomMax = 255;

/// Prints the file-name prompt and reads one word into `NomFichier`, which
/// keeps its value ("data" from the caller) when the input has ended. Prints
/// "\n\n" after the read. Returns false when the typed name can never be
/// opened: longer than LongueurNomMax (the whole word is consumed) or holding
/// a NUL byte.
bool DemanderNomFichier(Lecteur& in, std::ostream& out,
                        std::string& NomFichier);

/// The range of column `col` over rows premiere..derniere, as "B16:B18".
std::string Plage(char col, int32_t premiere, int32_t derniere);

/// Writes one line: `cellules` joined by tabs, then CR LF; flushes it and
/// adds 1 to `LigneCourante`, which then is that line's row.
void EcrireLigne(std::ostream& fichier,
                 std::initializer_list<std::string> cellules,
                 int32_t& LigneCourante);

/// Writes the whole export of the records 1..NombreOeufs to `fichier`.
/// Returns false when any write or flush failed.
bool EcrireExport(std::ostream& fichier, const TablesComptage& tables);

/// Asks the file name, then creates or truncates that file and writes the
/// export to it. Returns the exit status: 0 when the whole file was written
/// and closed, 1 when the name is refused, the file cannot be opened, or a
/// write or the close failed. Prints nothing after the name is read.
int ExporterComptage(Lecteur& in, std::ostream& out,
                     const TablesComptage& tables);

#endif  // COMPTAGE_OUTPUT_EXPORT_H_
