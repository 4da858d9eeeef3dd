#include "entry/dialogue.h"

#include <string>

namespace {

using std::string;
using std::to_string;

const char kCorrect[] = " -> Est-ce correct (n pour non, o pour oui) ?  ";
const char kArret[] =
    " -> Souhaitez-vous VRAIMENT interrompre le\n"
    "comptage (n pour non, o pour oui) ?  ";

const char kEntier[] = "Entrer un nombre entier.\n";
const char kCellules[] = "Entrer un nombre de cellules, 0 ou plus.\n";
// Said under the summary of an egg whose stage has no block in the .csv.
const char kAuDelaDesStades[] =
    "\nAttention : pas de tableau par stade au-dela du stade 12 dans le "
    "fichier .csv.";

// What a number question takes: any whole number (the stage, where 0 or
// less asks to stop), or a count of cells, never below 0.
enum class Domaine { Entier, Cellules };

// Prints the question, makes it visible, then reads a whole number into
// `cible`. A line that does not hold one is dropped, and kEntier then the
// question, without its leading line break, are printed before the next
// line is read; for a count of cells a negative number is refused the same
// way, its line dropped, with kCellules. At the end of the input `cible`
// keeps its value.
// With `mot`, a line holding that letter alone is taken and true returned,
// `cible` unchanged.
bool DemanderEntier(Lecteur& in, std::ostream& out, const char* question,
                    int32_t& cible, Domaine domaine = Domaine::Entier,
                    char mot = 0) {
  out << question;
  out.flush();
  if (*question == '\n') ++question;
  // Flushed before the next read waits (the reader's tie), not here.
  for (;;) {
    int32_t lu = cible;
    const ResultatEntier r =
        mot != 0 ? LireEntierOuMot(in, lu, mot) : LireEntier(in, lu);
    if (r == ResultatEntier::Mot) return true;
    if (r == ResultatEntier::Lu && domaine == Domaine::Cellules && lu < 0) {
      SauterLigne(in);
      out << kCellules << question;
      continue;
    }
    if (r != ResultatEntier::Refuse) {
      cible = lu;
      return false;
    }
    out << kEntier << question;
  }
}

}  // namespace

Reponse LireOuiNon(Lecteur& in, std::ostream& out, const string& question,
                   NombreTape nombre) {
  for (;;) {
    if (nombre == NombreTape::Accepte) {
      const int c = ProchainCaractere(in);
      if (c == '+' || c == '-' || (c >= '0' && c <= '9'))
        return Reponse::Nombre;
    }
    switch (LireReponse(in)) {
      case -1:
        return Reponse::Fin;
      case ReponseRefusee:
        // Flushed before the next read waits (the reader's tie), not here:
        // a long paste is asked again at the speed of its reading.
        out << "Repondre o pour oui ou n pour non.\n" << question;
        break;
      case 'o':
      case 'O':
        return Reponse::Oui;
      default:
        return Reponse::Non;
    }
  }
}

IssueOeuf SaisirOeuf(Lecteur& in, std::ostream& out, int32_t n,
                     SaisieCourante& saisie, TablesComptage& tables) {
  saisie.SaisieValidee = false;
  Reponse reponse = Reponse::Non;
  while (!saisie.SaisieValidee) {
    const std::string question = "\nOeuf: " + to_string(n) + ", Stade = ";
    if (DemanderEntier(in, out, question.c_str(), saisie.Stade, Domaine::Entier,
                       'a'))
      return IssueOeuf::Annuler;
    if (saisie.Stade >= 1) {
      DemanderEntier(in, out, ">>> Cellules AV: ", saisie.NbCellAV,
                     Domaine::Cellules);
      DemanderEntier(in, out, ">>> Cellules AR: ", saisie.NbCellAR,
                     Domaine::Cellules);
      out << "\nPour Oeuf no. " << to_string(n)
          << ", stade = " << to_string(saisie.Stade)
          << ", cellules AV = " << to_string(saisie.NbCellAV)
          << ", Cellules AR = " << to_string(saisie.NbCellAR);
      // Once per summary: the question asked again does not repeat it.
      if (saisie.Stade > NombreStades) out << kAuDelaDesStades;
      out << "\n" << kCorrect;
    } else {
      saisie.NbCellAV = 0;
      saisie.NbCellAR = 0;
      out << "\n" << kArret;
    }
    out.flush();
    reponse = LireOuiNon(in, out, saisie.Stade >= 1 ? kCorrect : kArret);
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
    return IssueOeuf::Stocke;
  }
  DireFinDeSaisie(out);
  return IssueOeuf::Fin;
}

Reponse DemanderAnnulation(Lecteur& in, std::ostream& out,
                           const TablesComptage& tables) {
  const int32_t n = tables.NombreOeufs;
  const string question = " -> Annuler l'oeuf " + to_string(n) + " (stade " +
                          to_string(tables.StadeOeuf[n]) + ", cellules AV " +
                          to_string(tables.CellAV[n]) + ", AR " +
                          to_string(tables.CellAR[n]) +
                          ") (n pour non, o pour oui) ?  ";
  out << "\n" << question;
  out.flush();
  return LireOuiNon(in, out, question);
}

void DireFinDeSaisie(std::ostream& out) {
  out << "\nFin de la saisie, le programme va afficher l'ensemble\n"
         "des chiffres saisis puis les exporter dans un fichier.\n\n\n";
}
