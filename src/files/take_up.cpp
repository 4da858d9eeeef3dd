#include "files/take_up.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "sheet/csv.h"
#include "system/names.h"

using std::string;

namespace {

const char* Oeufs(int32_t n) { return n == 1 ? " oeuf" : " oeufs"; }

// Most bytes of a companion that names a saved file: a path, one line.
constexpr size_t kOrigineMax = 4096;

// An intact recovery file found at start, held by this run while it is
// offered; or a killed run's temporary file holding an intact counting.
struct Copie {
  string nom;
  DateHeure debut;
  // Its counting's process number; 0 when its name tells none (the older
  // form, a temporary file of no counting): it is then a counting alone.
  unsigned long processus;
  int rang;
  bool temporaire;
  TablesComptage oeufs;
  Poignee verrou;
  string origine;  // the saved file it goes on with, "" for none
  Poignee verrou_origine = Disque::kAucune;  // that file's, once taken
  // What its workbook's row 2 says, when its ".origine" tells it.
  bool commencement_lu = false;
  Commencement commencement{};
};

// True when both are copies of one counting: its identity in both names.
bool MemeComptage(const Copie& a, const Copie& b) {
  return a.processus != 0 && a.processus == b.processus &&
         MemeDebut(a.debut, b.debut);
}

// True when `a` is of a later counting than `b`: a later start, then a
// higher process number, then a higher rank; a temporary file of no
// counting comes after every other, by name.
bool PlusRecent(const Copie& a, const Copie& b) {
  const bool ia = a.rang > 0, ib = b.rang > 0;
  if (ia != ib) return ia;
  if (!ia) return a.nom < b.nom;
  const auto cle = [](const Copie& c) {
    const DateHeure& d = c.debut;
    return std::make_tuple(d.annee, d.mois, d.jour, d.heure, d.minute,
                           d.seconde, c.processus, c.rang);
  };
  return cle(a) > cle(b);
}

// True when the eggs of `a` are the first ones of `b`.
bool CommencePar(const TablesComptage& a, const TablesComptage& b) {
  if (a.NombreOeufs > b.NombreOeufs) return false;
  for (int32_t n = 1; n <= a.NombreOeufs; ++n)
    if (a.StadeOeuf[n] != b.StadeOeuf[n] || a.CellAV[n] != b.CellAV[n] ||
        a.CellAR[n] != b.CellAR[n])
      return false;
  return true;
}

// Companions whose lock is free are what a killed run left, and only the
// companions of names the program makes: a recovery file's lock, once its
// file is gone, a ".origine" whose recovery file is gone, and on Windows a
// saved file's lock (NomVerrouFichier's form). Another file ending in the
// lock's suffix ("notes.verrou", "lot A.csv.verrou") is not the program's,
// and stays. The companions of recovery files still there are taken when
// the files are read, and those of temporary names go with the names they
// cover (RetirerTemporairesLaisses).
void RetirerCompagnonsSeuls(Disque& disque, const std::vector<string>& noms) {
  const string suffixe = kSuffixeVerrou;
  for (const string& nom : noms) {
    if (EstNomOrigine(nom)) {
      const string base = SecoursDeOrigine(nom);
      if (disque.Existe(base)) continue;
      // The lock first: a run writes the companion before its file.
      const Poignee v = disque.Verrouiller(base);
      if (v == Disque::kAucune) continue;
      if (!disque.Existe(base)) disque.Supprimer(nom);
      disque.Deverrouiller(v, base);
      continue;
    }
    if (nom.size() <= suffixe.size() ||
        nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
      continue;
    const string base = nom.substr(0, nom.size() - suffixe.size());
    uint32_t serie;
    uint64_t index;
    const bool du_programme = (EstNomSecours(base) && !disque.Existe(base)) ||
                              LireNomVerrouFichier(nom, serie, index);
    if (!du_programme) continue;
    // Taken, it is nobody's: let go, it is removed.
    const Poignee v = disque.Verrouiller(base);
    if (v != Disque::kAucune) disque.Deverrouiller(v, base);
  }
}

// Reads the file `nom` into `oeufs`: true when it holds an intact counting
// of one egg or more.
bool LireComptage(Disque& disque, const string& nom, TablesComptage& oeufs) {
  string octets;
  oeufs = TablesComptage{};
  return disque.Lire(nom, octets, kTailleExportMax) &&
         RelireExport(octets, oeufs) && oeufs.NombreOeufs >= 1;
}

// The saved file the counting of the recovery file `nom` goes on with, as
// its ".origine" names it; "" for none (none there, or none read whole).
// Its second line, when there is one, is the counting's row 2 (see
// LigneCommencement), read into `c`.
string LireOrigine(Disque& disque, const string& nom, Copie& c) {
  string octets;
  if (!disque.Existe(NomOrigine(nom)) ||
      !disque.Lire(NomOrigine(nom), octets, kOrigineMax) || octets.empty() ||
      octets.back() != '\n')
    return string();
  octets.pop_back();
  const size_t fin = octets.find('\n');
  string chemin = octets.substr(0, fin);
  if (!chemin.empty() && chemin.back() == '\r') chemin.pop_back();
  if (fin != string::npos) {
    const string ligne = octets.substr(fin + 1);
    Commencement& m = c.commencement;
    char genre[8] = {};
    int lus = 0;
    c.commencement_lu =
        std::sscanf(ligne.c_str(), "%7s %4d%2d%2d-%2d%2d%2d%n", genre,
                    &m.quand.annee, &m.quand.mois, &m.quand.jour,
                    &m.quand.heure, &m.quand.minute, &m.quand.seconde,
                    &lus) == 7 &&
        static_cast<size_t>(lus) == ligne.size() &&
        (std::strcmp(genre, "debut") == 0 || std::strcmp(genre, "repris") == 0);
    m.repris = std::strcmp(genre, "repris") == 0;
  }
  return chemin.find('\n') == string::npos ? disque.TexteEnNom(chemin)
                                           : string();
}

// Reads the recovery file `nom`, whose lock this run holds, into `c`; false
// when it is no intact counting. A temporary file tells its counting by
// its mark.
bool Relire(Disque& disque, const string& nom, Copie& c) {
  c.nom = nom;
  c.temporaire = !EstNomSecours(nom);
  c.rang = 0;
  c.processus = 0;
  const string marque = MarqueDuTemporaire(nom);
  if (c.temporaire && !marque.empty()) {
    if (LireIdentite(marque, c.debut, c.processus))
      c.rang = 1;  // a copy of its counting, offered in its place
    else
      c.processus = 0;
  }
  if (!(c.temporaire || LireNomSecours(nom, c.debut, c.processus, c.rang)) ||
      !LireComptage(disque, nom, c.oeufs))
    return false;
  c.origine = c.temporaire ? string() : LireOrigine(disque, nom, c);
  return true;
}

// True when the copy `c` goes on with the saved file the run goes on with:
// its companion names it, and the file's eggs are its first ones.
bool Continue(Disque& disque, const Copie& c, const string& fichier,
              const string& chemin, const TablesComptage& oeufs) {
  return !c.origine.empty() &&
         (c.origine == chemin || disque.MemeFichier(c.origine, fichier)) &&
         CommencePar(oeufs, c.oeufs);
}

// Names every file of `noms` (in name order) and locks and reads those no
// running program holds; returns the intact ones, each held, and says the
// others cannot be taken up. One that goes on with a saved file that a
// running program holds goes on there: said so, and not returned. With
// `fichier` (a run going on with that file), the saved file's lock is not
// asked: this run holds it.
std::vector<Copie> Annoncer(Disque& disque, std::ostream& out,
                            const std::vector<string>& noms,
                            const string* fichier) {
  std::vector<Copie> copies;
  const string ailleurs = "Comptage en cours dans une autre fenetre : ";
  const string interrompu = "Comptage interrompu garde dans le fichier ";
  for (const string& nom : noms) {
    if (disque.Verrouille(nom)) {
      out << ailleurs << nom << "\n";
      continue;
    }
    Copie c{};
    c.verrou = disque.Verrouiller(nom);
    if (c.verrou == Disque::kAucune) {
      // Taken by a run started since, or a companion that is no file.
      const bool tenu = disque.Verrouille(nom);
      out << (tenu ? ailleurs : interrompu) << nom << "\n";
      if (!tenu) out << MessageNonRepris(nom);
      continue;
    }
    const bool intact = Relire(disque, nom, c);
    // The saved file's lock, once for all the copies that name it.
    const bool deja_tenu =
        std::any_of(copies.begin(), copies.end(), [&c](const Copie& autre) {
          return autre.origine == c.origine &&
                 autre.verrou_origine != Disque::kAucune;
        });
    if (intact && !c.origine.empty() && fichier == nullptr && !deja_tenu) {
      bool tenu = false;
      c.verrou_origine = disque.VerrouillerFichier(c.origine, tenu);
      if (tenu) {
        disque.Deverrouiller(c.verrou, nom);
        out << ailleurs << nom << "\n";
        continue;
      }
    }
    out << interrompu << nom << "\n";
    if (!intact) {
      disque.Deverrouiller(c.verrou, nom);
      out << MessageNonRepris(nom);
      continue;
    }
    copies.push_back(c);
  }
  return copies;
}

// Lets go of what this run holds of the copy `c`.
void LacherCopie(Disque& disque, Copie& c) {
  disque.Deverrouiller(c.verrou, c.nom);
  if (c.verrou_origine != Disque::kAucune)
    disque.DeverrouillerFichier(c.verrou_origine);
  c.verrou_origine = Disque::kAucune;
}

// The countings `copies` hold, newest first (a temporary file of no
// counting last), each as the indexes of its copies, the one with the most
// eggs first: one counting's copies are the files of its identity.
std::vector<std::vector<size_t>> Comptages(std::vector<Copie>& copies) {
  std::sort(copies.begin(), copies.end(), [](const Copie& a, const Copie& b) {
    return a.oeufs.NombreOeufs != b.oeufs.NombreOeufs
               ? a.oeufs.NombreOeufs > b.oeufs.NombreOeufs
               : PlusRecent(a, b);
  });
  std::vector<std::vector<size_t>> comptages;
  for (size_t i = 0; i < copies.size(); ++i) {
    auto meme = std::find_if(comptages.begin(), comptages.end(),
                             [&](const std::vector<size_t>& k) {
                               return MemeComptage(copies[k[0]], copies[i]);
                             });
    if (meme == comptages.end())
      comptages.push_back({i});
    else
      meme->push_back(i);
  }
  std::sort(comptages.begin(), comptages.end(),
            [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
              return PlusRecent(copies[a[0]], copies[b[0]]);
            });
  return comptages;
}

// Asks whether to take up the counting of `tete`, named `nom`, until the
// answer: 'o' or 'n' (its line dropped), or the first character of a
// number or -1 (the end of the input), nothing consumed; any other line
// asks again.
int DemanderReprise(Lecteur& in, std::ostream& out, const Copie& tete,
                    const string& nom) {
  const int32_t n = tete.oeufs.NombreOeufs;
  const string question = "Reprendre le comptage de " + nom + " (" +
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
// this run holds: its eggs into `tables`, its file, identity and saved
// file into `secours`; its other copies go once they can.
void Prendre(Disque& disque, std::ostream& out, std::vector<Copie>& copies,
             const std::vector<size_t>& k, TablesComptage& tables,
             Secours& secours) {
  Copie& tete = copies[k[0]];
  const int32_t n = tete.oeufs.NombreOeufs;
  out << MessageReprise(tete.nom, n);
  tables = tete.oeufs;
  secours.verrous[tete.nom] = tete.verrou;
  // Its identity, kept; a file of the older form gets this run's number.
  if (tete.processus != 0) {
    secours.debut = tete.debut;
    secours.processus = tete.processus;
  } else if (!tete.temporaire) {
    secours.debut = tete.debut;
  }
  secours.identite = Identite(secours.debut, secours.processus);
  secours.commencement = {secours.debut, false};
  // The saved file it goes on with, and that file's lock, whichever copy
  // took it (one held twice, under two spellings of its path, once).
  for (size_t i : k) {
    Copie& c = copies[i];
    if (!c.origine.empty()) secours.origine = c.origine;
    if (c.commencement_lu) secours.commencement = c.commencement;
    if (c.verrou_origine == Disque::kAucune) continue;
    if (secours.verrou_origine == Disque::kAucune)
      secours.verrou_origine = c.verrou_origine;
    else
      disque.DeverrouillerFichier(c.verrou_origine);
    c.verrou_origine = Disque::kAucune;
  }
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

bool ReprendreSecours(Lecteur& in, std::ostream& out, Disque& disque,
                      TablesComptage& tables, Secours& secours,
                      const ComptageContinue* ouvert) {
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
  if (noms.empty()) return false;
  std::sort(noms.begin(), noms.end());
  // Each file is locked before it is read, and stays locked while it may
  // be offered: a run starting now sees it going on here.
  std::vector<Copie> copies =
      Annoncer(disque, out, noms, ouvert ? &ouvert->fichier : nullptr);
  std::vector<std::vector<size_t>> comptages = Comptages(copies);
  // Going on with a saved file, only the countings that go on with it are
  // offered; the others are named above.
  const auto offert = [&](const std::vector<size_t>& k) {
    if (ouvert == nullptr) return true;
    for (size_t i : k)
      if (Continue(disque, copies[i], ouvert->fichier, ouvert->chemin,
                   ouvert->oeufs))
        return true;
    return false;
  };
  const auto lacher = [&](const std::vector<size_t>& k) {
    for (size_t i : k) LacherCopie(disque, copies[i]);
  };
  for (const auto& k : comptages)
    if (!offert(k)) lacher(k);
  comptages.erase(
      std::remove_if(comptages.begin(), comptages.end(),
                     [&](const std::vector<size_t>& k) { return !offert(k); }),
      comptages.end());
  if (comptages.empty()) {
    out << "\n";
    return false;
  }
  for (size_t q = 0; q < comptages.size(); ++q) {
    const Copie& tete = copies[comptages[q][0]];
    string origine;
    for (size_t i : comptages[q])
      if (!copies[i].origine.empty()) origine = copies[i].origine;
    const int c =
        DemanderReprise(in, out, tete, origine.empty() ? tete.nom : origine);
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
    // Another counting that names the same saved file held its lock for
    // both while they were offered: taken now, once that one let it go.
    if (c == 'o' && ouvert == nullptr && !secours.origine.empty() &&
        secours.verrou_origine == Disque::kAucune) {
      bool tenu = false;
      secours.verrou_origine = disque.VerrouillerFichier(secours.origine, tenu);
    }
    return c == 'o';
  }
  return false;
}
