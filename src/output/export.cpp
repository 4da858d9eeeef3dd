#include "output/export.h"

#include <sstream>

#include "output/stage_tables.h"

using std::string;
using std::to_string;

const char MessageEchecFichier[] =
    "Impossible d'ecrire ce fichier : nom trop long ou interdit, dossier "
    "absent,\n"
    "acces refuse ou disque plein.\n"
    "Le comptage n'est pas perdu : donner un autre nom.\n";

NomLu DemanderNomFichier(Lecteur& in, std::ostream& out, string& NomFichier) {
  out << "\nDonner le nom du fichier (avec extension .csv)\n"
         "pour enregistrement du comptage : ";
  out.flush();
  ResultatMot lu = LireLigne(in, NomFichier, LongueurNomMax);
  out << "\n\n";
  if (lu == ResultatMot::Fin) return NomLu::Absent;
  if (lu == ResultatMot::TropLong) return NomLu::Refuse;
  // The system would cut the name at a NUL and write elsewhere.
  return NomFichier.find('\0') == string::npos ? NomLu::Lu : NomLu::Refuse;
}

string Plage(char col, int32_t premiere, int32_t derniere) {
  return col + to_string(premiere) + ":" + col + to_string(derniere);
}

void EcrireLigne(std::ostream& fichier, std::initializer_list<string> cellules,
                 int32_t& LigneCourante) {
  bool premiere = true;
  for (const string& cellule : cellules) {
    if (!premiere) fichier << '\t';
    fichier << cellule;
    premiere = false;
  }
  fichier << "\r\n";
  fichier.flush();
  ++LigneCourante;
}

bool EcrireExport(std::ostream& fichier, const TablesComptage& tables) {
  int32_t LigneCourante = 0;
  EcrireLigne(fichier, {"Comptage", "et", "Statistiques", "QZ"}, LigneCourante);
  EcrireLigne(fichier,
              {"SELECTIONNER", "COL A", "DONNEES",
               "CONVERTIR > DELIMITE > TABULATION > TERMINER"},
              LigneCourante);
  EcrireLigne(
      fichier,
      {string(7, '*'), string(6, '*'), string(13, '*'), string(31, '*')},
      LigneCourante);
  EcrireLigne(fichier, {"Oeuf", "Stade Oeuf", "Cellules AV", "Cellules AR"},
              LigneCourante);

  const int32_t PremiereLigne = LigneCourante + 1;
  for (int32_t n = 1; n <= tables.NombreOeufs; ++n)
    EcrireLigne(fichier,
                {to_string(n), to_string(tables.StadeOeuf[n]),
                 to_string(tables.CellAV[n]), to_string(tables.CellAR[n])},
                LigneCourante);
  const int32_t DerniereLigne = LigneCourante;

  auto moyenne = [&](char col) {
    return "=MOYENNE(" + Plage(col, PremiereLigne, DerniereLigne) + ")";
  };
  EcrireLigne(fichier,
              {"Moyennes pour les " + to_string(tables.NombreOeufs) + " Oeufs",
               moyenne('B'), moyenne('C'), moyenne('D')},
              LigneCourante);
  EcrireLigne(fichier, {" ", string(15, '~')}, LigneCourante);
  EcrireLigne(fichier, {"", "Tableaux par stades"}, LigneCourante);

  EcrireTableauxParStade(fichier, tables, LigneCourante);
  return !fichier.fail();
}

string TexteExport(const TablesComptage& tables) {
  std::ostringstream texte;
  EcrireExport(texte, tables);
  return texte.str();
}

int ExporterComptage(Lecteur& in, std::ostream& out,
                     const TablesComptage& tables, Disque& disque,
                     string& NomFichier) {
  const string texte = TexteExport(tables);
  NomFichier = "data";
  for (bool premiere = true;; premiere = false) {
    const NomLu lu = DemanderNomFichier(in, out, NomFichier);
    out.flush();
    // "data" stands for a name only at the first prompt.
    if (lu == NomLu::Absent && !premiere) return 1;
    if (lu != NomLu::Refuse &&
        EcrireEntier(disque, NomFichier, texte, SiPresent::Remplacer))
      return 0;
    out << MessageEchecFichier;
  }
}
