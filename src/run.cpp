#include "run.h"

#include <string>

#include "entry/count_tables.h"
#include "entry/entry.h"
#include "entry/input.h"
#include "output/export.h"
#include "output/list.h"
#include "output/recovery.h"
#include "output/workbook.h"

int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut,
                     const EcrivainClasseur& ecrire_classeur) {
  Lecteur lecteur{&in};
  TablesComptage tables{};
  Secours secours{debut};

  Accueillir(out, tables);
  AnnoncerSecours(out, disque);
  SaisirOeufs(lecteur, out, tables, [&](const TablesComptage& t) {
    EcrireSecours(disque, secours, t);
  });
  AfficherListeGlobale(out, tables);
  std::string NomFichier;
  const int statut = ExporterComptage(lecteur, out, tables, disque, NomFichier);
  if (statut == 0) {
    RetirerSecours(disque, secours, NomFichier);
    // The .csv is whole: the workbook beside it is a convenience, and its
    // failure changes neither the file nor the status.
    const std::string classeur = NomClasseur(NomFichier);
    const bool ecrit = ecrire_classeur
                           ? ecrire_classeur(disque, classeur, tables, debut)
                           : EcrireClasseur(disque, classeur, tables, debut);
    if (!ecrit) out << MessageEchecClasseur(classeur);
  }
  out.flush();
  return statut;
}
