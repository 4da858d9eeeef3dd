#include "output/csv.h"

void RendreCsv(const Onglet& comptage, std::string& texte) {
  texte.clear();
  // About 16 bytes a cell at most, but for extreme numbers.
  texte.reserve(64 + 16 * comptage.cellules.size());
  int32_t ligne = 1;  // the row being written
  bool premiere = true;
  for (const Cellule& c : comptage.cellules) {
    if (c.rendu == Rendu::ClasseurSeul) continue;
    for (; ligne < c.ligne; ++ligne, premiere = true) texte += "\r\n";
    if (!premiere) texte.push_back('\t');
    premiere = false;
    switch (c.genre) {
      case Genre::Texte:
        AjouterTexte(texte, c, false);
        break;
      case Genre::Nombre:
        AjouterEntier(texte, c.nombre);
        break;
      case Genre::Calcul:
        AjouterFormule(texte, c.formule, Syntaxe::Csv);
        break;
      case Genre::Date:  // the workbook's alone
        break;
    }
  }
  for (; ligne <= comptage.lignes; ++ligne) texte += "\r\n";
}

void TexteExport(const TablesComptage& tables, Feuille& feuille,
                 std::string& texte) {
  DisposerFeuille(tables, feuille);
  RendreCsv(feuille.comptage, texte);
}

std::string TexteExport(const TablesComptage& tables) {
  Feuille feuille;
  std::string texte;
  TexteExport(tables, feuille, texte);
  return texte;
}
