// The command line over the disk stand-in: what each end of the program
// prints, and the lock of a saved counting gone on with.

#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "classeurs.h"
#include "faux_disque.h"
#include "files/recovery.h"
#include "oeufs.h"
#include "sheet/csv.h"

namespace {

using std::string;

const DateHeure kDebut = {2026, 12, 16, 9, 0, 0};
const string kPause = "\nAppuyer sur Entree pour fermer cette fenetre.";

struct Fin {
  int statut;
  string sortie, erreurs;
};

Fin Lancer(FauxDisque& d, const std::vector<string>& arguments,
           const string& entree, bool fenetre_a_soi = false) {
  std::istringstream in(entree);
  std::ostringstream out, err;
  Fin f;
  f.statut =
      ExecuterProgramme(arguments, in, out, err, d, kDebut, fenetre_a_soi);
  f.sortie = out.str();
  f.erreurs = err.str();
  return f;
}

// In a window of its own, every end waits for Entree: a refusal, the usage
// line, a file not intact, a comparison.
TEST(ExecuterProgramme, EveryEndWaitsInAWindowOfItsOwn) {
  const struct {
    std::vector<string> arguments;
    int statut;
  } cas[] = {
      {{"-x"}, 2},        {{"--help"}, 0},         {{"absent.csv"}, 2},
      {{"abime.csv"}, 1}, {{"a.csv", "b.csv"}, 0},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers["a.csv"] = TexteExport(Tables({{1, 2, 3}}));
    d.fichiers["b.csv"] = TexteExport(Tables({{2, 3, 4}, {2, 0, 1}}));
    d.fichiers["abime.csv"] = "Comptage\r\n";
    const Fin f = Lancer(d, c.arguments, "c\n\n", true);
    EXPECT_EQ(c.statut, f.statut) << c.arguments[0];
    EXPECT_EQ(kPause, f.sortie.substr(f.sortie.size() - kPause.size()))
        << c.arguments[0] << ": " << f.sortie;
    // Without a window of its own, no pause.
    FauxDisque e = d;
    const Fin g = Lancer(e, c.arguments, "c\n\n");
    EXPECT_EQ(string::npos, g.sortie.find(kPause)) << c.arguments[0];
  }
}

// Nothing is printed before every argument is checked: a refusal after a
// good file prints its line alone, and writes nothing.
TEST(ExecuterProgramme, EveryArgumentIsCheckedFirst) {
  FauxDisque d;
  d.fichiers["a.csv"] = TexteExport(Tables({{1, 2, 3}}));
  const std::vector<string> vingt_et_un(21, "a.csv");
  const struct {
    std::vector<string> arguments;
    string ligne;
  } cas[] = {
      {{"a.csv", "b.csv"}, "comptage : b.csv : le fichier n'existe pas.\n"},
      {{"a.csv", "-v"}, "comptage : -v : option inconnue.\n"},
      {vingt_et_un, "comptage : plus de 20 fichiers.\n"},
      {{"a.xlsx"}, "comptage : a.xlsx : le fichier n'existe pas.\n"},
  };
  for (const auto& c : cas) {
    const auto avant = d.fichiers;
    const Fin f = Lancer(d, c.arguments, "1\n1\n1\no\n0\no\nx.csv\n");
    EXPECT_EQ(2, f.statut);
    EXPECT_EQ("", f.sortie);
    EXPECT_EQ(c.ligne + kUtilisation, f.erreurs);
    EXPECT_EQ(avant, d.fichiers);
  }
}

// The opened file's lock is held through the run and let go at its end; a
// folder where it cannot be made does not stop the counting.
TEST(ExecuterProgramme, TheOpenedFileIsHeldWhileGoneOn) {
  const string un = TexteExport(Tables({{1, 2, 3}}));
  FauxDisque d;
  d.fichiers["/l/a.csv"] = un;
  // The lock is taken before the first egg is asked.
  struct Temoin : FauxDisque {
    bool tenu_a_l_oeuf_2 = false;
    bool Renommer(const string& de, const string& vers,
                  bool remplacer) override {
      if (vers.find("comptage-secours") != string::npos)
        tenu_a_l_oeuf_2 = verrous.count("fichier:/l/a.csv") != 0;
      return FauxDisque::Renommer(de, vers, remplacer);
    }
  } t;
  t.fichiers = d.fichiers;
  const Fin f = Lancer(t, {"/l/a.csv"}, "2\n2\n2\no\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_TRUE(t.tenu_a_l_oeuf_2);
  EXPECT_EQ(TexteExport(Tables({{1, 2, 3}, {2, 2, 2}})),
            t.fichiers["/l/a.csv"]);
  EXPECT_TRUE(t.verrous.empty());

  // Where the lock cannot be made, the counting goes on without it.
  struct SansVerrou : FauxDisque {
    Poignee VerrouillerFichier(const string&, bool& ailleurs) override {
      ailleurs = false;
      return kAucune;
    }
  } s;
  s.fichiers["a.csv"] = un;
  const Fin g = Lancer(s, {"a.csv"}, "0\no\n");
  EXPECT_EQ(1, g.statut);
  EXPECT_NE(string::npos,
            g.sortie.find("Reprise du comptage de a.csv : 1 oeuf deja "
                          "saisi.\n"));
  EXPECT_NE(string::npos, g.sortie.find("Le comptage est inchange dans "
                                        "/faux/a.csv.\n"))
      << g.sortie;
  // Held by another run: refused.
  FauxDisque h;
  h.fichiers["a.csv"] = un;
  h.tenus_ailleurs.insert("fichier:a.csv");
  EXPECT_EQ(2, Lancer(h, {"a.csv"}, "").statut);
}

// The eggs 1 to n of a counting, the same whatever run types them.
TablesComptage Premiers(int n) {
  TablesComptage t{};
  for (int i = 1; i <= n; ++i) StockerOeuf(t, i, i % 4 + 1, i % 3, 2);
  return t;
}

// What a run types for eggs from..to of Premiers.
string Saisie(int de, int a) {
  string e;
  for (int i = de; i <= a; ++i)
    e += std::to_string(i % 4 + 1) + " " + std::to_string(i % 3) + " 2\no\n";
  return e;
}

const string kBon = "/l/bon.csv";
// Its recovery file's companion: the file, and the workbook's row 2 (the
// file is a .csv: "Repris le" this run's start).
const string kOrigine = kBon + "\nrepris 20261216-090000\n";
// The recovery file of a run started at kDebut by the stand-in's process.
const string kSecours = "comptage-secours-20261216-090000-p42.csv";

// A disk that says whether kBon's lock was held when kBon was saved.
struct SauveTenu : FauxDisque {
  bool tenu = false;
  bool Renommer(const string& de, const string& vers, bool remplacer) override {
    if (vers == kBon) tenu = verrous.count("fichier:" + kBon) != 0;
    return FauxDisque::Renommer(de, vers, remplacer);
  }
};

// A counting gone on with keeps its file through a crash: its recovery
// file names it, and going on with the file again offers it first.
TEST(ExecuterProgramme, ACountingGoneOnWithKeepsItsFileThroughACrash) {
  FauxDisque d;
  d.fichiers[kBon] = TexteExport(Premiers(10));
  // Egg 11 confirmed, then the window closed: the input ends.
  Fin f = Lancer(d, {kBon}, Saisie(11, 11));
  EXPECT_EQ(1, f.statut);
  ASSERT_EQ(TexteExport(Premiers(11)), d.fichiers[kSecours]);
  EXPECT_EQ(kOrigine, d.fichiers[kSecours + ".origine"]);
  // The companion is whole on the disk before the first egg's file.
  const auto ligne = [&d](const string& debut) {
    return std::find_if(
               d.journal.begin(), d.journal.end(),
               [&](const string& l) { return l.rfind(debut, 0) == 0; }) -
           d.journal.begin();
  };
  EXPECT_LT(ligne("SynchroniserDossier " + kSecours + ".origine"),
            ligne("Creer comptage-temporaire-42-1-20261216-090000-p42.tmp"));
  EXPECT_TRUE(d.verrous.empty());
  const FauxDisque tue = d;

  // Gone on with again: the 11 eggs offered, taken up, saved with Entree.
  // The offer says where it stood: taken up again from a .csv at the
  // killed run's start, and its last egg.
  const string question =
      "Reprendre le comptage de " + kBon +
      " (11 oeufs)\nRepris le 16/12/2026 a 09:00 ; dernier oeuf, le 11 : "
      "stade 4, cellules AV 2, AR 2.\n(n pour non, o pour oui) ?  ";
  f = Lancer(d, {kBon}, "o\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_NE(string::npos,
            f.sortie.find("Comptage interrompu garde dans le fichier " +
                          kSecours + "\n\n" + question +
                          "\nReprise du "
                          "comptage de " +
                          kSecours + " : 11 oeufs deja saisis.\n"))
      << f.sortie;
  EXPECT_NE(string::npos, f.sortie.find("(Entree : " + kBon + ")"));
  EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers[kBon]);
  EXPECT_EQ(0u, d.fichiers.count(kSecours));
  EXPECT_EQ(0u, d.fichiers.count(kSecours + ".origine"));
  EXPECT_TRUE(d.verrous.empty());

  // n: the run goes on from the saved eggs, the recovery file kept.
  d = tue;
  f = Lancer(d, {kBon}, "n\n" + Saisie(11, 12) + "0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_NE(string::npos,
            f.sortie.find(question + "\nLe fichier de secours " + kSecours +
                          " est garde.\nReprise du comptage de " + kBon +
                          " : 10 oeufs deja saisis.\n"))
      << f.sortie;
  EXPECT_EQ(TexteExport(Premiers(12)), d.fichiers[kBon]);
  EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers[kSecours]);
  EXPECT_EQ(kOrigine, d.fichiers[kSecours + ".origine"]);

