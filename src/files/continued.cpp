/*
 * Opens a saved counting, words what the operator is told of it, decides whether given eggs still
 * continue it, and lets its locks go. OuvrirSuivi fills one FichierSuivi that the other steps work
 * from; Continue compares with the eggs held there and reads no file again. LacherSuivi has to run
 * before the same FichierSuivi is opened anew, since opening overwrites its lock handles.
 */
#include "files/continued.h"

#include "system/names.h"

using std::string;

namespace {

// What is said of the counting `suivi`, read as `lu`, before its Reprise
// line and in the replace question: a spreadsheet saved it again; the other
// file beside it holds other eggs, or cannot be read.
void Presenter(Disque& disque, const Lu& lu, FichierSuivi& suivi) {
  const bool classeur = lu.classeur;
  if (lu.tableur)
    suivi.avant += NomAffiche(suivi.nom) +
                   " a ete enregistre par un tableur : ses " +
                   std::to_string(suivi.oeufs.NombreOeufs) +
                   " oeufs sont repris, le reste sera ecrit a nouveau.\n";
  const Voisin& v = lu.voisin;
  if (v.nom.empty()) return;
  const string voisin = NomAffiche(v.nom);
  // Either file of the pair may be the one opened, so the names are sorted by kind: the message
  // names the workbook first both ways.
  const string& csv = classeur ? v.nom : suivi.nom;
  const string& xlsx = classeur ? suivi.nom : v.nom;
  if (v.illisible) {
    suivi.avant += string(classeur ? "Le fichier " : "Le classeur ") + voisin +
                   " ne peut pas etre lu : il sera remplace si ce comptage "
                   "est enregistre sous " +
                   NomAffiche(suivi.fichier) + ".\n";
    // Keyed by absolute path, as the replace question looks its remarks up; the text is printed
    // right after " existe deja".
    suivi.remarques[disque.CheminAbsolu(v.nom)] = " et ne peut pas etre lu";
  } else if (!v.differents.empty()) {
    const string liste = ListeOeufs(v.differents);
    suivi.avant += "Le classeur " + NomAffiche(xlsx) +
                   " porte d'autres valeurs que " + NomAffiche(csv) + " (" +
                   liste + ") : reprendre celui des deux qui est juste.\n";
    suivi.remarques[disque.CheminAbsolu(v.nom)] =
        " et porte d'autres valeurs (" + liste + ")";
  }
}

}  // namespace

string ListeOeufs(const std::vector<int32_t>& oeufs) {
  string liste = oeufs.size() == 1 ? "oeuf " : "oeufs ";
  // Index 10 prints the dots in place of an eleventh number: 12 eggs give ten numbers then "...",
  // ten eggs give no dots.
  for (size_t i = 0; i < oeufs.size() && i <= 10; ++i)
    liste += (i > 0 ? ", " : "") +
             (i == 10 ? string("...") : std::to_string(oeufs[i]));
  return liste;
}

Refus OuvrirSuivi(Disque& disque, const string& nom, const DateHeure& debut,
                  FichierSuivi& suivi, Lu& lu) {
  suivi = FichierSuivi{};
  Poignee verrou = Disque::kAucune;
  const Refus refus = OuvrirComptage(disque, nom, suivi.oeufs, &verrou, &lu);
  if (refus != Refus::Aucun) {
    // Drops whatever the refused read left in the eggs; `chemin` stays empty, so Present() is
    // false.
    suivi = FichierSuivi{};
    return refus;
  }
  suivi.nom = nom;
  suivi.fichier = lu.classeur ? NomCsv(nom) : nom;
  suivi.chemin = disque.CheminAbsolu(suivi.fichier);
  suivi.verrou = verrou;
  suivi.voisin = lu.voisin;
  // A workbook's start stays; a .csv keeps none: from now, "Repris le".
  suivi.commencement = {debut, true};
  CommencementLu(lu, suivi.commencement);
  // Comes last because it uses the names and eggs set above.
  Presenter(disque, lu, suivi);
  return Refus::Aucun;
}

bool Continue(Disque& disque, const FichierSuivi& suivi,
              const TablesComptage& oeufs, string& change) {
  if (!CommencePar(suivi.oeufs, oeufs)) {
    change = disque.CheminAbsolu(suivi.nom);
    return false;
  }
  const Voisin& v = suivi.voisin;
  // A neighbour that could not be read has no eggs to compare, so it cannot end the continuation.
  if (!v.nom.empty() && !v.illisible && !CommencePar(v.oeufs, oeufs)) {
    change = disque.CheminAbsolu(v.nom);
    return false;
  }
  return true;
}

string MessageChange(const string& chemin) {
  return "Le fichier " + NomAffiche(chemin) +
         " a change depuis : ce comptage ne le continue plus.\n";
}

void LacherSuivi(Disque& disque, FichierSuivi& suivi) {
  // Each handle is reset once unlocked, so a second call releases nothing twice.
  for (Poignee* v : {&suivi.verrou, &suivi.voisin.verrou})
    if (*v != Disque::kAucune) {
      disque.DeverrouillerFichier(*v);
      *v = Disque::kAucune;
    }
}
