// The comparison workbook of several countings: sheet "Comparaison", whose
// table puts their figures side by side, stage by stage, and a sheet per
// counting named after its file.

#ifndef COMPTAGE_SHEET_COMPARISON_H_
#define COMPTAGE_SHEET_COMPARISON_H_

#include <deque>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "sheet/sheet.h"
#include "system/date.h"

/// One counting of a comparison: its eggs, and the name of its file.
struct ComptageCompare {
  TablesComptage tables;
  std::string fichier;
  std::string chemin;  ///< its absolute path, or "" when unknown
  /// When it began, where its file tells it (a workbook's « Début du
  /// comptage »); a .csv keeps none.
  bool debut_connu = false;
  DateHeure debut{};
};

/// The comparison workbook of several countings: sheet "Comparaison", then
/// one sheet per counting holding the rows of sheet "Comptage", then sheet
/// "Données", every egg of every counting one row each.
struct Comparaison {
  static constexpr const char* kNomComparaison = "Comparaison";
  Onglet comparaison;
  std::vector<std::string> noms;  ///< the countings' sheets, in order
  /// The countings' files' names as a cell shows them (TexteDeNom).
  std::vector<std::string> fichiers;
  std::vector<Onglet> feuilles;  ///< their cells
  Onglet donnees;
  /// Per pole every egg's cells, then the part with cells: AV, then AR.
  Graphique graphiques[4];
  /// The texts of the charts' copy ("k/N"), which its cells point into.
  std::deque<std::string> textes;
  /// Row 1's text, which names the reference, and the stage-adjusted
  /// effects' title.
  std::string reference, effets;
  /// The per-stage table's first row, under its headers.
  int32_t premiere;
  /// The hidden columns of the tests' helpers, from `cachee` to
  /// `cachee_fin`; the charts' copy, from `copie` to `derniere`.
  Colonne cachee, cachee_fin, copie, derniere;
  int32_t tests;  ///< the per-stage p values of the sheet, as saved
};

/// The columns of a row of "Comparaison": the stage, the counting and its
/// eggs, then kFiguresPole per pole (eggs with cells, their part, its
/// exact interval and Fisher's p, their mean and standard deviation, the
/// mean over every egg, Welch's difference of the means, its interval and
/// p).
constexpr Colonne kColonneAV = 'D';

/// The sheets' names for the files `fichiers` (names of any bytes): each
/// file's name, its folder and a final ".csv" or ".xlsx" (its bytes, any
/// case) left out; when two files of different folders (`chemins`, their
/// absolute paths, if given) share that name, the last folder of each path
/// before it, cut first to hold in 31 UTF-16 units; every character a sheet
/// name may not hold ([ ] : * ? / \, controls) made "_", as are each "'" and
/// each byte that begins no UTF-8 character (one "_" a byte); cut to 31 UTF-16
/// units; unique whatever the case, and never "Comparaison", "Données" nor
/// "History", by a " (2)", " (3)"... at its end, within the 31. Each is valid
/// UTF-8.
std::vector<std::string> NomsDeFeuilles(
    const std::vector<std::string>& fichiers,
    const std::vector<std::string>& chemins = {});

/// A name of any bytes as a cell's text, valid UTF-8 with no control: a
/// byte that begins no UTF-8 character, and a control, become U+FFFD.
std::string TexteDeNom(const std::string& nom);

/// Lays out the comparison of `comptages` (2 to kComptagesMax).
void DisposerComparaison(const std::vector<ComptageCompare>& comptages,
                         Comparaison& comparaison);

#endif  // COMPTAGE_SHEET_COMPARISON_H_