  // A run without argument offers it naming the file, holds the file's
  // lock, and offers the file at its name prompt.
  SauveTenu t;
  t.fichiers = tue.fichiers;
  f = Lancer(t, {}, "o\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_NE(string::npos, f.sortie.find(question)) << f.sortie;
  EXPECT_NE(string::npos, f.sortie.find("(Entree : " + kBon + ")"));
  EXPECT_TRUE(t.tenu);
  EXPECT_EQ(TexteExport(Premiers(11)), t.fichiers[kBon]);
  EXPECT_EQ(0u, t.fichiers.count(kSecours));
  EXPECT_EQ(0u, t.fichiers.count(kSecours + ".origine"));
  EXPECT_TRUE(t.verrous.empty());

  // The file held by another window: its counting goes on there.
  d = tue;
  d.tenus_ailleurs.insert("fichier:" + kBon);
  f = Lancer(d, {}, "0\no\n");
  EXPECT_NE(string::npos,
            f.sortie.find("Comptage en cours dans une autre fenetre : " +
                          kSecours + "\n"))
      << f.sortie;
  EXPECT_EQ(string::npos, f.sortie.find("Reprendre"));
  EXPECT_EQ(tue.fichiers.at(kSecours), d.fichiers.at(kSecours));
  EXPECT_EQ(kOrigine, d.fichiers.at(kSecours + ".origine"));
}

// Taken up without argument, a counting continues the file its companion
// names only if that file, read as it is now, still begins it: one that
// changed since (eggs saved after the crash, a correction), or that holds
// no counting (a text, nothing), is never replaced by the usual answers;
// the counting is offered as one of its own, said so, and its name prompt
// offers no file.
TEST(ExecuterProgramme, ATakeUpNeverUndoesWhatWasSavedSince) {
  FauxDisque tue;
  tue.fichiers[kBon] = TexteExport(Premiers(10));
  Lancer(tue, {kBon}, Saisie(11, 11));
  tue.verrous.clear();
  ASSERT_EQ(TexteExport(Premiers(11)), tue.fichiers.at(kSecours));
  TablesComptage corrige = Premiers(10);
  corrige.CellAV[1] = 9;
  const string notes = "/l/notes.csv";
  static const struct {
    const char* cas;
    string fichier;  // what the companion names, "" as it is
    string contenu;  // that file's bytes, "" for none
  } cas[] = {
      {"eggs 11 and 12 saved since", "", TexteExport(Premiers(12))},
      {"egg 1 corrected", "", TexteExport(corrige)},
      {"a text that is no counting", notes, "des notes\n"},
      {"the file gone", "/l/parti.csv", ""},
  };
  for (const auto& c : cas) {
    FauxDisque d = tue;
    const string vise = c.fichier.empty() ? kBon : c.fichier;
    if (!c.fichier.empty())
      d.fichiers[kSecours + ".origine"] = vise + "\nrepris 20261216-090000\n";
    d.fichiers.erase(vise);
    if (!c.contenu.empty()) d.fichiers[vise] = c.contenu;
    // o, stop, Entree, o: the usual answers. The empty line names nothing
    // (no file is offered), and the next is the name.
    const Fin f = Lancer(d, {}, "o\n0\no\n\no\n");
    EXPECT_NE(string::npos,
              f.sortie.find("Comptage interrompu garde dans le fichier " +
                            kSecours + "\n\nLe fichier " + vise +
                            " a change depuis : ce comptage ne le continue "
                            "plus.\nReprendre le comptage de " +
                            kSecours + " (11 oeufs)\n"))
        << c.cas << "\n"
        << f.sortie;
    EXPECT_EQ(string::npos, f.sortie.find("(Entree :")) << c.cas;
    EXPECT_EQ(0, f.statut) << c.cas;
    EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers.at("o")) << c.cas;
    EXPECT_EQ(c.contenu.empty() ? 0u : 1u, d.fichiers.count(vise)) << c.cas;
    if (!c.contenu.empty()) {
      EXPECT_EQ(c.contenu, d.fichiers.at(vise)) << c.cas;
    }
    EXPECT_EQ(0u, d.fichiers.count(kSecours)) << c.cas;
    EXPECT_EQ(0u, d.fichiers.count(kSecours + ".origine")) << c.cas;
    EXPECT_TRUE(d.verrous.empty()) << c.cas;
  }
}

