#include "output/csv.h"

#include <memory>

void RendreCsv(const Onglet& comptage, std::string& texte) {
  // Room for the longest cell after every tab, and every line's CR LF,
  // left uninitialised; what was written is then copied into `texte`.
  const size_t place = comptage.cellules.size() * (kLongueurCelluleCsvMax + 1) +
                       2 * static_cast<size_t>(comptage.lignes);
  const std::unique_ptr<char[]> tampon(new char[place]);
  char* const debut = tampon.get();
  char* p = debut;
  int32_t ligne = 1;  // the row being written
  bool premiere = true;
  for (const Cellule& c : comptage.cellules) {
    if (c.rendu == Rendu::ClasseurSeul) continue;
    for (; ligne < c.ligne; ++ligne, premiere = true) {
      *p++ = '\r';
      *p++ = '\n';
    }
    if (!premiere) *p++ = '\t';
    premiere = false;
    switch (c.genre) {
      case Genre::Texte:
        p = EcrireTexte(p, c, false);
        break;
      case Genre::Nombre:
        p = EcrireEntier(p, c.nombre);
        break;
      case Genre::Calcul:
        p = EcrireFormule(p, c.formule, Syntaxe::Csv);
        break;
      case Genre::Reel:  // the workbook's alone, as the date
      case Genre::Date:
        break;
    }
  }
  for (; ligne <= comptage.lignes; ++ligne) {
    *p++ = '\r';
    *p++ = '\n';
  }
  texte.assign(debut, static_cast<size_t>(p - debut));
}

std::string TexteExport(const TablesComptage& tables) {
  Feuille feuille;
  DisposerFeuille(tables, feuille, Onglets::Comptage);
  std::string texte;
  RendreCsv(feuille.comptage, texte);
  return texte;
}
