#include "files/saved.h"

#include "files/export.h"
#include "files/recovery.h"
#include "sheet/csv.h"
#include "system/names.h"

using std::string;

string TexteRefus(const string& nom, Refus refus, const Lu& lu, bool comparer) {
  const string debut = "comptage : " + NomAffiche(nom) + " : ";
  switch (refus) {
    case Refus::Absent:
      return debut + "le fichier n'existe pas.\n";
    case Refus::PasUnFichier:
      return debut + "ce n'est pas un fichier.\n";
    case Refus::AccesRefuse:
      return debut + "acces refuse.\n";
    case Refus::Classeur:
      return debut +
             "un classeur ne peut pas etre lu ; donner son fichier .csv.\n";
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
  const Cause forme = CauseDeForme(disque, nom, NomLu::Lu, false, "");
  if (forme == Cause::Classeur) return Refus::Classeur;
  if (forme == Cause::Secours) return Refus::Secours;
  Poignee pris = Disque::kAucune;
  if (verrou != nullptr) {
    bool ailleurs = false;
    pris = disque.VerrouillerFichier(nom, ailleurs);
    if (ailleurs) return Refus::Ouvert;
  }
  string octets;
  TablesComptage oeufs{};
  Lu vu;
  Refus refus = Refus::Aucun;
  // A read that got some bytes failed on a file too big for a table of
  // eggs alone: its beginning is read. One that got none could not open
  // the file.
  if (!disque.Lire(nom, octets, kTailleCsvMax) && octets.empty()) {
    refus = Refus::AccesRefuse;
  } else if (!RelireExport(octets, oeufs)) {
    vu.lecture = LireCsv(octets, oeufs);
    vu.tableur = true;
    if (vu.lecture.arret != Arret::Aucun) refus = Refus::NonIntact;
  }
  if (lu != nullptr) *lu = vu;
  if (refus != Refus::Aucun) {
    if (pris != Disque::kAucune) disque.DeverrouillerFichier(pris);
    return refus;
  }
  tables = oeufs;
  if (verrou != nullptr) *verrou = pris;
  return Refus::Aucun;
}