// Runs the program on `d` with `arguments`, typing `entree`, the power cut
// at its `coupe`-th call to the disk (nothing after it reaches the disk);
// what it printed until then goes to `vu`. False when the run made fewer
// calls and ended.
bool CoupeAuAppel(FauxDisque& d, int coupe,
                  const std::vector<string>& arguments, const string& entree,
                  std::ostream& vu) {
  struct Coupure {};
  int appels = 0;
  d.echoue = [&](const string&) -> bool {
    if (++appels == coupe) throw Coupure{};
    return false;
  };
  std::istringstream in(entree);
  std::ostringstream err;
  try {
    ExecuterProgramme(arguments, in, vu, err, d, kDebut, false);
  } catch (const Coupure&) {
    return true;
  }
  return false;
}

// A power cut at any call to the disk of a counting gone on with (three
// eggs typed, then saved with Entree), then the next run's take-up and
// save: the folder holds the saved files alone, and what they hold is the
// file's eggs and some of the eggs typed after them.
TEST(ExecuterProgramme, APowerCutAnywhereLeavesOnlyTheSavedFiles) {
  FauxDisque sain;
  sain.fichiers[kBon] = TexteExport(Premiers(10));
  const string entree = Saisie(11, 13) + "0\no\n\no\n";
  for (int coupe = 1;; ++coupe) {
    FauxDisque d = sain;
    std::ostringstream vu;
    // Every call of a whole run cut once.
    if (!CoupeAuAppel(d, coupe, {kBon}, entree, vu)) break;
    ASSERT_LT(coupe, 2000);
    // The power back: no lock is held, every run's files are as they are.
    d.echoue = nullptr;
    d.verrous.clear();
    d.verrous_temporaires.clear();
    // o takes up what is offered (else it is asked again as a stage), stop,
    // Entree saves to the file, o replaces it.
    const Fin f = Lancer(d, {kBon}, "o\n0\no\n\no\n");
    EXPECT_EQ(0, f.statut) << coupe << f.sortie;
    std::vector<string> noms = d.Lister();
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ((std::vector<string>{kBon, "/l/bon.xlsx"}), noms)
        << "cut at call " << coupe << "\n"
        << f.sortie;
    TablesComptage lu{};
    ASSERT_TRUE(RelireExport(d.fichiers.at(kBon), lu)) << coupe;
    EXPECT_GE(lu.NombreOeufs, 10) << coupe;
    EXPECT_TRUE(CommencePar(lu, Premiers(13))) << coupe;
    EXPECT_TRUE(d.verrous.empty()) << coupe;
  }
}

