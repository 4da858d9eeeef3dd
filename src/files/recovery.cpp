#include "files/recovery.h"

#include <algorithm>
#include <cstdio>
#include <map>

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

namespace {

// An intact recovery file found at start, held by this run while it is
// offered; or a killed run's temporary file holding an intact counting.
struct Copie {
  string nom;
  DateHeure debut;
  int rang;
  bool temporaire;  // no start of its own: never another file's copy
  TablesComptage oeufs;
  Poignee verrou;
};

// True when the eggs of `a` are the first ones of `b`.
bool Debut(const TablesComptage& a, const TablesComptage& b) {
  if (a.NombreOeufs > b.NombreOeufs) return false;
  for (int32_t n = 1; n <= a.NombreOeufs; ++n)
    if (a.StadeOeuf[n] != b.StadeOeuf[n] || a.CellAV[n] != b.CellAV[n] ||
        a.CellAR[n] != b.CellAR[n])
      return false;
  return true;
}

bool MemeDebut(const DateHeure& a, const DateHeure& b) {
  return a.annee == b.annee && a.mois == b.mois && a.jour == b.jour &&
         a.heure == b.heure && a.minute == b.minute && a.seconde == b.seconde;
}

// A companion whose lock is free is what a killed run left: it goes. Those
// of recovery files still there are taken when the files are read, and
// those of temporary names go with the names they cover.
void RetirerCompagnonsSeuls(Disque& disque, const std::vector<string>& noms) {
  const string suffixe = kSuffixeVerrou;
  const string temporaire = kPrefixeTemporaire;
  for (const string& nom : noms) {
    if (nom.size() <= suffixe.size() ||
        nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
      continue;
    const string base = nom.substr(0, nom.size() - suffixe.size());
    if ((EstNomSecours(base) && disque.Existe(base)) ||
        base.compare(0, temporaire.size(), temporaire) == 0)
      continue;
    const Poignee v = disque.Verrouiller(base);
    if (v != Disque::kAucune) disque.Deverrouiller(v, base);
  }
}

void RetirerAnciens(Disque& disque, Secours& secours, const string& NomExport);

// Reads the file `nom` into `oeufs`: true when it holds an intact counting
// of one egg or more.
bool LireComptage(Disque& disque, const string& nom, TablesComptage& oeufs) {
  string octets;
  oeufs = TablesComptage{};
  return disque.Lire(nom, octets, kTailleExportMax) &&
         RelireExport(octets, oeufs) && oeufs.NombreOeufs >= 1;
}

// Reads the recovery file `nom`, whose lock this run holds, into `c`; false
// when it is no intact counting.
bool Relire(Disque& disque, const string& nom, Copie& c) {
  c.nom = nom;
  c.temporaire = !EstNomSecours(nom);
  c.rang = 0;
  return (c.temporaire || LireNomSecours(nom, c.debut, c.rang)) &&
         LireComptage(disque, nom, c.oeufs);
}

// Names every file of `noms` (in name order) and locks and reads those no
// running program holds; returns the intact ones, each held, and says the
// others cannot be taken up.
std::vector<Copie> Annoncer(Disque& disque, std::ostream& out,
                            const std::vector<string>& noms) {
  std::vector<Copie> copies;
  for (const string& nom : noms) {
    if (disque.Verrouille(nom)) {
      out << "Comptage en cours dans une autre fenetre : " << nom << "\n";
      continue;
    }
    out << "Comptage interrompu garde dans le fichier " << nom << "\n";
    Copie c{};
    c.verrou = disque.Verrouiller(nom);
    if (c.verrou == Disque::kAucune) {
      // Taken by a run started since, or a companion that is no file.
      if (!disque.Verrouille(nom)) out << MessageNonRepris(nom);
      continue;
    }
    if (!Relire(disque, nom, c)) {
      disque.Deverrouiller(c.verrou, nom);
      out << MessageNonRepris(nom);
      continue;
    }
    copies.push_back(c);
  }
  return copies;
}

// The countings `copies` hold, newest first (a temporary file, which has no
// start, last), each as the indexes of its copies, the one with the most
// eggs first: one counting's copies share its start, and one's eggs begin
// the other's.
std::vector<std::vector<size_t>> Comptages(std::vector<Copie>& copies) {
  std::sort(copies.begin(), copies.end(), [](const Copie& a, const Copie& b) {
    return a.oeufs.NombreOeufs != b.oeufs.NombreOeufs
               ? a.oeufs.NombreOeufs > b.oeufs.NombreOeufs
               : a.rang > b.rang;
  });
  std::vector<std::vector<size_t>> comptages;
  for (size_t i = 0; i < copies.size(); ++i) {
    auto meme = std::find_if(
        comptages.begin(), comptages.end(), [&](const std::vector<size_t>& k) {
          const Copie& tete = copies[k[0]];
          return !tete.temporaire && !copies[i].temporaire &&
                 MemeDebut(tete.debut, copies[i].debut) &&
                 Debut(copies[i].oeufs, tete.oeufs);
        });
    if (meme == comptages.end())
      comptages.push_back({i});
    else
      meme->push_back(i);
  }
  std::sort(comptages.begin(), comptages.end(),
            [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
              const Copie& ca = copies[a[0]];
              const Copie& cb = copies[b[0]];
              if (ca.temporaire != cb.temporaire) return cb.temporaire;
              return ca.temporaire ? ca.nom < cb.nom
                                   : PlusRecent(ca.nom, cb.nom);
            });
  return comptages;
}

// Asks whether to take up the counting of `tete`, until the answer: 'o' or
// 'n' (its line dropped), or the first character of a number or -1 (the
// end of the input), nothing consumed; any other line asks again.
int DemanderReprise(Lecteur& in, std::ostream& out, const Copie& tete) {
  const int32_t n = tete.oeufs.NombreOeufs;
  const string question = "Reprendre le comptage de " + tete.nom + " (" +
                          std::to_string(n) + Oeufs(n) +
                          ")\n(n pour non, o pour oui) ?  ";
  out << "\n" << question;
  out.flush();
  int c;
  for (;;) {
    c = ProchainCaractere(in);
    const bool nombre = c == '+' || c == '-' || (c >= '0' && c <= '9');
    if (c == -1 || nombre) break;
    SauterLigne(in);
    if (c == 'o' || c == 'O') return 'o';
    if (c == 'n' || c == 'N') return 'n';
    out << "Repondre o pour oui ou n pour non.\n" << question;
  }
  return c;
}

// Takes up the counting whose copies are `k` (its newest first), which
// this run holds: its eggs into `tables`, its file and start into
// `secours`; its other copies go once they can.
void Prendre(Disque& disque, std::ostream& out,
             const std::vector<Copie>& copies, const std::vector<size_t>& k,
             TablesComptage& tables, Secours& secours) {
  const Copie& tete = copies[k[0]];
  const int32_t n = tete.oeufs.NombreOeufs;
  out << MessageReprise(tete.nom, n);
  tables = tete.oeufs;
  secours.verrous[tete.nom] = tete.verrou;
  if (tete.temporaire) {
    // Into a recovery file of this run at once; the temporary file goes
    // once that is written.
    secours.anciens.push_back(tete.nom);
    EcrireSecours(disque, secours, tables, out);
    if (secours.nom.empty()) {  // none could be: it stays the one
      secours.anciens.pop_back();
      secours.nom = tete.nom;
      secours.oeufs = n;
    }
  } else {
    secours.debut = tete.debut;
    secours.nom = tete.nom;
    secours.oeufs = n;
  }
  for (size_t i = 1; i < k.size(); ++i) {
    secours.anciens.push_back(copies[k[i]].nom);
    secours.verrous[copies[k[i]].nom] = copies[k[i]].verrou;
  }
  RetirerAnciens(disque, secours, "");
}

}  // namespace

string MessageReprise(const string& nom, int32_t n) {
  return "Reprise du comptage de " + nom + " : " + std::to_string(n) +
         (n <= 1 ? " oeuf deja saisi.\n" : " oeufs deja saisis.\n");
}

string MessageNonRepris(const string& nom) {
  return "Le fichier " + nom +
         " ne peut pas etre repris : il ne contient pas un comptage "
         "intact.\n";
}

void ReprendreSecours(Lecteur& in, std::ostream& out, Disque& disque,
                      TablesComptage& tables, Secours& secours, bool proposer) {
  std::vector<string> noms = disque.Lister();
  RetirerCompagnonsSeuls(disque, noms);
  // A killed run's temporary file that holds an intact counting is kept
  // (on FAT a power cut during a rename can leave the counting there
  // alone), to be offered.
  const std::vector<string> restes =
      RetirerTemporairesLaisses(disque, noms, [&disque](const string& nom) {
        TablesComptage lu;
        return LireComptage(disque, nom, lu);
      });
  noms.erase(std::remove_if(noms.begin(), noms.end(),
                            [](const string& n) { return !EstNomSecours(n); }),
             noms.end());
  noms.insert(noms.end(), restes.begin(), restes.end());
  if (noms.empty()) return;
  std::sort(noms.begin(), noms.end());
  // Each file is locked before it is read, and stays locked while it may
  // be offered: a run starting now sees it going on here.
  std::vector<Copie> copies = Annoncer(disque, out, noms);
  if (copies.empty() || !proposer) {
    for (const Copie& c : copies) disque.Deverrouiller(c.verrou, c.nom);
    out << "\n";
    return;
  }
  const std::vector<std::vector<size_t>> comptages = Comptages(copies);
  const auto lacher = [&](const std::vector<size_t>& k) {
    for (size_t i : k) disque.Deverrouiller(copies[i].verrou, copies[i].nom);
  };
  for (size_t q = 0; q < comptages.size(); ++q) {
    const Copie& tete = copies[comptages[q][0]];
    const int c = DemanderReprise(in, out, tete);
    out << "\n";
    if (c == 'n') {
      out << "Le fichier de secours " << tete.nom << " est garde.\n";
      lacher(comptages[q]);
      continue;
    }
    if (c == 'o') Prendre(disque, out, copies, comptages[q], tables, secours);
    // Taken up, or a new counting (a number typed, or the input ended):
    // the countings left are not offered.
    for (size_t r = q + (c == 'o' ? 1 : 0); r < comptages.size(); ++r)
      lacher(comptages[r]);
    return;
  }
}

namespace {

// The highest rank of this run's start that bears a name in the folder.
int RangLePlusHaut(Disque& disque, const DateHeure& debut) {
  int haut = 0;
  for (const string& nom : disque.Lister()) {
    DateHeure d;
    int rang;
    if (LireNomSecours(nom, d, rang) && MemeDebut(d, debut))
      haut = std::max(haut, rang);
  }
  return haut;
}

// Writes `texte` under a new name of this run, above every rank of its
// start in the folder (a lower one would be taken for an older copy); the
// file written before, if any, becomes an old one. A name the write
// reached but whose folder could not be flushed is this run's all the
// same, and false is returned.
bool EcrireSousNouveauNom(Disque& disque, Secours& secours,
                          const TablesComptage& tables, const string& texte) {
  int essais = 0;
  for (int rang = RangLePlusHaut(disque, secours.debut) + 1;
       rang <= kRangMax && essais < kEssaisParOeuf; ++rang) {
    const string nom = NomSecours(secours.debut, rang);
    if (disque.Existe(nom)) continue;
    ++essais;
    // The lock first: a run that sees the file sees it held.
    const Poignee verrou = disque.Verrouiller(nom);
    if (verrou == Disque::kAucune) continue;
    const bool ecrit =
        EcrireEntier(disque, nom, texte, SiPresent::NePasEcraser);
    // Nobody else writes a name whose lock this run holds.
    if (ecrit || disque.Existe(nom)) {
      if (!secours.nom.empty()) secours.anciens.push_back(secours.nom);
      secours.nom = nom;
      secours.oeufs = tables.NombreOeufs;
      secours.verrous[nom] = verrou;
      return ecrit;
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
      EcrireSousNouveauNom(disque, secours, tables, texte);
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
