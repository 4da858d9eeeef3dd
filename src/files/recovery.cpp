#include "files/recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "sheet/csv.h"
#include "system/names.h"

using std::string;

namespace {

// New names tried after a failed write, each egg: a second one in case the
// first fails for a reason of its own.
constexpr int kEssaisParOeuf = 2;

// The highest rank of the counting's identity that bears a name in the
// folder.
int RangLePlusHaut(Disque& disque, const Secours& secours) {
  int haut = 0;
  for (const string& nom : disque.Lister()) {
    DateHeure d;
    unsigned long processus;
    int rang;
    if (LireNomSecours(nom, d, processus, rang) &&
        processus == secours.processus && MemeDebut(d, secours.debut))
      haut = std::max(haut, rang);
  }
  return haut;
}

// Writes `texte` under a new name of the counting, above every rank of its
// identity in the folder (a lower one would be taken for an older copy);
// the file written before, if any, becomes an old one. A counting that
// goes on with a saved file has its ".origine" written whole first. A
// name the write reached but whose folder could not be flushed is this
// run's all the same, and false is returned.
bool EcrireSousNouveauNom(Disque& disque, Secours& secours,
                          const TablesComptage& tables, const string& texte) {
  int essais = 0;
  for (int rang = RangLePlusHaut(disque, secours) + 1;
       rang <= kRangSecoursMax && essais < kEssaisParOeuf; ++rang) {
    const string nom = NomSecours(secours.debut, secours.processus, rang);
    if (disque.Existe(nom)) continue;
    ++essais;
    // The lock first: a run that sees the file sees it held.
    const Poignee verrou = disque.Verrouiller(nom);
    if (verrou == Disque::kAucune) continue;
    // Without it the eggs are kept all the same, as a counting of its own.
    if (secours.suivi != nullptr && secours.suivi->Present())
      EcrireEntier(disque, NomOrigine(nom),
                   TexteOrigine(disque.NomEnTexte(secours.suivi->chemin),
                                secours.commencement),
                   SiPresent::Remplacer);
    const bool ecrit =
        EcrireEntier(disque, nom, texte, SiPresent::NePasEcraser, nullptr,
                     MarqueSecours(secours.debut, secours.processus, rang));
    // Nobody else writes a name whose lock this run holds.
    if (ecrit || disque.Existe(nom)) {
      if (!secours.nom.empty()) secours.anciens.push_back(secours.nom);
      secours.nom = nom;
      secours.oeufs = tables.NombreOeufs;
      secours.verrous[nom] = verrou;
      return ecrit;
    }
    disque.Supprimer(NomOrigine(nom));
    disque.Deverrouiller(verrou, nom);
  }
  return false;
}

// The mark of the temporary file of a write to the counting's file: its
// identity and its rank, so that one a crash leaves is known for the
// newest write of that rank (a file of the older form, or a temporary file
// kept as the counting's file, is marked with the identity alone).
string MarqueDeLEcriture(const Secours& secours) {
  DateHeure d;
  unsigned long processus;
  int rang;
  if (LireNomSecours(secours.nom, d, processus, rang) &&
      processus == secours.processus && MemeDebut(d, secours.debut))
    return MarqueSecours(secours.debut, secours.processus, rang);
  return secours.identite;
}

// Lets go of the lock of `nom`, if this run holds it.
void LacherNom(Disque& disque, Secours& secours, const string& nom) {
  const auto v = secours.verrous.find(nom);
  if (v == secours.verrous.end()) return;
  disque.Deverrouiller(v->second, nom);
  secours.verrous.erase(v);
}

}  // namespace

string TexteOrigine(const string& chemin, const Commencement& m) {
  return chemin + "\n" + (m.repris ? "repris " : "debut ") +
         Horodatage(m.quand) + "\n";
}

bool LireTexteOrigine(string octets, string& chemin, Commencement& m,
                      bool& lu) {
  lu = false;
  if (octets.empty() || octets.back() != '\n') return false;
  octets.pop_back();
  // The row 2 line is the last: the path before it is whole, line feeds
  // and all.
  const size_t fin = octets.rfind('\n');
  if (fin != string::npos) {
    const string ligne = octets.substr(fin + 1);
    char genre[8] = {};
    int lus = 0;
    Commencement c{};
    lu =
        std::sscanf(ligne.c_str(), "%7s %4d%2d%2d-%2d%2d%2d%n", genre,
                    &c.quand.annee, &c.quand.mois, &c.quand.jour,
                    &c.quand.heure, &c.quand.minute, &c.quand.seconde,
                    &lus) == 7 &&
        static_cast<size_t>(lus) == ligne.size() &&
        (std::strcmp(genre, "debut") == 0 || std::strcmp(genre, "repris") == 0);
    if (lu) {
      c.repris = std::strcmp(genre, "repris") == 0;
      m = c;
      chemin = octets.substr(0, fin);
      return !chemin.empty();
    }
  }
  // One line: an older companion, its path alone.
  if (fin != string::npos) return false;
  chemin = octets;
  if (!chemin.empty() && chemin.back() == '\r') chemin.pop_back();
  return !chemin.empty();
}