// An egg undone at the 10th stage question after 9 eggs, another typed in
// its place, the power cut at each call to the disk of that run: the next
// run takes up and saves the first 8 eggs and egg 9 as it was or as it was
// typed again, never a torn file; gone on with a saved file, the same,
// its eggs untouched.
TEST(ExecuterProgramme, APowerCutDuringAnUndoLeavesEveryEggNotUndone) {
  for (const bool suivi : {false, true}) {
    FauxDisque sain;
    if (suivi) sain.fichiers[kBon] = TexteExport(Premiers(4));
    const std::vector<string> arguments =
        suivi ? std::vector<string>{kBon} : std::vector<string>{};
    const string entree = Saisie(suivi ? 5 : 1, 9) + "a\no\n7 7 7\no\n0\no\n" +
                          (suivi ? "\no\n" : "f.csv\n");
    TablesComptage neuf = Premiers(8);
    StockerOeuf(neuf, 9, 7, 7, 7);
    for (int coupe = 1;; ++coupe) {
      FauxDisque d = sain;
      std::ostringstream vu;
      if (!CoupeAuAppel(d, coupe, arguments, entree, vu)) break;
      ASSERT_LT(coupe, 2000);
      d.echoue = nullptr;
      d.verrous.clear();
      d.verrous_temporaires.clear();
      // Said undone, it is so on the disk.
      const bool dit = vu.str().find("Oeuf 9 annule.") != string::npos;
      const string nom = suivi ? kBon : "f.csv";
      const Fin f = Lancer(d, arguments,
                           suivi ? "o\n0\no\n\no\n" : "o\n0\no\nf.csv\no\n");
      EXPECT_EQ(0, f.statut) << coupe << f.sortie;
      TablesComptage lu{};
      ASSERT_TRUE(RelireExport(d.fichiers.at(nom), lu)) << coupe;
      const bool avant = CommencePar(lu, Premiers(dit ? 8 : 9));
      EXPECT_TRUE((avant && lu.NombreOeufs >= (dit     ? 8
                                               : suivi ? 4
                                                       : 0)) ||
                  CommencePar(lu, neuf))
          << "cut at call " << coupe << "\n"
          << f.sortie;
      std::vector<string> noms = d.Lister();
      std::sort(noms.begin(), noms.end());
      EXPECT_EQ((std::vector<string>{nom, NomClasseur(nom)}), noms)
          << "cut at call " << coupe << "\n"
          << f.sortie;
    }
  }
}

