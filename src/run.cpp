#include "run.h"

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "entry/entry.h"
#include "entry/input.h"
#include "files/continued.h"
#include "files/export.h"
#include "files/recovery.h"
#include "files/saved.h"
#include "files/take_up.h"
#include "sheet/comparison.h"
#include "sheet/list.h"
#include "sheet/sheet.h"
#include "sheet/workbook.h"
#include "system/names.h"

using std::string;

const char kUtilisation[] =
    "Utilisation : comptage [FICHIER.csv|FICHIER.xlsx] (le reprendre) ou "
    "comptage FICHIER FICHIER ... (les comparer)\n";

namespace {

// "N oeufs", "1 oeuf", "0 oeuf".
string Oeufs(int32_t n) {
  return std::to_string(n) + (n <= 1 ? " oeuf" : " oeufs");
}

// In a window of its own, the last lines stay until Entree is pressed.
void AttendreEntree(Lecteur& lecteur, std::ostream& out, bool fenetre_a_soi) {
  if (fenetre_a_soi && !EntreeTerminee(lecteur)) {
    out << "\nAppuyer sur Entree pour fermer cette fenetre.";
    out.flush();
    SauterLigne(lecteur);
  }
  out.flush();
}

}  // namespace

int ExecuterComptage(std::istream& in, std::ostream& out, Disque& disque,
                     const DateHeure& debut,
                     const EcrivainClasseur& ecrire_classeur,
                     bool fenetre_a_soi, FichierSuivi* ouvert) {
  Lecteur lecteur{&in};
  TablesComptage tables{};
  Secours secours{debut, disque.Processus()};
  // The saved file this counting goes on with, the run's from here to its
  // end: the one named, or the one of the counting taken up.
  FichierSuivi suivi;
  if (ouvert != nullptr) {
    suivi = std::move(*ouvert);
    *ouvert = FichierSuivi{};
  }
  secours.suivi = &suivi;
  const bool nomme = suivi.Present();

  Accueillir(out, tables);
  const bool repris =
      ReprendreSecours(lecteur, out, disque, tables, secours, suivi);
  if (nomme && !repris) {
    tables = suivi.oeufs;
    secours.commencement = suivi.commencement;
    out << suivi.avant
        << MessageReprise(NomAffiche(suivi.nom), tables.NombreOeufs);
  }
  const int32_t deja = tables.NombreOeufs;
  SuiteSaisie suite;
  suite.ecrire = [&](const TablesComptage& t, std::ostream& lignes) {
    EcrireSecours(disque, secours, t, lignes);
  };
  if (suivi.Present()) {
    suite.sauves = suivi.oeufs.NombreOeufs;
    suite.fichier = NomAffiche(suivi.chemin);
  }
  SaisirOeufs(lecteur, out, tables, suite);
  AfficherListeGlobale(out, tables);
  const Enregistrement fait =
      ExporterComptage(lecteur, out, tables, disque, secours.nom, suivi.chemin,
                       suivi.remarques, secours.identite);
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
      // Beside the file written: a link's target.
      RetirerTemporairesMarques(disque, DossierDe(disque.Cible(fait.nom)),
                                secours.identite);
      // The .csv is whole: the workbook beside it is a convenience, and its
      // failure changes neither the file nor the status.
      const std::string classeur = NomClasseur(fait.nom);
      // A counting taken up again keeps the start it was begun at.
      if (ecrire_classeur(disque, classeur, tables, secours.commencement))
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
  if (fait.statut != 0 && nomme && !repris && tables.NombreOeufs == deja)
    out << "Le comptage est inchange dans "
        << NomAffiche(disque.CheminAbsolu(suivi.nom)) << ".\n";
  else if (fait.statut != 0 && tables.NombreOeufs >= 1)
    out << MessageOeufsGardes(disque, secours, tables.NombreOeufs);
  LibererSecours(disque, secours);
  LacherTemporaires(disque);
  LacherSuivi(disque, suivi);
  AttendreEntree(lecteur, out, fenetre_a_soi);
  return fait.statut;
}

