#include "run.h"

#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "entry/entry.h"
#include "entry/input.h"
#include "files/export.h"
#include "files/recovery.h"
#include "files/saved.h"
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
                     bool fenetre_a_soi, ComptageOuvert* ouvert) {
  Lecteur lecteur{&in};
  TablesComptage tables{};
  Secours secours{debut, disque.Processus()};

  Accueillir(out, tables);
  ComptageContinue suite;
  if (ouvert != nullptr)
    suite = {ouvert->fichier, disque.CheminAbsolu(ouvert->fichier),
             ouvert->tables};
  const bool repris = ReprendreSecours(lecteur, out, disque, tables, secours,
                                       ouvert != nullptr ? &suite : nullptr);
  // The saved file this counting goes on with, its absolute path: the one
  // named, or the one of the counting taken up; "" for none.
  string chemin = secours.origine;
  if (ouvert != nullptr) {
    chemin = secours.origine = suite.chemin;
    if (!repris) {
      tables = ouvert->tables;
      secours.commencement = ouvert->commencement;
      out << ouvert->avant
          << MessageReprise(NomAffiche(ouvert->nom), tables.NombreOeufs);
    }
  }
  const int32_t deja = tables.NombreOeufs;
  SaisirOeufs(lecteur, out, tables, [&](const TablesComptage& t) {
    EcrireSecours(disque, secours, t, out);
  });
  AfficherListeGlobale(out, tables);
  // An empty line names the saved file: what the stop answer's line holds
  // after the answer is not that line.
  if (!chemin.empty() && deja < NombreOeufsMax) SauterLigne(lecteur);
  const Enregistrement fait =
      ExporterComptage(lecteur, out, tables, disque, secours.nom, chemin,
                       ouvert != nullptr ? ouvert->remarques : Remarques{});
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
  if (fait.statut != 0 && ouvert != nullptr && !repris &&
      tables.NombreOeufs == deja)
    out << "Le comptage est inchange dans "
        << NomAffiche(disque.CheminAbsolu(ouvert->nom)) << ".\n";
  else if (fait.statut != 0 && tables.NombreOeufs >= 1)
    out << MessageOeufsGardes(disque, secours, tables.NombreOeufs);
  LibererSecours(disque, secours);
  LacherTemporaires(disque);
  if (ouvert != nullptr)
    for (Poignee* v : {&ouvert->verrou, &ouvert->verrou_voisin})
      if (*v != Disque::kAucune) {
        disque.DeverrouillerFichier(*v);
        *v = Disque::kAucune;
      }
  AttendreEntree(lecteur, out, fenetre_a_soi);
  return fait.statut;
}

namespace {

// "oeufs 3, 17": at most ten numbers, then "...".
string ListeOeufs(const std::vector<int32_t>& oeufs) {
  string liste = oeufs.size() == 1 ? "oeuf " : "oeufs ";
  for (size_t i = 0; i < oeufs.size() && i <= 10; ++i)
    liste += (i > 0 ? ", " : "") +
             (i == 10 ? string("...") : std::to_string(oeufs[i]));
  return liste;
}

// What is said of the counting `ouvert`, read as `lu`, before its Reprise
// line and in the replace question: a spreadsheet saved it again; the other
// file beside it holds other eggs, or cannot be read.
void Presenter(Disque& disque, const Lu& lu, ComptageOuvert& ouvert) {
  const bool classeur = lu.classeur;
  if (lu.tableur)
    ouvert.avant += NomAffiche(ouvert.nom) +
                    " a ete enregistre par un tableur : ses " +
                    std::to_string(ouvert.tables.NombreOeufs) +
                    " oeufs sont repris, le reste sera ecrit a nouveau.\n";
  const Voisin& v = lu.voisin;
  if (v.nom.empty()) return;
  const string voisin = NomAffiche(v.nom);
  const string& csv = classeur ? v.nom : ouvert.nom;
  const string& xlsx = classeur ? ouvert.nom : v.nom;
  if (v.illisible) {
    ouvert.avant += string(classeur ? "Le fichier " : "Le classeur ") + voisin +
                    " ne peut pas etre lu : il sera remplace si ce comptage "
                    "est enregistre sous " +
                    NomAffiche(ouvert.fichier) + ".\n";
    ouvert.remarques[disque.CheminAbsolu(v.nom)] = " et ne peut pas etre lu";
  } else if (!v.differents.empty()) {
    const string liste = ListeOeufs(v.differents);
    ouvert.avant += "Le classeur " + NomAffiche(xlsx) +
                    " porte d'autres valeurs que " + NomAffiche(csv) + " (" +
                    liste + ") : reprendre celui des deux qui est juste.\n";
    ouvert.remarques[disque.CheminAbsolu(v.nom)] =
        " et porte d'autres valeurs (" + liste + ")";
  }
}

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

  // One file is gone on with, under its lock; several are only read.
  ComptageOuvert ouvert;
  std::vector<ComptageCompare> comptages(fichiers.size());
  const bool comparer = fichiers.size() > 1;
  for (size_t i = 0; i < fichiers.size(); ++i) {
    comptages[i].fichier = fichiers[i];
    Lu lu;
    const Refus refus =
        OuvrirComptage(disque, fichiers[i], comptages[i].tables,
                       comparer ? nullptr : &ouvert.verrou, &lu);
    if (refus == Refus::NonIntact) {
      out << TexteRefus(fichiers[i], refus, lu, comparer);
      return fin(1);
    }
    if (refus != Refus::Aucun) return refuser(TexteRefus(fichiers[i], refus));
    // However named, one file is one counting.
    for (size_t j = 0; j < i; ++j)
      if (disque.MemeFichier(fichiers[j], fichiers[i]))
        return refuser("comptage : " + NomAffiche(fichiers[i]) +
                       " : donne deux fois.\n");
    comptages[i].chemin = disque.CheminAbsolu(fichiers[i]);
    if (!comparer) {
      ouvert.nom = fichiers[0];
      ouvert.fichier = lu.classeur ? NomCsv(ouvert.nom) : ouvert.nom;
      ouvert.tables = comptages[0].tables;
      ouvert.verrou_voisin = lu.voisin.verrou;
      // A workbook's start stays; a .csv keeps none: from now, "Repris le".
      ouvert.commencement = {debut, true};
      DateHeure quand;
      if ((lu.libelle == "Début du comptage" || lu.libelle == "Repris le") &&
          DateDeSerie(lu.date, quand, lu.date1904))
        ouvert.commencement = {quand, lu.libelle == "Repris le"};
      Presenter(disque, lu, ouvert);
    }
  }
  if (!comparer) {
    // The run's reader takes the input from here: nothing was read yet.
    return ExecuterComptage(in, out, disque, debut, EcrireClasseur,
                            fenetre_a_soi, &ouvert);
  }
  return fin(Comparer(lecteur, out, disque, comptages));
}
