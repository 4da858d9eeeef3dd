#include "files/take_up.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "entry/dialogue.h"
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
  string origine;  // the saved file its ".origine" names, "" for none
  // Which of the saved files opened it is (see Annoncer); -1 for none, and
  // for one that holds no counting now.
  int suivi = -1;
  // What its workbook's row 2 says, when its ".origine" tells it.
  bool commencement_lu = false;
  Commencement commencement{};
};

// True when both are copies of one counting: its identity in both names.
bool MemeComptage(const Copie& a, const Copie& b) {
  return a.processus != 0 && a.processus == b.processus &&
         MemeDebut(a.debut, b.debut);
}

// True when `a` is of a later counting than `b`, or the later write of one
// counting: a later start, then a higher process number, then a higher
// rank, then a temporary file over the file of its rank (see recovery.h),
// then more eggs; a temporary file of no counting comes after every other,
// by name.
bool PlusRecent(const Copie& a, const Copie& b) {
  const bool ia = a.rang > 0, ib = b.rang > 0;
  if (ia != ib) return ia;
  if (!ia) return a.nom < b.nom;
  const auto cle = [](const Copie& c) {
    const DateHeure& d = c.debut;
    return std::make_tuple(d.annee, d.mois, d.jour, d.heure, d.minute,
                           d.seconde, c.processus, c.rang, c.temporaire,
                           c.oeufs.NombreOeufs);
  };
  return cle(a) > cle(b);
}