// The undo goes back over the eggs typed since the saved file, never over
// the file's own, whether the counting goes on with it from the command
// line or is taken up after a crash: those are corrected in its workbook.
TEST(ExecuterProgramme, TheSavedFilesEggsAreNeverUndone) {
  const string retour = "a\no\na\no\na\n0\no\n\no\n";
  for (const bool repris : {false, true}) {
    FauxDisque d;
    d.fichiers[kBon] = TexteExport(Premiers(4));
    std::vector<string> arguments{kBon};
    string entree = Saisie(5, 6) + retour;
    if (repris) {
      // The input ends before the name: the recovery file stays.
      Lancer(d, {kBon}, Saisie(5, 6));
      d.verrous.clear();
      ASSERT_EQ(TexteExport(Premiers(6)), d.fichiers.at(kSecours));
      arguments.clear();
      entree = "o\n" + retour;
    }
    const Fin f = Lancer(d, arguments, entree);
    EXPECT_EQ(0, f.statut) << f.sortie;
    const size_t six = f.sortie.find("?  Oeuf 6 annule.\n");
    const size_t cinq = f.sortie.find("?  Oeuf 5 annule.\n", six);
    const size_t quatre = f.sortie.find(
        "\nOeuf: 5, Stade = L'oeuf 4 vient de " + kBon +
            " : le corriger dans son classeur.\n\nOeuf: 5, Stade = ",
        cinq);
    EXPECT_NE(string::npos, quatre) << repris << "\n" << f.sortie;
    EXPECT_EQ(string::npos, f.sortie.find("Annuler l'oeuf 4")) << f.sortie;
    EXPECT_EQ(TexteExport(Premiers(4)), d.fichiers.at(kBon)) << repris;
    EXPECT_EQ(0u, d.fichiers.count(kSecours)) << repris;
  }
}

