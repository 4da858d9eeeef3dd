// The sheet: the one place that decides which row of the export holds what.
// It turns the count tables into cells (a text, a number, or a formula with
// the cells it reads and the value it computes) on two sheets: "Comptage",
// whose rows are the lines of the .csv, and "Résumé par stade", which only
// the workbook has. The .csv (and so the recovery file) and the workbook are
// renderings of it; none of them counts rows of its own.
//
// Line k of the .csv is row k of sheet "Comptage", so the formulas name rows
// by counting the lines written. Where the two renderings differ, the sheet
// holds both: a cell may be the .csv's alone or the workbook's alone (row 2:
// the .csv's instructions for splitting lines, the workbook's start date), and
// a text may have an accented form for the workbook.

#ifndef COMPTAGE_SHEET_SHEET_H_
#define COMPTAGE_SHEET_SHEET_H_

#include <cstdint>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "sheet/formula.h"

enum class Genre : uint8_t {
  Texte,   ///< `texte`
  Nombre,  ///< `nombre`
  Reel,    ///< `formule.valeur` alone: a plain number that is no integer
  Calcul,  ///< `formule`
  Date,    ///< the counting's start, which the workbook is handed
};

/// Where a cell shows.
enum class Rendu : uint8_t { Partout, CsvSeul, ClasseurSeul };

/// How the workbook shows a cell; the .csv has no formats.
enum class Style : uint8_t {
  Normal,
  Gras,
  Entete,  ///< bold, on as many lines as the column's width asks
  Note,    ///< across kColonnesNote columns, on as many lines as their
           ///< width asks
  Decimales,
  Date,
  EnteteNombres,  ///< a header, aligned as the numbers under it
  Pourcentage,    ///< a fraction, as "83 %"
  Droite,         ///< a number as it is, or a text, aligned as numbers
  ValeurP,        ///< a p value: four decimals, below 0.0001 "< 0,0001"
  Centre,         ///< a stage's number, centred under its header
  EnteteCentre,   ///< a header centred over its numbers
  DateMinute,     ///< a date and time, as "15/03/2024 09:30"
};

// The fields are in the order that packs a cell in 80 bytes (its formula's
// three zones of 32-bit rows are 48 of them): a sheet lays out thousands
// of them, for every egg's recovery file.
struct Cellule {
  int32_t ligne;  ///< from 1
  Colonne colonne;
  Genre genre;
  Rendu rendu;
  /// A text, plain ASCII as the .csv holds it (the summary's texts are the
  /// workbook's own, and so are the names of a comparison, which may be of
  /// any length). With `avec_nombre`, its "%d" stands for `nombre`.
  const char* texte;
  const char* accentue;  ///< the workbook's form of `texte`, or nullptr
  bool avec_nombre;
  Style style;
  bool filet;  ///< a thin rule above it: the first row of a group
  int32_t nombre;
  Formule formule;
};
static_assert(sizeof(Cellule) <= 80 || sizeof(void*) < 8, "a cell's size");

/// The cells of one sheet, ordered by row then column.
struct Onglet {
  std::vector<Cellule> cellules;
  int32_t lignes = 0;  ///< rows in all, empty ones included
};

/// Most countings one comparison puts side by side.
constexpr int kComptagesMax = 20;

/// How a point of a chart of points is marked: an egg a small dot, a mean
/// a diamond, an interval's bound a cross. (libxlsxwriter writes its dash
/// markers by a name the file format does not have: Calc draws squares.)
enum class Marque : uint8_t { Rond, Losange, Croix };

