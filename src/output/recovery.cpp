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
  if (nom.size() < p + 15 + s || nom.compare(0, p, kPrefixe) != 0 ||
      nom.compare(nom.size() - s, s, kSuffixe) != 0)
    return false;
  if (!Chiffres(nom, p, 8) || nom[p + 8] != '-' || !Chiffres(nom, p + 9, 6))
    return false;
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
  std::sort(noms.begin(), noms.end());
  for (const string& nom : noms)
    out << "Comptage interrompu garde dans le fichier " << nom << "\n";
  out << "\n";
}

void EcrireSecours(Disque& disque, Secours& secours,
                   const TablesComptage& tables) {
  const string texte = TexteExport(tables);
  if (!secours.nom.empty()) {
    EcrireEntier(disque, secours.nom, texte, SiPresent::Remplacer);
    return;
  }
  // The first write: a name that no file bears, never one of another run.
  for (int rang = 1; rang <= kRangMax; ++rang) {
    const string nom = NomSecours(secours.debut, rang);
    if (disque.Nature(nom) != NatureNom::Absent) continue;
    if (EcrireEntier(disque, nom, texte, SiPresent::NePasEcraser))
      secours.nom = nom;
    return;
  }
}

void RetirerSecours(Disque& disque, Secours& secours, const string& NomExport) {
  if (secours.nom.empty()) return;
  if (!disque.MemeFichier(secours.nom, NomExport))
    disque.Supprimer(secours.nom);
  secours.nom.clear();
}
