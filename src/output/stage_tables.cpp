/*
 * Writes a block of lines for each stage that has eggs: its eggs, then formulas for the counts,
 * sums and means of both poles. LigneCourante is the thread through it all: it holds the number of
 * the last row written, and the formulas are built from rows noted as the lines go out. A line
 * written without advancing it would shift every later reference.
 */
#include "output/stage_tables.h"

#include <string>

#include "output/export.h"

namespace {

using std::string;
using std::to_string;

// The two text constants of the formulas, quotes included, so that the
// spreadsheet reads them as texts.
const char TexteDifferentDeZero[10] = "\"<>0\"";
const char TexteAbsent[10] = "\"Absent\"";

void EcrireBlocStade(std::ostream& fichier, const TablesComptage& tables,
                     int32_t s, int32_t NombreOeufsStade,
                     int32_t& LigneCourante) {
  EcrireLigne(fichier, {string(40, '~')}, LigneCourante);
  EcrireLigne(fichier, {"Stade", to_string(s)}, LigneCourante);
  EcrireLigne(fichier, {"Oeuf", "Cellules Avant", "Cellules Arriere"},
              LigneCourante);

  // The first egg goes on the row after the titles: if they are on row 12, two eggs take rows 13
  // and 14.
  const int32_t PremiereLigneStade = LigneCourante + 1;
  for (int32_t n = 1; n <= tables.NombreOeufs; ++n)
    if (tables.StadeOeuf[n] == s)
      EcrireLigne(fichier,
                  {to_string(n), to_string(tables.CellAV[n]),
                   to_string(tables.CellAR[n])},
                  LigneCourante);
  const int32_t DerniereLigneStade = LigneCourante;

  EcrireLigne(fichier, {"Nbre d oeufs", "Nbre de poles AV", "Nbre de poles AR"},
              LigneCourante);
  auto nb_si = [&](char col) {
    return "=NB.SI(" + Plage(col, PremiereLigneStade, DerniereLigneStade) +
           ";" + TexteDifferentDeZero + ")";
  };
  EcrireLigne(fichier, {to_string(NombreOeufsStade), nb_si('B'), nb_si('C')},
              LigneCourante);
  // Noted just after the write, when LigneCourante is the row of the counts; the mean formula
  // needs it.
  const int32_t LigneNombres = LigneCourante;

  auto somme = [&](char col) {
    return "=SOMME(" + Plage(col, PremiereLigneStade, DerniereLigneStade) + ")";
  };
  EcrireLigne(fichier, {"Sommes", somme('B'), somme('C')}, LigneCourante);
  const int32_t LigneSommes = LigneCourante;

  // With counts on row 16 and sums on row 17, column B gives =SI(B16=0;"Absent";B17/B16).
  auto moyenne = [&](char col) {
    const string nombres = col + to_string(LigneNombres);
    return "=SI(" + nombres + "=0;" + TexteAbsent + ";" + col +
           to_string(LigneSommes) + "/" + nombres + ")";
  };
  EcrireLigne(fichier, {"Moyennes pour les poles", moyenne('B'), moyenne('C')},
              LigneCourante);
  EcrireLigne(fichier, {}, LigneCourante);
}

}  // namespace

void EcrireTableauxParStade(std::ostream& fichier, const TablesComptage& tables,
                            int32_t& LigneCourante) {
  for (int32_t s = 1; s <= NombreStades; ++s) {
    // Counted beforehand so that a stage without eggs writes nothing, which also keeps the block's
    // range from being empty.
    int32_t NombreOeufsStade = 0;
    for (int32_t n = 1; n <= tables.NombreOeufs; ++n)
      if (tables.StadeOeuf[n] == s) ++NombreOeufsStade;
    if (NombreOeufsStade > 0)
      EcrireBlocStade(fichier, tables, s, NombreOeufsStade, LigneCourante);
  }
}
