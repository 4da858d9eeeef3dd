// A table of eggs read back from what a spreadsheet saved: the .csv the
// program wrote, opened and saved again by Calc or Excel, or the cells of a
// workbook. What counts is the table, not the bytes: the header row, the
// eggs numbered 1, 2, ... N, then the row "Moyennes pour les N Oeufs".

#ifndef COMPTAGE_SHEET_READING_H_
#define COMPTAGE_SHEET_READING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "system/date.h"

/// Why the reading of a table of eggs stopped short of its end.
enum class Arret : uint8_t {
  Aucun,          ///< the table was read whole
  PasDeTableau,   ///< no header row
  OeufAttendu,    ///< a row that is not the egg expected
  NombreEntier,   ///< a field that is no whole number
  Stade,          ///< a stage below 1
  PasDeMoyennes,  ///< no row "Moyennes pour les N Oeufs" after the eggs
  TropDOeufs,     ///< an egg beyond NombreOeufsMax
};

/// Where and why a reading stopped.
struct Lecture {
  Arret arret = Arret::Aucun;
  int32_t ligne = 0;  ///< the line it stopped at, from 1
  int32_t oeuf = 0;   ///< for OeufAttendu, the egg expected
};

/// "ligne L : CAUSE", as the operator reads it.
std::string TexteLecture(const Lecture& lecture);

/// One row of cells, each a text as the spreadsheet shows it, and the
/// line it begins on.
struct Rangee {
  int32_t ligne;
  std::vector<std::string> cellules;
  /// The cells of a workbook that are neither a number nor a text (a
  /// boolean, an error, a date): never a number, whatever they hold.
  std::vector<bool> autres = {};
};

/// Reads the table of eggs of `rangees` (UTF-8 texts) into `tables`, its
/// stage counters too; `tables` is left as it was unless the whole table
/// is read. Its header is the first row that begins "Oeuf", "Stade Oeuf",
/// "Cellules AV", "Cellules AR" (or the workbook's "Œuf", "Stade œuf");
/// each egg row holds its number, a stage of 1 or more and two whole
/// numbers ("5", "5,0" and "5.0" are 5, "5,000" none; further cells are not
/// read; nor is a cell of `autres`); the row after the last egg begins
/// "Moyennes pour les N Oeufs" (or "œufs"), N the eggs read. `fin` is the line
/// after the last one, where a table that runs out stops.
Lecture LireTableau(const std::vector<Rangee>& rangees, int32_t fin,
                    TablesComptage& tables);

/// Most bytes of a .csv read back: far more than any spreadsheet writes
/// for a table of 100 eggs.
constexpr size_t kTailleCsvMax = 1024 * 1024;

/// Reads the table of eggs of a .csv as a spreadsheet saves it: tab, ";"
/// or "," between fields (the first that gives a header row), fields in
/// double quotes, CR LF or LF, a UTF-8 byte order mark, UTF-8 or
/// Windows-1252 text, formulas kept or turned into values.
Lecture LireCsv(const std::string& octets, TablesComptage& tables);

/// What a workbook's bytes are to the reading.
enum class EtatClasseur : uint8_t {
  Lisible,        ///< its counting's sheet was read: see `lecture`
  Illisible,      ///< not a ZIP, no sheet, a part over the cap, bad XML
  DeComparaison,  ///< it has a sheet "Comparaison"
};

/// A workbook read back.
struct ClasseurLu {
  EtatClasseur etat = EtatClasseur::Illisible;
  Lecture lecture;  ///< where the reading of its table of eggs stopped
  /// Row 2 of its sheet: the label in A ("Début du comptage", "Repris
  /// le") and the value of B as stored (a date is a number of days).
  std::string libelle, date;
  /// Its dates count from 1904, not 1900 (its workbook part's date1904).
  bool date1904 = false;
};

/// Reads the table of eggs of the workbook `octets` (an .xlsx, the
/// program's or one a spreadsheet saved again) into `tables`, by the rules
/// of LireTableau on its cells' values: those of sheet "Comptage", or of
/// the first sheet when none has that name.
ClasseurLu LireClasseur(const std::string& octets, TablesComptage& tables);

/// The date and time of `valeur`, a workbook's date as stored (days since
/// 30 December 1899, or since 1 January 1904 when `date1904`, the time of
/// day as their fraction), to the second; false for a text that is no such
/// date (from 1970 to 9999, rounded to the second).
bool DateDeSerie(const std::string& valeur, DateHeure& date,
                 bool date1904 = false);

/// Most bytes of a workbook read back.
constexpr size_t kTailleClasseurMax = 16 * 1024 * 1024;

#endif  // COMPTAGE_SHEET_READING_H_
