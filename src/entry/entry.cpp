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
  tables.NombreOeufs = 0;
  SaisieCourante saisie;
  int32_t NumeroOeuf = 0;
  while (NumeroOeuf < NombreOeufsMax) {
    ++NumeroOeuf;
    if (!SaisirOeuf(in, out, NumeroOeuf, saisie, tables)) break;
    if (oeuf_confirme) oeuf_confirme(tables);
  }
}
