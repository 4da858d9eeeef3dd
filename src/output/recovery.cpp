/*
 * Keeps a copy of the counting on disk under a name made from the run's start time, lists such
 * files when asked, and deletes the run's own after the export. Secours carries the state from
 * call to call: the current file, the older ones still to delete, and whether a failure was
 * announced. While the counting goes on, older files are deleted only after a successful write.
 */
#include "output/recovery.h"

#include <algorithm>
#include <cstdio>

#include "output/csv.h"

using std::string;

namespace {

const char kPrefixe[] = "comptage-secours-";
const char kSuffixe[] = ".csv";

// Highest rang tried for a name; far more runs than start in one second.
constexpr int kRangMax = 1000;

// New names tried after a failed write, each egg: a second one in case the
// first fails for a reason of its own.
constexpr int kEssaisParOeuf = 2;

bool Chiffres(const string& s, size_t debut, size_t n) {
  if (debut + n > s.size()) return false;
  for (size_t i = debut; i < debut + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

string NomSecours(const DateHeure& d, int rang) {
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d-%02d%02d%02d", d.annee, d.mois,
                d.jour, d.heure, d.minute, d.seconde);
  string nom = string(kPrefixe) + date;
  if (rang > 1) nom += "-" + std::to_string(rang);
  return nom + kSuffixe;
}

bool EstNomSecours(const string& nom) {
  // comptage-secours-AAAAMMJJ-HHMMSS[-k].csv
  const size_t p = sizeof kPrefixe - 1, s = sizeof kSuffixe - 1;
  // The shortest name has 17 + 15 + 4 = 36 characters. Testing the size first keeps the
  // subtraction and the fixed positions below in range.
  if (nom.size() < p + 15 + s || nom.compare(0, p, kPrefixe) != 0 ||
      nom.compare(nom.size() - s, s, kSuffixe) != 0)
    return false;
  if (!Chiffres(nom, p, 8) || nom[p + 8] != '-' || !Chiffres(nom, p + 9, 6))
    return false;
  // What stands between the seconds and ".csv": 0 characters for rang 1, 2 for "-2", 3 for "-10".
  // A lone "-" or a number starting with 0 is turned down.
  const size_t reste = nom.size() - s - (p + 15);
  if (reste == 0) return true;
  return reste >= 2 && nom[p + 15] == '-' && nom[p + 16] != '0' &&
         Chiffres(nom, p + 16, reste - 1);
}

void AnnoncerSecours(std::ostream& out, Disque& disque) {
  std::vector<string> noms = disque.Lister();
  noms.erase(std::remove_if(noms.begin(), noms.end(),
                            [](const string& n) { return !EstNomSecours(n); }),
             noms.end());
  if (noms.empty()) return;
  // Fixed-width fields with the year first make text order follow the start times.
  std::sort(noms.begin(), noms.end());
  for (const string& nom : noms)
    out << "Comptage interrompu garde dans le fichier " << nom << "\n";
  out << "\n";
}

namespace {

// Writes `texte` under the next free name of this run; the file written
// before, if any, becomes an old one.
bool EcrireSousNouveauNom(Disque& disque, Secours& secours,
                          const string& texte) {
  int essais = 0;
  for (int rang = 1; rang <= kRangMax && essais < kEssaisParOeuf; ++rang) {
    const string nom = NomSecours(secours.debut, rang);
    // A name already taken costs no attempt: only real writes count towards kEssaisParOeuf.
    if (disque.Existe(nom)) continue;
    ++essais;
    if (EcrireEntier(disque, nom, texte, SiPresent::NePasEcraser)) {
      if (!secours.nom.empty()) secours.anciens.push_back(secours.nom);
      secours.nom = nom;
      return true;
    }
  }
  return false;
}

// Keeps in the list only the files that could not be deleted and still exist, for the next call to
// try again. A name that is the export itself leaves the list undeleted.
void RetirerAnciens(Disque& disque, Secours& secours, const string& NomExport) {
  std::vector<string> restent;
  for (const string& nom : secours.anciens)
    if (!disque.MemeFichier(nom, NomExport) && !disque.Supprimer(nom) &&
        disque.Existe(nom))
      restent.push_back(nom);
  secours.anciens.swap(restent);
}

}  // namespace

void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables, std::ostream& out) {
  const string texte = TexteExport(tables);
  const bool ecrit =
      (!secours.nom.empty() &&
       EcrireEntier(disque, secours.nom, texte, SiPresent::Remplacer)) ||
      EcrireSousNouveauNom(disque, secours, texte);
  if (ecrit && !secours.anciens.empty()) RetirerAnciens(disque, secours, "");
  // Equal only when the state changes: a failure not yet announced (false, false) or a success
  // after a warning (true, true).
  if (ecrit == secours.en_defaut) {
    out << (ecrit ? "Le fichier de secours est de nouveau a jour.\n"
                  : "Attention : le fichier de secours n'a pas pu etre ecrit "
                    "; en cas d'interruption, les oeufs saisis seraient "
                    "perdus.\n");
    secours.en_defaut = !ecrit;
  }
}

void RetirerSecours(Disque& disque, Secours& secours, const string& NomExport) {
  RetirerAnciens(disque, secours, NomExport);
  if (secours.nom.empty()) return;
  if (!disque.MemeFichier(secours.nom, NomExport))
    disque.Supprimer(secours.nom);
  secours.nom.clear();
}
