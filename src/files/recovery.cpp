#include "files/recovery.h"

#include <algorithm>
#include <cstdio>

#include "sheet/csv.h"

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

bool LireNomSecours(const string& nom, DateHeure& d, int& rang) {
  if (!EstNomSecours(nom)) return false;
  const char* p = nom.c_str() + sizeof kPrefixe - 1;
  const auto nombre = [&p](int chiffres) {
    int v = 0;
    for (int i = 0; i < chiffres; ++i) v = v * 10 + (*p++ - '0');
    return v;
  };
  d.annee = nombre(4);
  d.mois = nombre(2);
  d.jour = nombre(2);
  ++p;
  d.heure = nombre(2);
  d.minute = nombre(2);
  d.seconde = nombre(2);
  rang = 1;
  if (*p == '-') {
    ++p;
    long r = 0;
    while (*p >= '0' && *p <= '9' && r <= kRangMax) r = r * 10 + (*p++ - '0');
    if (r > kRangMax) return false;
    rang = static_cast<int>(r);
  }
  return d.annee >= 1 && d.mois >= 1 && d.mois <= 12 && d.jour >= 1 &&
         d.jour <= 31 && d.heure <= 23 && d.minute <= 59 && d.seconde <= 60;
}

namespace {

// True when `a` names a later counting than `b`: a later start, then a
// higher rank ("-10" after "-9"; none counts as 1).
bool PlusRecent(const string& a, const string& b) {
  const size_t p = sizeof kPrefixe - 1;
  const int date = a.compare(p, 15, b, p, 15);
  if (date != 0) return date > 0;
  const auto rang = [](const string& nom) {
    const size_t fin = nom.size() - (sizeof kSuffixe - 1);
    return fin == p + 15 ? string("1") : nom.substr(p + 16, fin - (p + 16));
  };
  const string ra = rang(a), rb = rang(b);
  return ra.size() != rb.size() ? ra.size() > rb.size() : ra > rb;
}

const char* Oeufs(int32_t n) { return n == 1 ? " oeuf" : " oeufs"; }

}  // namespace

void ReprendreSecours(Lecteur& in, std::ostream& out, Disque& disque,
                      TablesComptage& tables, Secours& secours) {
  std::vector<string> noms = disque.Lister();
  noms.erase(std::remove_if(noms.begin(), noms.end(),
                            [](const string& n) { return !EstNomSecours(n); }),
             noms.end());
  if (noms.empty()) return;
  std::sort(noms.begin(), noms.end());
  string dernier;  // the newest interrupted counting
  for (const string& nom : noms) {
    if (disque.Verrouille(nom)) {
      out << "Comptage en cours dans une autre fenetre : " << nom << "\n";
      continue;
    }
    out << "Comptage interrompu garde dans le fichier " << nom << "\n";
    if (dernier.empty() || PlusRecent(nom, dernier)) dernier = nom;
  }
  // Taken before the file is read: a run starting now does not offer it.
  const Poignee verrou =
      dernier.empty() ? Disque::kAucune : disque.Verrouiller(dernier);
  if (verrou == Disque::kAucune) {  // none, taken since, or no lock here
    out << "\n";
    return;
  }
  TablesComptage lu{};
  DateHeure debut{};
  int rang;
  string octets;
  if (!LireNomSecours(dernier, debut, rang) ||
      !disque.Lire(dernier, octets, kTailleExportMax) ||
      !RelireExport(octets, lu) || lu.NombreOeufs < 1) {
    disque.Deverrouiller(verrou, dernier);
    out << "Le fichier " << dernier
        << " ne peut pas etre repris : il ne contient pas un comptage "
           "intact.\n\n";
    return;
  }
  const int32_t n = lu.NombreOeufs;
  out << "\nReprendre ce comptage (" << n << Oeufs(n)
      << ") (n pour non, o pour oui) ?  ";
  out.flush();
  const int c = ProchainCaractere(in);
  out << "\n";
  if (c == 'o' || c == 'O') {
    SauterLigne(in);
    out << "Reprise du comptage : " << n << Oeufs(n)
        << (n == 1 ? " deja saisi.\n" : " deja saisis.\n");
    tables = lu;
    secours.debut = debut;
    secours.nom = dernier;
    secours.oeufs = n;
    secours.verrous[dernier] = verrou;
    return;
  }
  // Anything but n or N is the counting's, which reads it next.
  if (c == 'n' || c == 'N') SauterLigne(in);
  disque.Deverrouiller(verrou, dernier);
}

namespace {

// Writes `texte` under the next free name of this run; the file written
// before, if any, becomes an old one.
bool EcrireSousNouveauNom(Disque& disque, Secours& secours,
                          const string& texte) {
  int essais = 0;
  for (int rang = 1; rang <= kRangMax && essais < kEssaisParOeuf; ++rang) {
    const string nom = NomSecours(secours.debut, rang);
    if (disque.Existe(nom)) continue;
    ++essais;
    // The lock first: a run that sees the file sees it held.
    const Poignee verrou = disque.Verrouiller(nom);
    if (verrou == Disque::kAucune) continue;
    if (EcrireEntier(disque, nom, texte, SiPresent::NePasEcraser)) {
      if (!secours.nom.empty()) secours.anciens.push_back(secours.nom);
      secours.nom = nom;
      secours.verrous[nom] = verrou;
      return true;
    }
    disque.Deverrouiller(verrou, nom);
  }
  return false;
}

// Lets go of the lock of `nom`, if this run holds it.
void Lacher(Disque& disque, Secours& secours, const string& nom) {
  const auto v = secours.verrous.find(nom);
  if (v == secours.verrous.end()) return;
  disque.Deverrouiller(v->second, nom);
  secours.verrous.erase(v);
}

void RetirerAnciens(Disque& disque, Secours& secours, const string& NomExport) {
  std::vector<string> restent;
  for (const string& nom : secours.anciens) {
    if (!disque.MemeFichier(nom, NomExport) && !disque.Supprimer(nom) &&
        disque.Existe(nom))
      restent.push_back(nom);
    else
      Lacher(disque, secours, nom);
  }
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
  if (ecrit) secours.oeufs = tables.NombreOeufs;
  if (ecrit && !secours.anciens.empty()) RetirerAnciens(disque, secours, "");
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
  Lacher(disque, secours, secours.nom);
  secours.nom.clear();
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
  const string chemin = disque.CheminAbsolu(secours.nom);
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
