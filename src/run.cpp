#include "run.h"

#include <string>

#include "entry/count_tables.h"
#include "entry/entry.h"
#include "entry/input.h"
#include "files/export.h"
#include "files/recovery.h"
#include "sheet/list.h"
#include "sheet/workbook.h"

int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut,
                     const EcrivainClasseur& ecrire_classeur,
                     bool fenetre_a_soi) {
  Lecteur lecteur{&in};
  TablesComptage tables{};
  Secours secours{debut};

  Accueillir(out, tables);
  ReprendreSecours(lecteur, out, disque, tables, secours);
  SaisirOeufs(lecteur, out, tables, [&](const TablesComptage& t) {
    EcrireSecours(disque, secours, t, out);
  });
  AfficherListeGlobale(out, tables);
  const Enregistrement fait =
      ExporterComptage(lecteur, out, tables, disque, secours.nom);
  if (fait.statut == 0) {
    out << "Fichier enregistre : " << NomAffiche(disque.CheminAbsolu(fait.nom))
        << "\n";
    if (fait.sur_place) {
      // A device or a pipe keeps nothing: the recovery file stays, and no
      // workbook is made there.
      if (!secours.nom.empty())
        out << "Le fichier de secours " << NomAffiche(secours.nom)
            << " est garde.\n";
    } else {
      const std::vector<std::string> restent =
          RetirerSecours(disque, secours, fait.nom);
      // The .csv is whole: the workbook beside it is a convenience, and its
      // failure changes neither the file nor the status.
      const std::string classeur = NomClasseur(fait.nom);
      // A counting taken up again keeps the start it was begun at.
      if (ecrire_classeur(disque, classeur, tables, secours.debut))
        out << "Classeur enregistre : "
            << NomAffiche(disque.CheminAbsolu(classeur)) << "\n";
      else
        out << MessageEchecClasseur(classeur);
      for (const std::string& nom : restent)
        out << "Le fichier de secours " << NomAffiche(nom)
            << " n'a pas pu etre supprime ; son comptage est enregistre dans "
            << NomAffiche(disque.CheminAbsolu(fait.nom)) << ".\n";
    }
  }
  // Nothing saved: the last line says where the eggs are.
  if (fait.statut != 0 && tables.NombreOeufs >= 1)
    out << MessageOeufsGardes(disque, secours, tables.NombreOeufs);
  LibererSecours(disque, secours);
  LacherTemporaires(disque);
  if (fenetre_a_soi && !EntreeTerminee(lecteur)) {
    out << "\nAppuyer sur Entree pour fermer cette fenetre.";
    out.flush();
    SauterLigne(lecteur);
  }
  out.flush();
  return fait.statut;
}