namespace {

// The comparison of the countings `comptages`, read from their files.
int Comparer(Lecteur& lecteur, std::ostream& out, Disque& disque,
             const std::vector<ComptageCompare>& comptages) {
  for (const ComptageCompare& c : comptages)
    out << NomAffiche(c.fichier) << " : " << Oeufs(c.tables.NombreOeufs)
        << "\n";
  const Enregistrement fait =
      ExporterComparaison(lecteur, out, disque, comptages);
  if (fait.statut == 0)
    out << "Classeur enregistre : " << NomAffiche(disque.CheminAbsolu(fait.nom))
        << "\n";
  LacherTemporaires(disque);
  return fait.statut;
}

}  // namespace

int ExecuterProgramme(const std::vector<string>& arguments, std::istream& in,
                      std::ostream& out, std::ostream& err, Disque& disque,
                      const DateHeure& debut, bool fenetre_a_soi) {
  Lecteur lecteur{&in};
  // Every end but a run's own waits in a window of its own.
  const auto fin = [&](int statut) {
    err.flush();
    AttendreEntree(lecteur, out, fenetre_a_soi);
    return statut;
  };
  const auto refuser = [&](const string& ligne) {
    err << ligne << kUtilisation;
    return fin(2);
  };
  std::vector<string> fichiers;
  bool options = true;
  for (const string& a : arguments) {
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--help") {
      out << kUtilisation;
      return fin(0);
    } else if (options && !a.empty() && a[0] == '-') {
      return refuser("comptage : " + NomAffiche(a) + " : option inconnue.\n");
    } else {
      fichiers.push_back(a);
    }
  }
  if (fichiers.size() > static_cast<size_t>(kComptagesMax))
    return refuser("comptage : plus de " + std::to_string(kComptagesMax) +
                   " fichiers.\n");
  if (fichiers.empty())
    return ExecuterComptage(in, out, disque, debut, EcrireClasseur,
                            fenetre_a_soi);

  if (fichiers.size() == 1) {
    // One file is gone on with, under its lock.
    FichierSuivi suivi;
    Lu lu;
    const Refus refus = OuvrirSuivi(disque, fichiers[0], debut, suivi, lu);
    if (refus == Refus::NonIntact) {
      out << TexteRefus(fichiers[0], refus, lu, false);
      return fin(1);
    }
    if (refus != Refus::Aucun) return refuser(TexteRefus(fichiers[0], refus));
    // The run's reader takes the input from here: nothing was read yet.
    return ExecuterComptage(in, out, disque, debut, EcrireClasseur,
                            fenetre_a_soi, &suivi);
  }
  // Several are only read.
  std::vector<ComptageCompare> comptages(fichiers.size());
  for (size_t i = 0; i < fichiers.size(); ++i) {
    comptages[i].fichier = fichiers[i];
    Lu lu;
    const Refus refus =
        OuvrirComptage(disque, fichiers[i], comptages[i].tables, nullptr, &lu);
    if (refus == Refus::NonIntact) {
      out << TexteRefus(fichiers[i], refus, lu, true);
      return fin(1);
    }
    if (refus != Refus::Aucun) return refuser(TexteRefus(fichiers[i], refus));
    // However named, one file is one counting.
    for (size_t j = 0; j < i; ++j)
      if (disque.MemeFichier(fichiers[j], fichiers[i]))
        return refuser("comptage : " + NomAffiche(fichiers[i]) +
                       " : donne deux fois.\n");
    comptages[i].chemin = disque.CheminAbsolu(fichiers[i]);
    // A workbook tells when its counting began; one taken up again from a
    // .csv ("Repris le") does not.
    Commencement m{};
    comptages[i].debut_connu = CommencementLu(lu, m) && !m.repris;
    if (comptages[i].debut_connu) comptages[i].debut = m.quand;
  }
  return fin(Comparer(lecteur, out, disque, comptages));
}