void RetirerAnciens(Disque& disque, Secours& secours, const string& NomExport) {
  std::vector<string> restent;
  for (const string& nom : secours.anciens) {
    if (!disque.MemeFichier(nom, NomExport) && !disque.Supprimer(nom) &&
        disque.Existe(nom)) {
      restent.push_back(nom);
    } else {
      // Its companion after it: a crash between the two leaves a companion
      // alone, which the next run removes.
      if (disque.Existe(NomOrigine(nom))) disque.Supprimer(NomOrigine(nom));
      LacherNom(disque, secours, nom);
    }
  }
  secours.anciens.swap(restent);
}

void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables, std::ostream& out) {
  if (tables.NombreOeufs == 0) {
    // Every egg undone: nothing is left to keep, and no file of the
    // counting stays to be offered. One that cannot be removed now goes
    // at the next write, or with the others once the counting is saved.
    RetirerSecours(disque, secours, string());
    secours.oeufs = 0;
    secours.nom_ecrit.clear();
    return;
  }
  const string texte = TexteExport(tables);
  bool ecrit = false;
  if (!secours.nom.empty()) {
    // A link, or a file that is not the one this run wrote last, was put
    // at the name: replaced by the name itself, never written through.
    IdentiteFichier la;
    const Porteur porteur = disque.PorteurDuNom(secours.nom, &la);
    const bool autre =
        porteur == Porteur::Lien ||
        (porteur == Porteur::Fichier && secours.nom_ecrit == secours.nom &&
         !(la == secours.identite_ecrite));
    ecrit = EcrireEntier(disque, secours.nom, texte, SiPresent::RemplacerLeNom,
                         nullptr, MarqueDeLEcriture(secours));
    if (ecrit && autre)
      out << "Attention : le fichier de secours " << NomAffiche(secours.nom)
          << " n'etait plus celui de ce comptage ; il est recree.\n";
  }
  if (!ecrit) ecrit = EcrireSousNouveauNom(disque, secours, tables, texte);
  if (ecrit) {
    secours.oeufs = tables.NombreOeufs;
    // A file put at the name right after the rename would pass for this
    // run's: the next egg replaces it all the same, without a word.
    const bool lu =
        disque.PorteurDuNom(secours.nom, &secours.identite_ecrite) ==
        Porteur::Fichier;
    secours.nom_ecrit = lu ? secours.nom : string();
  }
  if (ecrit && !secours.anciens.empty()) RetirerAnciens(disque, secours, "");
  if (ecrit == secours.en_defaut) {
    out << (ecrit ? "Le fichier de secours est de nouveau a jour.\n"
                  : "Attention : le fichier de secours n'a pas pu etre ecrit "
                    "; en cas d'interruption, les oeufs saisis seraient "
                    "perdus.\n");
    secours.en_defaut = !ecrit;
  }
}

std::vector<string> RetirerSecours(Disque& disque, Secours& secours,
                                   const string& NomExport) {
  if (!secours.nom.empty()) secours.anciens.push_back(secours.nom);
  secours.nom.clear();
  if (secours.anciens.empty()) return {};
  const string dossier = secours.anciens.front();  // the current folder's
  RetirerAnciens(disque, secours, NomExport);
  // The removals durable before anything else is written: a crash after
  // this point never offers a saved counting again.
  disque.SynchroniserDossier(dossier);
  return secours.anciens;
}

void LibererSecours(Disque& disque, Secours& secours) {
  for (const auto& v : secours.verrous) disque.Deverrouiller(v.second, v.first);
  secours.verrous.clear();
}

string MessageOeufsGardes(Disque& disque, const Secours& secours,
                          int32_t nombre) {
  const string n = std::to_string(nombre);
  if (secours.nom.empty() || secours.oeufs < 1)
    return nombre == 1 ? "L'oeuf saisi n'a pu etre garde dans aucun fichier.\n"
                       : "Les " + n +
                             " oeufs saisis n'ont pu etre gardes dans aucun "
                             "fichier.\n";
  const string chemin = NomAffiche(disque.CheminAbsolu(secours.nom));
  if (secours.oeufs >= nombre)
    return nombre == 1 ? "L'oeuf saisi est garde dans " + chemin + ".\n"
                       : "Les " + n + " oeufs saisis sont gardes dans " +
                             chemin + ".\n";
  if (secours.oeufs == 1)
    return "Seul le premier oeuf sur " + n + " est garde dans " + chemin +
           ".\n";
  return "Seuls les " + std::to_string(secours.oeufs) + " premiers oeufs sur " +
         n + " sont gardes dans " + chemin + ".\n";
}
