#include "entry/dialogue.h"

#include <string>

namespace {

using std::to_string;

enum class Reponse { Oui, Non, Fin };

// The answer step keeps reading until o/O/n/N: every other character, line
// breaks included, is dropped. The rest of the line stays unread.
Reponse DemanderReponse(Lecteur& in) {
  switch (LireReponse(in)) {
    case -1:
      return Reponse::Fin;
    case 'o':
    case 'O':
      return Reponse::Oui;
    default:
      return Reponse::Non;
  }
}

// Prints the prompt, makes it visible, then reads into `cible`; a failed
// read leaves `cible` as it was.
void DemanderEntier(Lecteur& in, std::ostream& out, const char* invite,
                    int32_t& cible) {
  out << invite;
  out.flush();
  LireEntier(in, cible);
}

}  // namespace

bool SaisirOeuf(Lecteur& in, std::ostream& out, int32_t n,
                SaisieCourante& saisie, TablesComptage& tables) {
  saisie.SaisieValidee = false;
  Reponse reponse = Reponse::Non;
  while (!saisie.SaisieValidee) {
    std::string invite = "\nOeuf: " + to_string(n) + ", Stade = ";
    DemanderEntier(in, out, invite.c_str(), saisie.Stade);
    if (saisie.Stade >= 1) {
      DemanderEntier(in, out, ">>> Cellules AV: ", saisie.NbCellAV);
      DemanderEntier(in, out, ">>> Cellules AR: ", saisie.NbCellAR);
      out << "\nPour Oeuf no. " << to_string(n)
          << ", stade = " << to_string(saisie.Stade)
          << ", cellules AV = " << to_string(saisie.NbCellAV)
          << ", Cellules AR = " << to_string(saisie.NbCellAR)
          << "\n -> Est-ce correct (n pour non, o pour oui) ?  ";
    } else {
      saisie.NbCellAV = 0;
      saisie.NbCellAR = 0;
      out << "\n -> Souhaitez-vous VRAIMENT interrompre le\n"
             "comptage (n pour non, o pour oui) ?  ";
    }
    out.flush();
    reponse = DemanderReponse(in);
    // An input that has ended ends the egg too, like a confirmed stop.
    saisie.SaisieValidee = (reponse != Reponse::Non);
  }
  saisie.SaisieValidee = false;

  if (reponse == Reponse::Oui && saisie.Stade >= 1) {
    out << "\n";
    StockerOeuf(tables, n, saisie.Stade, saisie.NbCellAV, saisie.NbCellAR);
    const std::string no = to_string(n);
    out << "Remplissage des tableaux :\n"
        << "StadeOeuf[" << no << "]=" << to_string(tables.StadeOeuf[n])
        << ", CellAV[" << no << "]=" << to_string(tables.CellAV[n])
        << ", CellAR[" << no << "]=" << to_string(tables.CellAR[n])
        << ", NombreStade[" << to_string(saisie.Stade)
        << "]=" << to_string(EffectifStade(tables, saisie.Stade)) << "\n";
    return true;
  }
  out << "\nFin de la saisie, le programme va afficher l'ensemble\n"
         "des chiffres saisis puis les exporter dans un fichier.\n\n\n";
  return false;
}
