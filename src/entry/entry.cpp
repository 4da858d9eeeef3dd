#include "entry/entry.h"

#include <string>

#include "entry/dialogue.h"

void Accueillir(std::ostream& out, TablesComptage& tables) {
  out << "Bonjour\n"
      << "Merci de patienter pendant que le programme se charge.";
  PreparerCompteurs(tables, out);
  out << "\n\nLa saisie peut commencer.\n"
         "Agrandir cette application pour plus de confort.\n"
      << "\nEntrer 0 (valeur nulle) comme valeur de stade\n"
         "pour interrompre la saisie de comptage.\n"
      << std::string(56, '=') << "\n\n";
}

void SaisirOeufs(Lecteur& in, std::ostream& out, TablesComptage& tables,
                 const OeufConfirme& oeuf_confirme) {
  // A counting taken up again goes on as if it had never stopped: what a
  // failed read keeps is its last egg's.
  SaisieCourante saisie;
  int32_t NumeroOeuf = tables.NombreOeufs;
  if (NumeroOeuf > 0) {
    saisie.Stade = tables.StadeOeuf[NumeroOeuf];
    saisie.NbCellAV = tables.CellAV[NumeroOeuf];
    saisie.NbCellAR = tables.CellAR[NumeroOeuf];
  }
  while (NumeroOeuf < NombreOeufsMax) {
    ++NumeroOeuf;
    // A stop or the end of the input said its own end.
    if (!SaisirOeuf(in, out, NumeroOeuf, saisie, tables)) return;
    if (oeuf_confirme) oeuf_confirme(tables);
  }
  // Full, whether just now (after the last egg's recovery line) or when
  // taken up: said, so that what is typed next is known to be the name.
  out << "\nLe centieme oeuf est saisi : la saisie est terminee.\n";
}