// A counting gone on with from its workbook alone (no .csv beside it yet)
// is taken up after a crash as that workbook's continuation: its companion
// names the .csv it is saved to, which is read from the workbook there.
TEST(ExecuterProgramme, ACountingOfAWorkbookAloneIsTakenUpAsItsOwn) {
  FauxDisque d;
  d.fichiers["/l/lot.xlsx"] = OctetsClasseur(Premiers(10), kDebut);
  Lancer(d, {"/l/lot.xlsx"}, Saisie(11, 11));
  d.verrous.clear();
  ASSERT_EQ(TexteExport(Premiers(11)), d.fichiers.at(kSecours));
  const Fin f = Lancer(d, {}, "o\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_EQ(string::npos, f.sortie.find("a change depuis")) << f.sortie;
  EXPECT_NE(string::npos, f.sortie.find("Reprendre le comptage de /l/lot.csv"))
      << f.sortie;
  EXPECT_NE(string::npos, f.sortie.find("(Entree : /l/lot.csv)")) << f.sortie;
  EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers.at("/l/lot.csv"));
  EXPECT_EQ(0u, d.fichiers.count(kSecours));
  EXPECT_TRUE(d.verrous.empty());
}

// A killed run's first write left in its temporary file, its companion
// beside it, the file it names changed since: taken up as a counting of its
// own, its recovery file written under the name the temporary file was to
// bear carries no companion, which would make it continue that file again.
TEST(ExecuterProgramme, ACountingOfItsOwnCarriesNoCompanion) {
  FauxDisque d;
  d.fichiers[kBon] = TexteExport(Premiers(10));
  Lancer(d, {kBon}, Saisie(11, 11));
  d.verrous.clear();
  const string temporaire = "comptage-temporaire-999-1-20261216-090000-p42.tmp";
  d.fichiers[temporaire] = d.fichiers.at(kSecours);
  d.fichiers.erase(kSecours);
  d.fichiers[kBon] = TexteExport(Premiers(12));  // saved since
  // Taken up, then the power cut at the name step.
  struct Coupure {};
  d.echoue = [](const string& ligne) -> bool {
    if (ligne.rfind("Nature data", 0) == 0) throw Coupure{};
    return false;
  };
  EXPECT_THROW(Lancer(d, {}, "o\n0\no\n"), Coupure);
  EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers.at(kSecours));
  EXPECT_EQ(0u, d.fichiers.count(kSecours + ".origine"));
  EXPECT_EQ(0u, d.fichiers.count(temporaire));
  EXPECT_EQ(TexteExport(Premiers(12)), d.fichiers.at(kBon));
}