/// One series of a chart: a column of values, and its name, a text or the
/// cell holding it.
struct Serie {
  Colonne valeurs;
  /// The column of each bar's eggs with cells, said "n = K" above it.
  Colonne effectifs;
  const char* nom;    ///< the name, unless `nom_ligne`
  int32_t nom_ligne;  ///< the row of the cell holding the name, or 0
  Colonne nom_colonne;
  /// A chart of points: the column of its x, its own rows, its mark, the
  /// column of the texts above its points (0: none), and whether the
  /// legend names it.
  Colonne x = 0;
  int32_t premiere = 0, derniere = 0;
  Marque marque = Marque::Rond;
  Colonne textes = 0;
  bool legende = true;
  /// The colour of its marks: the counting's rank among those of the
  /// chart (one palette, the same for its points, mean and bounds); -1,
  /// the spreadsheet's own.
  int8_t couleur = -1;
};

/// A column chart of means: for each stage, one bar per series, drawn from
/// plain numbers in the rows premiere..derniere of sheet `feuille`; or
/// (`points`) a chart of points, each series its x and y over its own
/// rows, the x axis the stages from `x_min` to `x_max`.
struct Graphique {
  bool present = false;  ///< false when there are no eggs
  bool points = false;
  double x_min = 0, x_max = 0;
  bool pourcentages = false;   ///< its y a fraction, shown as "50 %"
  const char* feuille;         ///< the sheet of its values, and its own
  int32_t premiere, derniere;  ///< rows of the stages
  Colonne categories;          ///< column of the stages, plain numbers
  int series;
  Serie serie[3 * kComptagesMax];
  const char* titre;
  const char* axe_x;
  const char* axe_y;
  int32_t ligne;   ///< row under which it is placed, in column A
  double largeur;  ///< its size, as a multiple of the usual one
  double hauteur;
  bool legende_en_bas;  ///< else at the right, as usual
};

struct Feuille {
  static constexpr const char* kNomComptage = "Comptage";  // letters alone
  static constexpr const char* kNomResume = "Résumé par stade";
  /// The eggs one row each, read by R or Python: a workbook's last sheet.
  static constexpr const char* kNomDonnees = "Données";
  Onglet comptage;
  Onglet resume;
  Onglet donnees;
  Graphique graphique;
};

/// Where sheet "Comptage" holds the eggs: egg n on row kLigneOeuf1 + n - 1,
/// its number, stage, cells AV and AR in columns A to D, and nothing else
/// in that row.
constexpr int32_t kLigneOeuf1 = 5;

/// The columns of the summary's table on "Résumé par stade", from A.
constexpr int kColonnesResume = 10;
/// The columns the note under that table spans, from A: as far as "Somme
/// AR", so that a screen shows it whole, on three lines.
constexpr int kColonnesNote = 6;

/// What DisposerFeuille lays out.
enum class Onglets {
  Comptage,  ///< sheet "Comptage" alone: the .csv's rows
  Tous,      ///< both sheets and the chart: the workbook
};

/// Lays out the records 1..NombreOeufs of `tables`. Replaces whatever
/// `feuille` held; a Feuille that is used again allocates nothing more.
/// In the workbook, sheet "Données" names the counting `nom`, which must
/// outlive `feuille`'s use, and gives its start (the workbook's date) but
/// when `repris`.
void DisposerFeuille(const TablesComptage& tables, Feuille& feuille,
                     Onglets onglets = Onglets::Tous, bool repris = false,
                     const char* nom = "");

/// Writes the cell's text at `p`, in the .csv's form or the workbook's
/// accented one, "%d" replaced by its number; returns the end.
char* EcrireTexte(char* p, const Cellule& c, bool accentue);

// The texts of sheet « Comptage » that a reader of a saved counting looks
// for: this module writes them, and the reading asks for them here.

/// The headers of the table of eggs, columns A to D: [0] the .csv's, [1]
/// the workbook's.
extern const char* const kEntetesOeufs[2][4];

/// The row after the last egg, "%d" standing for the number of eggs: [0]
/// the .csv's, [1] the workbook's.
extern const char* const kLigneMoyennes[2];

/// Row 2's label in a counting's workbook: a new counting's start, or when
/// one gone on with from a .csv was taken up again.
extern const char kDebutDuComptage[];
extern const char kReprisLe[];

#endif  // COMPTAGE_SHEET_SHEET_H_
