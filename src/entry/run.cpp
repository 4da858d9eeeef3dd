/*
 * Runs one counting from start to end: greeting, counters, eggs until a stop or a full table, then
 * the list and the export, whose status becomes the run's.
 */
#include "entry/run.h"

#include <string>

#include "entry/dialogue.h"
#include "output/export.h"
#include "output/list.h"

void SaisirComptage(Lecteur& in, std::ostream& out, TablesComptage& tables) {
  out << "Bonjour\n"
      << "Merci de patienter pendant que le programme se charge.";
  PreparerCompteurs(tables, out);
  out << "\n\nLa saisie peut commencer.\n"
         "Agrandir cette application pour plus de confort.\n"
      << "\nEntrer 0 (valeur nulle) comme valeur de stade\n"
         "pour interrompre la saisie de comptage.\n"
      << std::string(56, '=') << "\n\n";

  tables.NombreOeufs = 0;
  SaisieCourante saisie;
  int32_t NumeroOeuf = 0;
  while (NumeroOeuf < NombreOeufsMax) {
    ++NumeroOeuf;
    if (!SaisirOeuf(in, out, NumeroOeuf, saisie, tables)) break;
  }
}

int ExecuterComptage(std::istream& in, std::ostream& out) {
  // One reader serves both the entry and the export: what it has buffered past the last egg, such
  // as a pasted file name, would be lost to a second reader.
  Lecteur lecteur{&in};
  TablesComptage tables{};
  SaisirComptage(lecteur, out, tables);
  AfficherListeGlobale(out, tables);
  int statut = ExporterComptage(lecteur, out, tables);
  out.flush();
  return statut;
}
