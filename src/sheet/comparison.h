// The comparison workbook of several countings: sheet "Comparaison", whose
// table puts their figures side by side, stage by stage, and a sheet per
// counting named after its file.

#ifndef COMPTAGE_SHEET_COMPARISON_H_
#define COMPTAGE_SHEET_COMPARISON_H_

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "sheet/sheet.h"

/// One counting of a comparison: its eggs, and the name of its file.
struct ComptageCompare {
  TablesComptage tables;
  std::string fichier;
};

/// The comparison workbook of several countings: sheet "Comparaison", then
/// one sheet per counting holding the rows of sheet "Comptage".
struct Comparaison {
  static constexpr const char* kNomComparaison = "Comparaison";
  Onglet comparaison;
  std::vector<std::string> noms;  ///< the countings' sheets, in order
  /// The countings' files' names as a cell shows them (TexteDeNom).
  std::vector<std::string> fichiers;
  std::vector<Onglet> feuilles;  ///< their cells
  Graphique graphiques[2];       ///< the means AV, then AR
  /// The columns of the table's countings, the first one's first, and of
  /// the charts' copy, which starts at copie and ends at derniere.
  Colonne tableau, copie, derniere;
};

/// The columns each counting has on sheet "Comparaison": eggs, means AV
/// and AR, standard deviations AV and AR.
constexpr int kColonnesComparees = 5;

/// The sheets' names for the files `fichiers` (names of any bytes): each
/// file's name, its folder and a final ".csv" (its bytes, any case) left
/// out, every character a sheet name may not hold ([ ] : * ? / \,
/// controls) made "_", as are each "'" and each byte that begins no UTF-8
/// character (one "_" a byte); cut to 31 UTF-16 units; unique whatever the
/// case, and never "Comparaison" nor "History", by a " (2)", " (3)"... at
/// its end, within the 31. Each is valid UTF-8.
std::vector<std::string> NomsDeFeuilles(
    const std::vector<std::string>& fichiers);

/// A name of any bytes as a cell's text, valid UTF-8 with no control: a
/// byte that begins no UTF-8 character, and a control, become U+FFFD.
std::string TexteDeNom(const std::string& nom);

/// Lays out the comparison of `comptages` (2 to kComptagesMax).
void DisposerComparaison(const std::vector<ComptageCompare>& comptages,
                         Comparaison& comparaison);

#endif  // COMPTAGE_SHEET_COMPARISON_H_
