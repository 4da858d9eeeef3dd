#include "entry/entry.h"

#include <sstream>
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
      << "Entrer a comme valeur de stade\n"
         "pour annuler le dernier oeuf saisi.\n"
      << std::string(56, '=') << "\n\n";
}

namespace {

// What a failed read keeps: the last egg's values, or the first egg's
// defaults.
void ValeursDuDernier(const TablesComptage& tables, SaisieCourante& saisie) {
  saisie = SaisieCourante{};
  const int32_t n = tables.NombreOeufs;
  if (n > 0) {
    saisie.Stade = tables.StadeOeuf[n];
    saisie.NbCellAV = tables.CellAV[n];
    saisie.NbCellAR = tables.CellAR[n];
  }
}

// "a" typed at the stage question of the egg after the tables' last: says
// why nothing is undone, or asks, and undoes the last egg once confirmed.
// False when the input ended at the question: entry is over.
bool Annuler(Lecteur& in, std::ostream& out, TablesComptage& tables,
             SaisieCourante& saisie, const SuiteSaisie& suite) {
  const int32_t n = tables.NombreOeufs;
  if (n == 0) {
    out << "Aucun oeuf a annuler.\n";
    return true;
  }
  if (n <= suite.sauves) {
    out << "L'oeuf " << n << " vient de " << suite.fichier
        << " : le corriger dans son classeur.\n";
    return true;
  }
  switch (DemanderAnnulation(in, out, tables)) {
    case Reponse::Oui: {
      RetirerDernierOeuf(tables);
      ValeursDuDernier(tables, saisie);
      // On the disk before it is said.
      std::ostringstream lignes;
      if (suite.ecrire) suite.ecrire(tables, lignes);
      out << "Oeuf " << n << " annule.\n" << lignes.str();
      return true;
    }
    case Reponse::Fin:
      DireFinDeSaisie(out);
      return false;
    default:
      return true;
  }
}

}  // namespace

void SaisirOeufs(Lecteur& in, std::ostream& out, TablesComptage& tables,
                 const SuiteSaisie& suite) {
  // A counting taken up again goes on as if it had never stopped: what a
  // failed read keeps is its last egg's.
  SaisieCourante saisie;
  ValeursDuDernier(tables, saisie);
  while (tables.NombreOeufs < NombreOeufsMax) {
    const int32_t n = tables.NombreOeufs + 1;
    switch (SaisirOeuf(in, out, n, saisie, tables)) {
      case IssueOeuf::Stocke:
        if (suite.ecrire) suite.ecrire(tables, out);
        break;
      case IssueOeuf::Annuler:
        if (!Annuler(in, out, tables, saisie, suite)) return;
        break;
      case IssueOeuf::Fin:
        // A stop or the end of the input said its own end.
        return;
    }
  }
  // Full, whether just now (after the last egg's recovery line) or when
  // taken up: said, so that what is typed next is known to be the name.
  out << "\nLe centieme oeuf est saisi : la saisie est terminee.\n";
}