// A saved file's path is kept whole in the companion, line feeds and all,
// and an older companion of one line is still read.
TEST(TexteOrigine, APathWhateverItsBytes) {
  const Commencement m = {{2026, 12, 16, 9, 0, 0}, true};
  for (const string& chemin :
       {string("/l/bon.csv"), string("/l/b\nc.csv"),
        string("/l/x\ndebut 20261216-090000.csv"), string("C:\\l\\bon.csv")}) {
    string lu;
    Commencement c{};
    bool date = false;
    ASSERT_TRUE(LireTexteOrigine(TexteOrigine(chemin, m), lu, c, date))
        << chemin;
    EXPECT_EQ(chemin, lu);
    EXPECT_TRUE(date);
    EXPECT_TRUE(c.repris);
    EXPECT_TRUE(MemeDebut(m.quand, c.quand));
  }
  static const struct {
    const char* texte;
    bool lu;
    const char* chemin;
    bool date;
  } cas[] = {
      {"/l/bon.csv\n", true, "/l/bon.csv", false},
      {"/l/bon.csv\r\n", true, "/l/bon.csv", false},
      {"/l/bon.csv\ndebut 20261216-090000\n", true, "/l/bon.csv", true},
      {"/l/bon.csv", false, "", false},
      {"", false, "", false},
      {"\n", false, "", false},
      {"\ndebut 20261216-090000\n", false, "", false},
      {"/l/bon.csv\nquelque chose\n", false, "", false},
  };
  for (const auto& k : cas) {
    string lu;
    Commencement c{};
    bool date = false;
    EXPECT_EQ(k.lu, LireTexteOrigine(k.texte, lu, c, date)) << k.texte;
    if (!k.lu) continue;
    EXPECT_EQ(k.chemin, lu) << k.texte;
    EXPECT_EQ(k.date, date) << k.texte;
  }
}

