#include "files/saved.h"

#include <algorithm>

#include "files/export.h"
#include "sheet/csv.h"
#include "sheet/reading.h"
#include "sheet/sheet.h"
#include "system/names.h"

using std::string;

bool CommencementLu(const Lu& lu, Commencement& m) {
  DateHeure quand;
  if ((lu.libelle != kDebutDuComptage && lu.libelle != kReprisLe) ||
      !DateDeSerie(lu.date, quand, lu.date1904))
    return false;
  m = {quand, lu.libelle == kReprisLe};
  return true;
}

string TexteRefus(const string& nom, Refus refus, const Lu& lu, bool comparer) {
  const string debut = "comptage : " + NomAffiche(nom) + " : ";
  switch (refus) {
    case Refus::Absent:
      return debut + "le fichier n'existe pas.\n";
    case Refus::PasUnFichier:
      return debut + "ce n'est pas un fichier.\n";
    case Refus::AccesRefuse:
      return debut + "acces refuse.\n";
    case Refus::Illisible:
      return debut + "ce classeur ne peut pas etre lu.\n";
    case Refus::Comparaison:
      return debut +
             "c'est un classeur de comparaison ; donner les fichiers de ses "
             "comptages.\n";
    case Refus::Secours:
      return debut +
             "c'est un fichier de secours ; lancer comptage sans argument "
             "pour le reprendre.\n";
    case Refus::Ouvert:
      return debut + "ce comptage est ouvert dans une autre fenetre.\n";
    case Refus::NonIntact:
      return "Le fichier " + NomAffiche(nom) + " ne peut pas etre " +
             (comparer ? "compare" : "repris") + " : " +
             TexteLecture(lu.lecture) + ".\n";
    case Refus::Aucun:
      break;
  }
  return string();
}

namespace {

// The eggs of the file `nom`, a .csv or a workbook (`classeur`): Aucun, or
// why they cannot be read. Nothing is locked.
Refus LireOeufs(Disque& disque, const string& nom, bool classeur,
                TablesComptage& oeufs, Lu& vu) {
  string octets;
  // A read that got some bytes failed on a file over the cap: a .csv's
  // beginning is read, a workbook is refused. One that got none could not
  // open the file.
  const bool entier =
      disque.Lire(nom, octets, classeur ? kTailleClasseurMax : kTailleCsvMax);
  if (!entier && octets.empty()) return Refus::AccesRefuse;
  if (classeur) {
    if (!entier) return Refus::Illisible;
    const ClasseurLu c = LireClasseur(octets, oeufs);
    if (c.etat == EtatClasseur::Illisible) return Refus::Illisible;
    if (c.etat == EtatClasseur::DeComparaison) return Refus::Comparaison;
    vu.lecture = c.lecture;
    vu.libelle = c.libelle;
    vu.date = c.date;
    vu.date1904 = c.date1904;
  } else if (!RelireExport(octets, oeufs)) {
    vu.lecture = LireCsv(octets, oeufs);
    vu.tableur = true;
  }
  return vu.lecture.arret == Arret::Aucun ? Refus::Aucun : Refus::NonIntact;
}

// The other file of the counting `nom` (`classeur`: a workbook) whose
// eggs are `oeufs`, if there is one: read, compared, locked.
Refus LireVoisin(Disque& disque, const string& nom, bool classeur,
                 const TablesComptage& oeufs, Voisin& voisin) {
  const string autre = classeur ? NomCsv(nom) : NomClasseur(nom);
  // A file marked read-only is read and compared all the same.
  const NatureNom nature = disque.Nature(autre);
  if (nature != NatureNom::Fichier && nature != NatureNom::Protege)
    return Refus::Aucun;
  voisin.nom = autre;
  bool ailleurs = false;
  voisin.verrou = disque.VerrouillerFichier(autre, ailleurs);
  if (ailleurs) return Refus::Ouvert;
  TablesComptage siens{};
  Lu vu;
  voisin.illisible =
      LireOeufs(disque, autre, !classeur, siens, vu) != Refus::Aucun;
  if (voisin.illisible) return Refus::Aucun;
  voisin.oeufs = siens;
  voisin.differents = OeufsDifferents(
      oeufs, siens, std::max(oeufs.NombreOeufs, siens.NombreOeufs));
  return Refus::Aucun;
}

}  // namespace

Refus OuvrirComptage(Disque& disque, const string& nom, TablesComptage& tables,
                     Poignee* verrou, Lu* lu) {
  switch (disque.Nature(nom)) {
    case NatureNom::Absent:
    case NatureNom::SansDossier:
      return Refus::Absent;
    case NatureNom::Fichier:
    case NatureNom::Protege:
      break;
    case NatureNom::Autre:
    case NatureNom::Dossier:
    case NatureNom::PasUnFichier:
    case NatureNom::Interdit:
      return Refus::PasUnFichier;
  }
  // A workbook's or a recovery file's name, in any case, as the name step
  // reads them.
  const GenreNom genre = GenreDeNom(nom);
  if (genre == GenreNom::Secours || genre == GenreNom::Origine ||
      genre == GenreNom::Travail)
    return Refus::Secours;
  const bool classeur = genre == GenreNom::Classeur;
  Poignee pris = Disque::kAucune;
  if (verrou != nullptr) {
    bool ailleurs = false;
    pris = disque.VerrouillerFichier(nom, ailleurs);
    if (ailleurs) return Refus::Ouvert;
  }
  TablesComptage oeufs{};
  Lu vu;
  vu.classeur = classeur;
  Refus refus = LireOeufs(disque, nom, classeur, oeufs, vu);
  if (refus == Refus::Aucun && verrou != nullptr)
    refus = LireVoisin(disque, nom, classeur, oeufs, vu.voisin);
  if (refus != Refus::Aucun) {
    if (vu.voisin.verrou != Disque::kAucune)
      disque.DeverrouillerFichier(vu.voisin.verrou);
    if (pris != Disque::kAucune) disque.DeverrouillerFichier(pris);
    vu.voisin.verrou = Disque::kAucune;
  }
  if (lu != nullptr) *lu = vu;
  if (refus != Refus::Aucun) return refus;
  tables = oeufs;
  if (verrou != nullptr) *verrou = pris;
  return Refus::Aucun;
}