// Companions whose lock is free are what a killed run left, and only the
// companions of names the program makes: a recovery file's lock, once its
// file is gone, a ".origine" whose recovery file is gone (unless a
// temporary file kept, of `restes`, was to bear that name: a crash after
// the companion, before the first write's rename), and on Windows a saved
// file's lock (NomVerrouFichier's form). Another file ending in the lock's
// suffix ("notes.verrou", "lot A.csv.verrou") is not the program's, and
// stays. The companions of recovery files still there are taken when the
// files are read, and those of temporary names go with the names they
// cover (RetirerTemporairesLaisses).
void RetirerCompagnonsSeuls(Disque& disque, const std::vector<string>& noms,
                            const std::vector<string>& restes) {
  const string suffixe = kSuffixeVerrou;
  std::vector<string> vises;
  for (const string& nom : restes)
    if (!SecoursVise(nom).empty()) vises.push_back(SecoursVise(nom));
  for (const string& nom : noms) {
    if (EstNomOrigine(nom)) {
      const string base = SecoursDeOrigine(nom);
      if (disque.Existe(base) ||
          std::find(vises.begin(), vises.end(), base) != vises.end())
        continue;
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
  string octets, chemin;
  if (!disque.Existe(NomOrigine(nom)) ||
      !disque.Lire(NomOrigine(nom), octets, kOrigineMax) ||
      !LireTexteOrigine(octets, chemin, c.commencement, c.commencement_lu))
    return string();
  return disque.TexteEnNom(chemin);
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
  // A copy of its counting, of the rank its mark tells.
  if (c.temporaire && !marque.empty() &&
      !LireIdentite(marque, c.debut, c.processus, &c.rang)) {
    c.processus = 0;
    c.rang = 0;
  }
  if (!(c.temporaire || LireNomSecours(nom, c.debut, c.processus, c.rang)) ||
      !LireComptage(disque, nom, c.oeufs))
    return false;
  // A temporary file's counting goes on with what the companion of the
  // name it was to bear says.
  if (!c.temporaire)
    c.origine = LireOrigine(disque, nom, c);
  else if (c.processus != 0)
    c.origine = LireOrigine(disque, SecoursVise(nom), c);
  return true;
}

// True when the copy `c` names in its companion the saved file `suivi`.
bool Nomme(Disque& disque, const Copie& c, const FichierSuivi& suivi) {
  return !c.origine.empty() && (c.origine == suivi.chemin ||
                                disque.MemeFichier(c.origine, suivi.fichier));
}

// Names every file of `noms` (in name order) and locks and reads those no
// running program holds; returns the intact ones, each held, and says the
// others cannot be taken up. Without `ouvert`, the saved file each intact
// copy's companion names is opened as it is now, once for all the copies
// that name it, into `suivis` (its lock and its neighbour's taken): one that
// a running program holds goes on there, said so, and its copies are not
// returned. With `ouvert` (a run going on with that file, whose lock it
// holds), no saved file is opened.
std::vector<Copie> Annoncer(Disque& disque, std::ostream& out,
                            const std::vector<string>& noms,
                            const FichierSuivi* ouvert,
                            std::vector<FichierSuivi>& suivis) {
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
    if (intact && !c.origine.empty() && ouvert == nullptr) {
      for (size_t j = 0; j < suivis.size() && c.suivi < 0; ++j)
        if (Nomme(disque, c, suivis[j])) c.suivi = static_cast<int>(j);
      if (c.suivi < 0) {
        FichierSuivi f;
        Lu lu;
        Refus refus = OuvrirSuivi(disque, c.origine, c.debut, f, lu);
        // A counting gone on with from its workbook alone names the .csv
        // it is saved to, which is not there yet.
        if (refus == Refus::Absent &&
            disque.Nature(NomClasseur(c.origine)) != NatureNom::Absent)
          refus = OuvrirSuivi(disque, NomClasseur(c.origine), c.debut, f, lu);
        if (refus == Refus::Ouvert) {
          disque.Deverrouiller(c.verrou, nom);
          out << ailleurs << nom << "\n";
          continue;
        }
        if (refus == Refus::Aucun) {
          suivis.push_back(std::move(f));
          c.suivi = static_cast<int>(suivis.size() - 1);
        }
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
}

// What the counting whose copies are `k` (its newest first) continues: the
// saved file one of its companions names (`origine`, "" for none), when it
// still begins the counting; `change`, the file that no longer does, when
// it does not (the counting is then one of its own).
struct Suite {
  string origine;
  int suivi = -1;  // in the `suivis` of Annoncer; -1 with `ouvert`
  string change;
};

Suite SuiteDe(Disque& disque, const std::vector<Copie>& copies,
              const std::vector<size_t>& k, const FichierSuivi* ouvert,
              const std::vector<FichierSuivi>& suivis) {
  Suite s;
  for (size_t i : k)
    if (!copies[i].origine.empty()) {
      s.origine = copies[i].origine;
      s.suivi = copies[i].suivi;
    }
  if (s.origine.empty()) return s;
  const TablesComptage& oeufs = copies[k[0]].oeufs;
  const FichierSuivi* f = ouvert;
  if (f == nullptr && s.suivi >= 0) f = &suivis[static_cast<size_t>(s.suivi)];
  if (f == nullptr) {
    // The file it names holds no counting now (gone, changed to another
    // content).
    s.change = s.origine;
  } else if (ouvert != nullptr && !Nomme(disque, copies[k[0]], *ouvert) &&
             std::none_of(k.begin(), k.end(), [&](size_t i) {
               return Nomme(disque, copies[i], *ouvert);
             })) {
    s.change = s.origine;  // another file: not this run's to offer
  } else if (!Continue(disque, *f, oeufs, s.change)) {
  } else {
    return s;
  }
  s.origine.clear();
  s.suivi = -1;
  return s;
}

// The countings `copies` hold, newest first (a temporary file of no
// counting last), each as the indexes of its copies, its newest write
// first, whatever eggs the others hold (an egg undone since is not brought
// back): one counting's copies are the files of its identity.
std::vector<std::vector<size_t>> Comptages(std::vector<Copie>& copies) {
  std::sort(copies.begin(), copies.end(), PlusRecent);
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

// Where the counting whose copies are `k` (its newest first) stood, a line:
// when it began (its companion's row 2 when it goes on with its file,
// `suite`, else its identity's start; "Repris le" for one taken up again
// from a .csv), and its last egg. A file that tells no start gives the
// last egg alone.
string OuEnEtait(const std::vector<Copie>& copies, const std::vector<size_t>& k,
                 const Suite& suite) {
  const Copie& tete = copies[k[0]];
  const TablesComptage& t = tete.oeufs;
  const int32_t n = t.NombreOeufs;
  const string oeuf = "ernier oeuf, le " + std::to_string(n) + " : stade " +
                      std::to_string(t.StadeOeuf[n]) + ", cellules AV " +
                      std::to_string(t.CellAV[n]) + ", AR " +
                      std::to_string(t.CellAR[n]) + ".\n";
  Commencement m{tete.debut, false};
  bool connu = tete.rang > 0;
  if (!suite.origine.empty())
    for (size_t i : k)
      if (copies[i].commencement_lu) {
        m = copies[i].commencement;
        connu = true;
      }
  if (!connu) return "D" + oeuf;
  char quand[40];
  std::snprintf(quand, sizeof quand, "%02d/%02d/%04d a %02d:%02d", m.quand.jour,
                m.quand.mois, m.quand.annee, m.quand.heure, m.quand.minute);
  return string(m.repris ? "Repris le " : "Commence le ") + quand + " ; d" +
         oeuf;
}

// Asks whether to take up the counting of `tete`, named `nom`, `avant`
// said first and `ou` between the question's lines: Oui, Non,
// or Nombre and Fin (a number typed, or the end of the input: a new
// counting begins, nothing consumed).
Reponse DemanderReprise(Lecteur& in, std::ostream& out, const Copie& tete,
                        const string& nom, const string& avant,
                        const string& ou) {
  const int32_t n = tete.oeufs.NombreOeufs;
  const string question = "Reprendre le comptage de " + nom + " (" +
                          std::to_string(n) + Oeufs(n) + ")\n" + ou +
                          "(n pour non, o pour oui) ?  ";
  out << "\n" << avant << question;
  out.flush();
  return LireOuiNon(in, out, question, NombreTape::Accepte);
}

// Takes up the counting whose copies are `k` (its newest first), which
// this run holds: its eggs into `tables`, its file and identity into
// `secours`, and the saved file it continues (`suite`) into the run's
// `suivi` (already there when the run goes on with it); its other copies
// go once they can. A counting that no longer continues the file its
// companion names is one of its own: that companion goes.
void Prendre(Disque& disque, std::ostream& out, std::vector<Copie>& copies,
             const std::vector<size_t>& k, const Suite& suite,
             std::vector<FichierSuivi>& suivis, TablesComptage& tables,
             Secours& secours, FichierSuivi& suivi) {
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
  if (suite.suivi >= 0) {
    FichierSuivi& f = suivis[static_cast<size_t>(suite.suivi)];
    suivi = std::move(f);
    f = FichierSuivi{};  // its locks are the run's now
  }
  if (!suite.origine.empty()) {
    for (size_t i : k)
      if (copies[i].commencement_lu)
        secours.commencement = copies[i].commencement;
  } else if (disque.Existe(NomOrigine(tete.nom))) {
    disque.Supprimer(NomOrigine(tete.nom));
  }
  if (tete.temporaire) {
    // Into a recovery file of this run at once; the temporary file goes
    // once that is written, and the companion of the name it was to bear,
    // unless that is the name written and the counting still continues the
    // file it names (the file written may take that name: a counting of
    // its own must not carry it).
    const string vise = SecoursVise(tete.nom);
    const auto retirer = [&]() {
      if (!vise.empty() && !disque.Existe(vise) &&
          disque.Existe(NomOrigine(vise)))
        disque.Supprimer(NomOrigine(vise));
    };
    if (suite.origine.empty()) retirer();
    secours.anciens.push_back(tete.nom);
    EcrireSecours(disque, secours, tables, out);
    if (vise != secours.nom) retirer();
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
                      FichierSuivi& suivi) {
  std::vector<string> noms = disque.Lister();
  // A killed run's temporary file that holds an intact counting is kept
  // (on FAT a power cut during a rename can leave the counting there
  // alone), to be offered.
  const std::vector<string> restes =
      RetirerTemporairesLaisses(disque, noms, [&disque](const string& nom) {
        TablesComptage lu;
        return LireComptage(disque, nom, lu);
      });
  RetirerCompagnonsSeuls(disque, noms, restes);
  noms.erase(std::remove_if(noms.begin(), noms.end(),
                            [](const string& n) { return !EstNomSecours(n); }),
             noms.end());
  noms.insert(noms.end(), restes.begin(), restes.end());
  if (noms.empty()) return false;
  std::sort(noms.begin(), noms.end());
  const FichierSuivi* ouvert = suivi.Present() ? &suivi : nullptr;
  // Each file is locked before it is read, and stays locked while it may
  // be offered: a run starting now sees it going on here. So do the saved
  // files they continue.
  std::vector<FichierSuivi> suivis;
  std::vector<Copie> copies = Annoncer(disque, out, noms, ouvert, suivis);
  std::vector<std::vector<size_t>> comptages = Comptages(copies);
  std::vector<Suite> suites;
  for (const auto& k : comptages)
    suites.push_back(SuiteDe(disque, copies, k, ouvert, suivis));
  const auto lacher = [&](const std::vector<size_t>& k) {
    for (size_t i : k) LacherCopie(disque, copies[i]);
  };
  // Going on with a saved file, only the countings that continue it are
  // offered; the others are named above.
  std::vector<size_t> offerts;
  for (size_t q = 0; q < comptages.size(); ++q) {
    if (ouvert == nullptr || !suites[q].origine.empty())
      offerts.push_back(q);
    else
      lacher(comptages[q]);
  }
  bool pris = false;
  if (offerts.empty()) out << "\n";
  for (size_t o = 0; o < offerts.size(); ++o) {
    const std::vector<size_t>& k = comptages[offerts[o]];
    const Suite& suite = suites[offerts[o]];
    const Copie& tete = copies[k[0]];
    const Reponse c = DemanderReprise(
        in, out, tete,
        NomAffiche(suite.origine.empty() ? tete.nom : suite.origine),
        suite.change.empty() ? string() : MessageChange(suite.change),
        OuEnEtait(copies, k, suite));
    out << "\n";
    if (c == Reponse::Non) {
      out << "Le fichier de secours " << tete.nom << " est garde.\n";
      lacher(k);
      continue;
    }
    if (c == Reponse::Oui)
      Prendre(disque, out, copies, k, suite, suivis, tables, secours, suivi);
    // A new counting begins: this one and those not offered yet are kept,
    // said as n says it.
    if (c == Reponse::Nombre || c == Reponse::Fin)
      for (size_t r = o; r < offerts.size(); ++r)
        out << "Le fichier de secours " << copies[comptages[offerts[r]][0]].nom
            << " est garde.\n";
    // Taken up, or a new counting (a number typed, or the input ended):
    // the countings left are not offered.
    for (size_t r = o + (c == Reponse::Oui ? 1 : 0); r < offerts.size(); ++r)
      lacher(comptages[offerts[r]]);
    pris = c == Reponse::Oui;
    break;
  }
  // The saved files of the countings not taken are let go.
  for (FichierSuivi& f : suivis) LacherSuivi(disque, f);
  return pris;
}