// A saved file whose name holds a line feed is gone on with after a crash
// as itself, never as the file its first line would name.
TEST(ExecuterProgramme, ANameWithALineFeedKeepsItsFile) {
  FauxDisque d;
  const string nom = "/l/b\nc.csv";
  d.fichiers[nom] = TexteExport(Premiers(10));
  d.fichiers["/l/b"] = "autre chose\n";
  Lancer(d, {nom}, Saisie(11, 11));
  d.verrous.clear();
  const Fin f = Lancer(d, {}, "o\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  // Shown with its line feed as "?", as the console shows names.
  EXPECT_NE(string::npos,
            f.sortie.find("Reprendre le comptage de /l/b?c.csv (11 oeufs)"))
      << f.sortie;
  EXPECT_EQ(TexteExport(Premiers(11)), d.fichiers.at(nom));
  EXPECT_EQ("autre chose\n", d.fichiers.at("/l/b"));
}

// A recovery file that does not go on with the file named (another
// counting, or the file changed since) is named, and left as it is.
TEST(ExecuterProgramme, ARecoveryFileOfAnotherCountingIsLeftAlone) {
  FauxDisque d;
  d.fichiers[kBon] = TexteExport(Premiers(10));
  Lancer(d, {kBon}, Saisie(11, 11));
  d.verrous.clear();
  // The file changed since: egg 3 corrected.
  TablesComptage change = Premiers(10);
  change.CellAV[3] = 7;
  d.fichiers[kBon] = TexteExport(change);
  const string autre = "comptage-secours-20261215-080000-p9.csv";
  d.fichiers[autre] = TexteExport(Premiers(12));
  const FauxDisque avant = d;
  const Fin f = Lancer(d, {kBon}, "0\no\n");
  EXPECT_EQ(1, f.statut);
  EXPECT_EQ(
      "Comptage interrompu garde dans le fichier " + autre +
          "\nComptage interrompu garde dans le fichier " + kSecours +
          "\n\nReprise du comptage de " + kBon + " : 10 oeufs deja saisis.\n",
      f.sortie.substr(
          f.sortie.find("Comptage interrompu"),
          f.sortie.find("\nOeuf: 11") - f.sortie.find("Comptage interrompu")))
      << f.sortie;
  EXPECT_EQ(string::npos, f.sortie.find("Reprendre"));
  EXPECT_EQ(avant.fichiers, d.fichiers);
}

// One file, one lock, whatever name reaches it: a symbolic link, another
// name of the file (a hard link).
TEST(ExecuterProgramme, AFileReachedByAnotherNameIsRefused) {
  FauxDisque d;
  d.fichiers["data/lot.csv"] = TexteExport(Premiers(2));
  d.symboliques["lien.csv"] = "data/lot.csv";
  d.liens["dur.csv"] = "data/lot.csv";
  d.fichiers["dur.csv"] = d.fichiers["data/lot.csv"];
  d.tenus_ailleurs.insert("fichier:data/lot.csv");
  for (const char* nom : {"data/lot.csv", "lien.csv", "dur.csv"}) {
    const Fin f = Lancer(d, {nom}, "");
    EXPECT_EQ(2, f.statut) << nom;
    EXPECT_EQ("comptage : " + string(nom) +
                  " : ce comptage est ouvert dans une autre fenetre.\n" +
                  kUtilisation,
              f.erreurs);
  }
}

// The name prompt names the saved file whole, however long its path:
// Entree saves there, and the operator must see where.
TEST(ExecuterProgramme, ThePromptNamesTheSavedFileWhole) {
  const string chemin = "/l/" + string(70, 'd') + "/comptage du matin.csv";
  FauxDisque d;
  d.fichiers[chemin] = TexteExport(Premiers(2));
  const Fin f = Lancer(d, {chemin}, "0\no\n");
  EXPECT_NE(string::npos,
            f.sortie.find(
                "pour enregistrement du comptage (Entree : " + chemin + ") : "))
      << f.sortie;
}

// Two copies of one counting that both name the saved file (a rank that
// could not be removed) are offered once; of two countings that name it,
// the one taken up holds its lock though the other took it first.
TEST(ExecuterProgramme, CopiesThatNameOneSavedFileAreOneCounting) {
  const string rang2 = "comptage-secours-20261216-090000-p42-2.csv";
  const string autre = "comptage-secours-20261215-080000-p9.csv";
  for (const bool deux_comptages : {false, true}) {
    SauveTenu d;
    d.fichiers[kBon] = TexteExport(Premiers(10));
    d.fichiers[kSecours] = TexteExport(Premiers(11));
    d.fichiers[kSecours + ".origine"] = kBon + "\n";
    const string second = deux_comptages ? autre : rang2;
    d.fichiers[second] = TexteExport(Premiers(12));
    d.fichiers[second + ".origine"] = kBon + "\n";
    // With two, the newer one is taken up at once: the older one, read
    // first, took the file's lock, and lets it go when it is not taken.
    const Fin f = Lancer(d, {}, "o\n0\no\n\no\n");
    EXPECT_EQ(0, f.statut) << f.sortie;
    EXPECT_EQ(string::npos, f.sortie.find("autre fenetre")) << f.sortie;
    EXPECT_NE(string::npos,
              f.sortie.find("Reprendre le comptage de " + kBon + " (" +
                            (deux_comptages ? "11" : "12") + " oeufs)"))
        << f.sortie;
    EXPECT_TRUE(d.tenu);
    EXPECT_TRUE(d.verrous.empty());
  }
}

}  // namespace
