// The recovery file: its name, the notice at start, and its writes through
// a whole run against a disk in memory.

#include "files/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "files/take_up.h"
#include "run.h"
#include "sheet/csv.h"
#include "system/console.h"

namespace {

using std::string;

const DateHeure kDebut = {2026, 12, 15, 14, 30, 12};
// The stand-in disk's process number is 42.
const string kNom = "comptage-secours-20261215-143012-p42.csv";

// Reads what the notice and the offer print, and what they leave unread.
string Reprendre(FauxDisque& d, const string& entree, TablesComptage& t,
                 Secours& s, string* reste = nullptr) {
  std::istringstream in(entree);
  Lecteur lecteur{&in};
  std::ostringstream out;
  FichierSuivi suivi;
  s.suivi = &suivi;
  ReprendreSecours(lecteur, out, d, t, s, suivi);
  LacherSuivi(d, suivi);
  s.suivi = nullptr;
  if (reste != nullptr) {
    std::ostringstream suite;
    suite << in.rdbuf();
    *reste =
        string(lecteur.tampon + lecteur.debut, lecteur.fin - lecteur.debut) +
        suite.str();
  }
  return out.str();
}

TablesComptage Tables(int n);

string Interrompu(const string& nom) {
  return "Comptage interrompu garde dans le fichier " + nom + "\n";
}
string NonRepris(const string& nom) {
  return "Le fichier " + nom +
         " ne peut pas etre repris : il ne contient pas un comptage "
         "intact.\n";
}
// Where the counting of Tables(n) in the file `nom` stood, as its offer
// says: the start its name (or a temporary file's mark) tells, its last
// egg.
string OuEnEtait(const string& nom, int n) {
  const TablesComptage t = Tables(n);
  const string oeuf = "ernier oeuf, le " + std::to_string(n) + " : stade " +
                      std::to_string(t.StadeOeuf[n]) + ", cellules AV " +
                      std::to_string(t.CellAV[n]) + ", AR " +
                      std::to_string(t.CellAR[n]) + ".\n";
  DateHeure d{};
  unsigned long p;
  int r;
  if (!LireNomSecours(nom, d, p, r) &&
      !LireIdentite(MarqueDuTemporaire(nom), d, p))
    return "D" + oeuf;
  char quand[40];
  std::snprintf(quand, sizeof quand, "%02d/%02d/%04d a %02d:%02d", d.jour,
                d.mois, d.annee, d.heure, d.minute);
  return "Commence le " + string(quand) + " ; d" + oeuf;
}
string Question(const string& nom, int n) {
  return "Reprendre le comptage de " + nom + " (" + std::to_string(n) +
         (n == 1 ? " oeuf" : " oeufs") + ")\n" + OuEnEtait(nom, n) +
         "(n pour non, o pour oui) ?  ";
}
string Reprise(const string& nom, int n) {
  return "Reprise du comptage de " + nom + " : " + std::to_string(n) +
         (n == 1 ? " oeuf deja saisi.\n" : " oeufs deja saisis.\n");
}
string Garde(const string& nom) {
  return "Le fichier de secours " + nom + " est garde.\n";
}
const string kRepondre = "Repondre o pour oui ou n pour non.\n";

// Every recovery file is named, in name order, those that cannot be taken
// up said so among them; one a running program holds is said going on.
TEST(ReprendreSecours, NamesEveryFileAndSaysEachUnreadable) {
  FauxDisque d;
  TablesComptage t{};
  Secours s{kDebut, 42};
  d.fichiers["comptage-15-12.csv"] = "";
  EXPECT_EQ("", Reprendre(d, "", t, s));

  for (const char* nom :
       {"comptage-secours-20261215-143012.csv",
        "comptage-secours-20261215-143012-9.csv",
        "comptage-secours-20261215-143012-10.csv",
        "comptage-secours-20251231-235959.csv",
        "comptage-secours-20261216-080000.csv", "comptage-temporaire-7-1.tmp"})
    d.fichiers[nom] = "pas un export";
  // An export of no egg is no counting to take up either.
  d.fichiers["comptage-secours-20251231-235959.csv"] = TexteExport(Tables(0));
  d.tenus_ailleurs = {"comptage-secours-20261216-080000.csv"};
  EXPECT_EQ(Interrompu("comptage-secours-20251231-235959.csv") +
                NonRepris("comptage-secours-20251231-235959.csv") +
                Interrompu("comptage-secours-20261215-143012-10.csv") +
                NonRepris("comptage-secours-20261215-143012-10.csv") +
                Interrompu("comptage-secours-20261215-143012-9.csv") +
                NonRepris("comptage-secours-20261215-143012-9.csv") +
                Interrompu("comptage-secours-20261215-143012.csv") +
                NonRepris("comptage-secours-20261215-143012.csv") +
                "Comptage en cours dans une autre fenetre : "
                "comptage-secours-20261216-080000.csv\n\n",
            Reprendre(d, "3\n", t, s));
  // All stay, but a killed run's temporary file, which holds no counting.
  EXPECT_EQ(6u, d.fichiers.size());
  EXPECT_EQ(0u, d.fichiers.count("comptage-temporaire-7-1.tmp"));
  EXPECT_EQ(0, t.NombreOeufs);
  EXPECT_TRUE(s.nom.empty());
  EXPECT_TRUE(d.verrous.empty());
}

const string kAncien = "comptage-secours-20261214-090000-2.csv";
const string kAnnonce = Interrompu(kAncien);

// o takes the counting up, with its start and its lock; n keeps it; a
// number or the end of the input start a new counting, leaving unread
// what is not an answer; any other line is asked again.
TEST(ReprendreSecours, TheAnswer) {
  const string q = "\n" + Question(kAncien, 3);
  // The offer says when the counting began and where it stopped.
  EXPECT_EQ(
      "\nReprendre le comptage de comptage-secours-20261214-090000-2.csv (3 "
      "oeufs)\nCommence le 14/12/2026 a 09:00 ; dernier oeuf, le 3 : stade "
      "1, cellules AV 3, AR -3.\n(n pour non, o pour oui) ?  ",
      q);
  static const struct {
    const char* entree;
    bool repris;
    const char* reste;
    string apres;  // printed after the question
  } cas[] = {
      {"o\n4\n", true, "4\n", "\n" + Reprise(kAncien, 3)},
      {"O x y\n4\n", true, "4\n", "\n" + Reprise(kAncien, 3)},
      {"  oui\n", true, "", "\n" + Reprise(kAncien, 3)},
      {"n\n4\n", false, "4\n", "\n" + Garde(kAncien)},
      {"Non merci\n4\n", false, "4\n", "\n" + Garde(kAncien)},
      // A new counting begins: the recovery file is kept, and said so.
      {"3\n2\n", false, "3\n2\n", "\n" + Garde(kAncien)},
      {"\n\n 3\n", false, "3\n", "\n" + Garde(kAncien)},
      {"-1\n", false, "-1\n", "\n" + Garde(kAncien)},
      {"+2\n", false, "+2\n", "\n" + Garde(kAncien)},
      {"", false, "", "\n" + Garde(kAncien)},
      {"y\no\n", true, "",
       kRepondre + Question(kAncien, 3) + "\n" + Reprise(kAncien, 3)},
      {"x o\nsi\nn\n", false, "",
       kRepondre + Question(kAncien, 3) + kRepondre + Question(kAncien, 3) +
           "\n" + Garde(kAncien)},
      {"yes", false, "",
       kRepondre + Question(kAncien, 3) + "\n" + Garde(kAncien)},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers[kAncien] = TexteExport(Tables(3));
    TablesComptage t{};
    Secours s{kDebut, 42};
    string reste;
    EXPECT_EQ(kAnnonce + q + c.apres, Reprendre(d, c.entree, t, s, &reste))
        << c.entree;
    EXPECT_EQ(c.reste, reste) << c.entree;
    EXPECT_EQ(c.repris ? 3 : 0, t.NombreOeufs) << c.entree;
    EXPECT_EQ(c.repris ? kAncien : "", s.nom) << c.entree;
    EXPECT_EQ(c.repris, d.verrous.count(kAncien) == 1) << c.entree;
    if (c.repris) {
      EXPECT_EQ(TexteExport(Tables(3)), TexteExport(t));
      EXPECT_EQ(2026, s.debut.annee);
      EXPECT_EQ(14, s.debut.jour);
      EXPECT_EQ(9, s.debut.heure);
    }
    EXPECT_EQ(TexteExport(Tables(3)), d.fichiers[kAncien]) << c.entree;
  }
}

TEST(ReprendreSecours, OneEggOrAHundred) {
  for (int n : {1, 100}) {
    FauxDisque d;
    d.fichiers[kAncien] = TexteExport(Tables(n));
    TablesComptage t{};
    Secours s{kDebut, 42};
    EXPECT_EQ(
        kAnnonce + "\n" + Question(kAncien, n) + "\n" + Reprise(kAncien, n),
        Reprendre(d, "o\n", t, s));
  }
}

// Each interrupted counting can be had, newest first; of one counting's
// copies (one start, the eggs of one the first of the other's) the newest
// write, its highest rank, is offered, and taking it up removes the others.
// One counting's copies are the files of its identity: two runs started in
// the same second, whose eggs begin one another's, are two countings, and
// a file of the older form (no process) is a counting alone.
TEST(ReprendreSecours, EachCountingNewestFirstItsCopiesAsOne) {
  const string a1 = "comptage-secours-20261214-090000-p7.csv";
  const string a2 = "comptage-secours-20261214-090000-p7-2.csv";
  const string a3 = "comptage-secours-20261214-090000-p8.csv";
  const string ancien = "comptage-secours-20261214-090000.csv";
  const string b = "comptage-secours-20261215-100000-p9.csv";
  FauxDisque d;
  d.fichiers[a1] = TexteExport(Tables(2));  // a copy of a2's first eggs
  d.fichiers[a2] = TexteExport(Tables(4));
  d.fichiers[a3] = TexteExport(Tables(3));  // the same second: another one
  d.fichiers[ancien] = TexteExport(Tables(1));
  d.fichiers[b] = TexteExport(Tables(1));
  TablesComptage t{};
  Secours s{kDebut, 42};
  string reste;
  // In name order: "-2.csv" before ".csv".
  EXPECT_EQ(Interrompu(a2) + Interrompu(a1) + Interrompu(a3) +
                Interrompu(ancien) + Interrompu(b) + "\n" + Question(b, 1) +
                "\n" + Garde(b) + "\n" + Question(a3, 3) + "\n" + Garde(a3) +
                "\n" + Question(a2, 4) + "\n" + Reprise(a2, 4),
            Reprendre(d, "n\nn\no\n5\n", t, s, &reste));
  EXPECT_EQ("5\n", reste);
  EXPECT_EQ(TexteExport(Tables(4)), TexteExport(t));
  EXPECT_EQ(a2, s.nom);
  // Its identity kept: a later rank is of it.
  EXPECT_EQ(7u, s.processus);
  EXPECT_EQ(9, s.debut.heure);
  EXPECT_EQ(0u, d.fichiers.count(a1));  // its copy goes
  EXPECT_EQ(1u, d.fichiers.count(a3));
  EXPECT_EQ(1u, d.fichiers.count(ancien));
  EXPECT_EQ(1u, d.fichiers.count(b));
  EXPECT_EQ(std::set<string>{a2}, d.verrous);

  // The next run offers the others, each alone, the older form last.
  d.verrous.clear();
  d.fichiers.erase(a2);
  TablesComptage t2{};
  Secours s2{kDebut, 43};
  EXPECT_EQ(Interrompu(a3) + Interrompu(ancien) + Interrompu(b) + "\n" +
                Question(b, 1) + "\n" + Garde(b) + "\n" + Question(a3, 3) +
                "\n" + Garde(a3) + "\n" + Question(ancien, 1) + "\n" +
                Reprise(ancien, 1),
            Reprendre(d, "n\nn\no\n", t2, s2));
  EXPECT_EQ(1u, d.fichiers.count(a3));
  // Taken up, a file of the older form gets this run's number.
  EXPECT_EQ(43u, s2.processus);
}

// Two files of the older form of one second are two countings, the form
// telling no process: neither goes as the other's copy, even when one's
// eggs begin the other's.
TEST(ReprendreSecours, TwoOlderFilesOfOneSecondAreTwoCountings) {
  const string un = "comptage-secours-20261214-090000.csv";
  const string deux = "comptage-secours-20261214-090000-2.csv";
  FauxDisque d;
  d.fichiers[un] = TexteExport(Tables(2));
  d.fichiers[deux] = TexteExport(Tables(3));
  TablesComptage t{};
  Secours s{kDebut, 42};
  EXPECT_EQ(Interrompu(deux) + Interrompu(un) + "\n" + Question(deux, 3) +
                "\n" + Reprise(deux, 3),
            Reprendre(d, "o\n", t, s));
  EXPECT_EQ(TexteExport(Tables(2)), d.fichiers.at(un));
  // Taken up and saved, the other one stays, and is offered the next run.
  d.verrous.clear();
  RetirerSecours(d, s, "f.csv");
  LibererSecours(d, s);
  EXPECT_EQ(0u, d.fichiers.count(deux));
  ASSERT_EQ(1u, d.fichiers.count(un));
  TablesComptage t2{};
  Secours s2{kDebut, 43};
  EXPECT_EQ(Interrompu(un) + "\n" + Question(un, 2) + "\n" + Reprise(un, 2),
            Reprendre(d, "o\n", t2, s2));
}

// A killed run's temporary files go once its lock is free; a live run's
// stay; one that holds an intact counting is offered like a recovery file,
// and taken up it goes into this run's recovery file at once.
TEST(ReprendreSecours, WhatAKilledRunLeftGoesOrIsOffered) {
  const string reste = "comptage-temporaire-9-2.tmp";
  FauxDisque d;
  d.fichiers["comptage-temporaire-7-1.tmp"] = "a moitie";
  d.fichiers["comptage-temporaire-8-1.tmp"] = "en cours";
  d.fichiers[reste] = TexteExport(Tables(3));
  d.fichiers["comptage-temporaire-x-1.tmp"] = "pas un nom du programme";
  d.tenus_ailleurs = {"comptage-temporaire-8"};
  TablesComptage t{};
  Secours s{kDebut, 42};
  EXPECT_EQ(
      Interrompu(reste) + "\n" + Question(reste, 3) + "\n" + Reprise(reste, 3),
      Reprendre(d, "o\n", t, s));
  EXPECT_EQ(TexteExport(Tables(3)), TexteExport(t));
  EXPECT_EQ(kNom, s.nom);
  EXPECT_EQ((std::map<string, string>{
                {"comptage-temporaire-8-1.tmp", "en cours"},
                {"comptage-temporaire-x-1.tmp", "pas un nom du programme"},
                {kNom, TexteExport(Tables(3))}}),
            d.fichiers);
  EXPECT_EQ(1u, d.verrous.count(kNom));
  EXPECT_EQ(0u, d.verrous.count(reste));
  EXPECT_EQ(0u, d.verrous.count("comptage-temporaire-7"));
}

// A killed run's next egg, written to a temporary file marked with its
// counting and not yet renamed, is a copy of that counting: offered in its
// place (the newest write of its rank), and once taken up both go, into a new
// rank of the same identity. Where no recovery file can be written, the
// temporary file stays the counting's only file, kept.
TEST(ReprendreSecours, ANextEggLeftInATemporaryFileIsACopy) {
  const string secours = "comptage-secours-20261214-090000-p7.csv";
  const string suivant = "comptage-temporaire-7-1-20261214-090000-p7.tmp";
  for (const bool ecrit : {true, false}) {
    FauxDisque d;
    d.fichiers[secours] = TexteExport(Tables(3));
    d.fichiers[suivant] = TexteExport(Tables(4));
    if (!ecrit)
      d.echoue = [](const string& l) {
        return l.rfind("Creer comptage-temporaire-42", 0) == 0;
      };
    TablesComptage t{};
    Secours s{kDebut, 42};
    const string console = Reprendre(d, "o\n", t, s);
    EXPECT_EQ(Interrompu(secours) + Interrompu(suivant) + "\n" +
                  Question(suivant, 4) + "\n" + Reprise(suivant, 4) +
                  (ecrit ? ""
                         : "Attention : le fichier de secours n'a pas pu etre "
                           "ecrit ; en cas d'interruption, les oeufs saisis "
                           "seraient perdus.\n"),
              console);
    EXPECT_EQ(TexteExport(Tables(4)), TexteExport(t));
    EXPECT_EQ(7u, s.processus);
    const string rang2 = "comptage-secours-20261214-090000-p7-2.csv";
    if (ecrit) {
      EXPECT_EQ(rang2, s.nom);
      EXPECT_EQ((std::map<string, string>{{rang2, TexteExport(Tables(4))}}),
                d.fichiers);
    } else {
      EXPECT_EQ(suivant, s.nom);
      EXPECT_EQ(TexteExport(Tables(4)), d.fichiers[suivant]);
      EXPECT_EQ(0u, d.fichiers.count(secours));  // its older copy goes
    }
  }
}

// A companion left by a killed run goes when its lock is free: a recovery
// file's once the file is gone, a saved file's lock on Windows (its
// identity's name, left by a power cut) at once; one whose recovery file
// is there, or that a run holds, stays. A name that only ends like a lock
// is no companion of the program's: never locked, never removed.
TEST(ReprendreSecours, ACompanionLeftAloneGoes) {
  const string libre = "comptage-verrou-0000abcd-0000000100000002";
  const string tenu = "comptage-verrou-0000abcd-0000000100000003";
  FauxDisque d;
  d.fichiers["comptage-secours-20261214-090000.csv.verrou"] = "";
  d.fichiers["comptage-secours-20261214-090000-2.csv.verrou"] = "";
  d.fichiers["comptage-secours-20261214-090000-3.csv.verrou"] = "";
  d.fichiers["comptage-secours-20261214-090000-3.csv"] = "x";
  d.fichiers[libre + ".verrou"] = "";
  d.fichiers[tenu + ".verrou"] = "";
  // Not the program's names.
  for (const char* autre :
       {"f.csv.verrou", "f.csv", "g.csv.verrou", "g.csv", "notes.verrou",
        "lot A.csv.verrou", "lot A.csv", "comptage-verrou-0000abcd.verrou",
        "comptage-verrou-0000ABCD-0000000100000002.verrou",
        "comptage-secours-2026.csv.verrou"})
    d.fichiers[autre] = "a garder";
  d.tenus_ailleurs = {"comptage-secours-20261214-090000-2.csv", tenu};
  TablesComptage t{};
  Secours s{kDebut, 42};
  Reprendre(d, "", t, s);
  EXPECT_EQ(
      (std::vector<string>{"Verrouiller " + tenu, "Verrouiller " + libre,
                           "Deverrouiller " + libre,
                           "Verrouiller comptage-secours-20261214-090000.csv",
                           "Deverrouiller comptage-secours-20261214-090000.csv",
                           "Verrouiller comptage-secours-20261214-090000-2.csv",
                           "Verrouiller comptage-secours-20261214-090000-3.csv",
                           "Lire comptage-secours-20261214-090000-3.csv",
                           "Deverrouiller "
                           "comptage-secours-20261214-090000-3.csv"}),
      d.journal);
}

// A ".origine" whose recovery file is gone (a crash between the two
// removals) goes when no run holds that name; one whose recovery file a
// live run is about to write (its lock held: the companion comes first)
// stays, and so does one beside its recovery file.
TEST(ReprendreSecours, AnOrigineLeftAloneGoes) {
  const string seul = "comptage-secours-20261214-090000-p7.csv";
  const string ecrit = "comptage-secours-20261214-090000-p8.csv";
  const string garde = "comptage-secours-20261214-090000-p9.csv";
  FauxDisque d;
  d.fichiers[seul + ".origine"] = "/l/a.csv\n";
  d.fichiers[ecrit + ".origine"] = "/l/b.csv\n";
  d.fichiers[garde + ".origine"] = "/l/c.csv\n";
  d.fichiers[garde] = "abime";
  d.tenus_ailleurs = {ecrit};
  TablesComptage t{};
  Secours s{kDebut, 42};
  Reprendre(d, "", t, s);
  EXPECT_EQ(0u, d.fichiers.count(seul + ".origine"));
  EXPECT_EQ(1u, d.fichiers.count(ecrit + ".origine"));
  EXPECT_EQ(1u, d.fichiers.count(garde + ".origine"));
  EXPECT_TRUE(d.verrous.empty());
}

TablesComptage Tables(int n) {
  TablesComptage t{};
  for (int i = 1; i <= n; ++i) StockerOeuf(t, i, i % 3 + 1, i, -i);
  return t;
}

const char kAttention[] =
    "Attention : le fichier de secours n'a pas pu etre ecrit ; en cas "
    "d'interruption, les oeufs saisis seraient perdus.\n";
const char kAJour[] = "Le fichier de secours est de nouveau a jour.\n";

TEST(EcrireSecours, TakesAFreeNameAndKeepsItForTheRun) {
  FauxDisque d;
  d.fichiers[kNom] = "autre run";
  // A link to nothing takes a name too.
  d.symboliques["comptage-secours-20261215-143012-p42-2.csv"] = "parti.csv";
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  EXPECT_EQ("comptage-secours-20261215-143012-p42-3.csv", s.nom);
  EcrireSecours(d, s, Tables(2), out);
  EXPECT_EQ("autre run", d.fichiers[kNom]);
  EXPECT_EQ(TexteExport(Tables(2)), d.fichiers[s.nom]);
  EXPECT_EQ(2u, d.fichiers.size());
  EXPECT_FALSE(d.fichiers.count("parti.csv"));
  EXPECT_EQ("", out.str());
}

// Eggs 2 and 3 cannot be written at all: the operator is told once, and
// once more when egg 4 is safe again.
TEST(EcrireSecours, SaysWhenTheFileIsMissingAndWhenItIsBack) {
  for (const char* etape : {"Creer", "Ecrire", "Synchroniser"}) {
    FauxDisque d;
    Secours s{kDebut, 42};
    std::ostringstream out;
    std::vector<string> apres;
    for (int oeuf = 1; oeuf <= 5; ++oeuf) {
      d.echoue = [&](const string& l) {
        return (oeuf == 2 || oeuf == 3) && l.rfind(etape, 0) == 0;
      };
      EcrireSecours(d, s, Tables(oeuf), out);
      apres.push_back(out.str());
    }
    EXPECT_EQ((std::vector<string>{"", kAttention, kAttention,
                                   string(kAttention) + kAJour,
                                   string(kAttention) + kAJour}),
              apres)
        << etape;
    // Every egg in one file of this run, and no other left.
    ASSERT_EQ(1u, d.fichiers.size()) << etape;
    EXPECT_EQ(TexteExport(Tables(5)), d.fichiers[s.nom]) << etape;
  }
}

// Something put at the recovery file's name during the counting: the next
// egg makes the file again under that name, a link's target untouched, and
// says so once, when it was not the file this run wrote last. A device or
// a pipe there fails the write: the next rank takes every egg.
TEST(EcrireSecours, WhatWasPutAtItsNameIsReplacedNeverWrittenThrough) {
  const string rang2 = "comptage-secours-20261215-143012-p42-2.csv";
  const string recree = "Attention : le fichier de secours " + kNom +
                        " n'etait plus celui de ce comptage ; il est recree.\n";
  static const struct {
    const char* cas;
    bool dit;       // the line said
    bool meme_nom;  // egg 3 in kNom, or in the next rank
  } cas[] = {
      {"rien", false, true},
      {"un lien vers un fichier ailleurs", true, true},
      {"un lien vers /dev/null", true, true},
      {"un lien vers rien", true, true},
      {"un autre fichier", true, true},
      {"supprime", false, true},
      {"un tube", false, false},
  };
  for (const auto& c : cas) {
    const string k = c.cas;
    FauxDisque d;
    d.fichiers["/ailleurs/resultats.csv"] = "a garder";
    d.autres = {"/dev/null"};
    Secours s{kDebut, 42};
    std::ostringstream out;
    EcrireSecours(d, s, Tables(1), out);
    EcrireSecours(d, s, Tables(2), out);
    ASSERT_EQ(kNom, s.nom) << k;
    if (k != "rien" && k != "un autre fichier") d.fichiers.erase(kNom);
    if (k == "un lien vers un fichier ailleurs")
      d.symboliques[kNom] = "/ailleurs/resultats.csv";
    if (k == "un lien vers /dev/null") d.symboliques[kNom] = "/dev/null";
    if (k == "un lien vers rien") d.symboliques[kNom] = "/ailleurs/parti.csv";
    if (k == "un autre fichier") {
      d.fichiers[kNom] = "un autre";
      d.inodes.erase(kNom);
    }
    if (k == "un tube") d.autres.push_back(kNom);
    EcrireSecours(d, s, Tables(3), out);
    EcrireSecours(d, s, Tables(4), out);
    EXPECT_EQ(c.dit ? recree : "", out.str()) << k;
    EXPECT_EQ(c.meme_nom ? kNom : rang2, s.nom) << k;
    EXPECT_EQ(TexteExport(Tables(4)), d.fichiers[s.nom]) << k;
    EXPECT_EQ(0u, d.symboliques.count(kNom)) << k;
    EXPECT_EQ("a garder", d.fichiers["/ailleurs/resultats.csv"]) << k;
    EXPECT_EQ(0u, d.fichiers.count("/ailleurs/parti.csv")) << k;
    EXPECT_EQ(0u, d.fichiers.count("/dev/null")) << k;
  }
}

// The stand-in's failures of this run's recovery file `nom` held open by
// another program, as a spreadsheet holds it on Windows: it can be neither
// replaced nor removed. The temporary file of a write carries the rank it
// is written for.
std::function<bool(const string&)> Tenu(const string& nom) {
  const string rang = nom == kNom ? "" : nom.substr(nom.size() - 6, 2);
  return [nom, rang](const string& l) {
    return l == "Remplacer comptage-temporaire-42-1-20261215-143012-p42" +
                    rang + ".tmp " + nom ||
           l == "Supprimer " + nom;
  };
}

// A spreadsheet holding the file open: it cannot be replaced, so the next
// rank takes every egg, and the held one goes once it is let go.
TEST(EcrireSecours, AFileHeldOpenGivesWayToTheNextRank) {
  FauxDisque d;
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  d.echoue = Tenu(kNom);
  EcrireSecours(d, s, Tables(2), out);
  const string rang2 = "comptage-secours-20261215-143012-p42-2.csv";
  EXPECT_EQ(rang2, s.nom);
  EXPECT_EQ(TexteExport(Tables(2)), d.fichiers[rang2]);
  EXPECT_EQ(TexteExport(Tables(1)), d.fichiers[kNom]);
  EXPECT_EQ("", out.str());
  d.echoue = nullptr;
  EcrireSecours(d, s, Tables(3), out);
  EXPECT_EQ((std::map<string, string>{{rang2, TexteExport(Tables(3))}}),
            d.fichiers);
  EXPECT_TRUE(s.anciens.empty());
}

// An egg undone while the file is held open elsewhere: the undo's write
// goes to the next rank, and killed then, the next run offers that newest
// write, never the older copy with the egg undone. A temporary file a crash
// left is the newest write of the rank its mark tells: newer than the file
// of that rank, older than a higher rank, whatever eggs each holds.
TEST(EcrireSecours, TheNewestWriteStandsForItsCounting) {
  FauxDisque d;
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(9), out);
  d.echoue = Tenu(kNom);
  EcrireSecours(d, s, Tables(8), out);
  const string rang2 = "comptage-secours-20261215-143012-p42-2.csv";
  ASSERT_EQ(rang2, s.nom);
  EXPECT_EQ(TexteExport(Tables(9)), d.fichiers.at(kNom));
  EXPECT_EQ("", out.str());
  d.echoue = nullptr;
  d.verrous.clear();  // killed
  TablesComptage t{};
  Secours suivant{{2026, 12, 16, 8, 0, 0}, 43};
  EXPECT_EQ(Interrompu(rang2) + Interrompu(kNom) + "\n" + Question(rang2, 8) +
                "\n" + Reprise(rang2, 8),
            Reprendre(d, "o\n", t, suivant));
  EXPECT_EQ(TexteExport(Tables(8)), TexteExport(t));

  const string rang1 = "comptage-secours-20261214-090000-p7.csv";
  const string rang3 = "comptage-secours-20261214-090000-p7-3.csv";
  const string de1 = "comptage-temporaire-7-1-20261214-090000-p7.tmp";
  const string de3 = "comptage-temporaire-7-2-20261214-090000-p7-3.tmp";
  static const struct {
    std::map<string, int> copies;  // name -> eggs
    string offerte;
  } cas[] = {
      {{{rang1, 6}, {de1, 5}}, de1},
      {{{rang1, 9}, {rang3, 4}, {de1, 8}}, rang3},
      {{{rang1, 9}, {rang3, 4}, {de3, 3}}, de3},
  };
  for (const auto& c : cas) {
    FauxDisque e;
    for (const auto& [nom, n] : c.copies)
      e.fichiers[nom] = TexteExport(Tables(n));
    TablesComptage pris{};
    Secours s2{kDebut, 42};
    const string console = Reprendre(e, "o\n", pris, s2);
    const int n = c.copies.at(c.offerte);
    EXPECT_NE(string::npos, console.find("\n" + Question(c.offerte, n)))
        << c.offerte << "\n"
        << console;
    EXPECT_EQ(TexteExport(Tables(n)), TexteExport(pris)) << c.offerte;
  }
}

// Every egg undone: the counting's files go, an older rank a held file left
// among them once it can, each lock let go with its file and the folder
// flushed before the call returns; the next egg begins a file of its own,
// the only copy the next run offers.
TEST(EcrireSecours, EveryEggUndoneTakesItsFilesAway) {
  const string rang2 = "comptage-secours-20261215-143012-p42-2.csv";
  TablesComptage autre{};
  StockerOeuf(autre, 1, 9, 8, 7);
  static const struct {
    bool tenu;                 // kNom held open from the second egg on
    std::set<string> restent;  // what the undo cannot take away
    string suivant;            // where the next egg is written
  } cas[] = {{false, {}, kNom}, {true, {kNom}, rang2}};
  for (const auto& c : cas) {
    FauxDisque d;
    Secours s{kDebut, 42};
    std::ostringstream out;
    EcrireSecours(d, s, Tables(1), out);
    if (c.tenu) d.echoue = Tenu(kNom);
    EcrireSecours(d, s, Tables(2), out);
    EcrireSecours(d, s, Tables(1), out);
    d.journal.clear();
    EcrireSecours(d, s, TablesComptage{}, out);
    EXPECT_EQ("", out.str()) << c.tenu;
    EXPECT_EQ("", s.nom) << c.tenu;
    std::set<string> noms;
    for (const auto& f : d.fichiers) noms.insert(f.first);
    EXPECT_EQ(c.restent, noms) << c.tenu;
    // The locks of the counting's names (not the run's temporary files').
    std::set<string> tenus;
    for (const string& v : d.verrous)
      if (v.rfind("comptage-secours-", 0) == 0) tenus.insert(v);
    EXPECT_EQ(c.restent, tenus) << c.tenu;
    ASSERT_FALSE(d.journal.empty());
    EXPECT_EQ(0u, d.journal.back().rfind("SynchroniserDossier ", 0))
        << d.journal.back();

    d.echoue = nullptr;
    EcrireSecours(d, s, autre, out);
    EXPECT_EQ("", out.str()) << c.tenu;
    EXPECT_EQ(c.suivant, s.nom) << c.tenu;
    EXPECT_EQ((std::map<string, string>{{c.suivant, TexteExport(autre)}}),
              d.fichiers);
    d.verrous.clear();  // killed
    TablesComptage t{};
    Secours suivant{{2026, 12, 16, 8, 0, 0}, 43};
    const string console = Reprendre(d, "o\n", t, suivant);
    // One counting offered, of the egg typed after the undo.
    const string offre = Interrompu(c.suivant) + "\nReprendre le comptage de " +
                         c.suivant + " (1 oeuf)\n";
    EXPECT_EQ(offre, console.substr(0, offre.size())) << console;
    EXPECT_EQ(string::npos, console.find("Reprendre", offre.size())) << console;
    EXPECT_EQ(Reprise(c.suivant, 1),
              console.substr(console.size() - Reprise(c.suivant, 1).size()));
    EXPECT_EQ(TexteExport(autre), TexteExport(t));
  }
}

// A new rank is taken above every rank of the run's start in the folder:
// a lower one would pass for an older copy. Held twice, as a spreadsheet
// holds a file on Windows, then killed: the next run offers every egg.
TEST(EcrireSecours, ANewRankIsAboveEveryRankOfItsStart) {
  const string rang2 = "comptage-secours-20261215-143012-p42-2.csv";
  const string rang3 = "comptage-secours-20261215-143012-p42-3.csv";
  FauxDisque d;
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  d.echoue = Tenu(kNom);
  EcrireSecours(d, s, Tables(2), out);
  d.echoue = nullptr;
  EcrireSecours(d, s, Tables(3), out);  // rank 1 freed, and removed
  EXPECT_EQ(0u, d.fichiers.count(kNom));
  d.echoue = Tenu(rang2);
  EcrireSecours(d, s, Tables(4), out);
  EcrireSecours(d, s, Tables(5), out);
  EXPECT_EQ(rang3, s.nom);
  EXPECT_EQ(0u, d.fichiers.count(kNom));
  EXPECT_EQ(TexteExport(Tables(3)), d.fichiers[rang2]);
  EXPECT_EQ(TexteExport(Tables(5)), d.fichiers[rang3]);
  EXPECT_EQ("", out.str());

  d.verrous.clear();  // killed: the system lets its locks go
  d.echoue = nullptr;
  TablesComptage t{};
  Secours suivant{{2026, 12, 16, 8, 0, 0}, 42};
  EXPECT_EQ(Interrompu(rang2) + Interrompu(rang3) + "\n" + Question(rang3, 5) +
                "\n" + Reprise(rang3, 5),
            Reprendre(d, "o\n", t, suivant));
  EXPECT_EQ(TexteExport(Tables(5)), TexteExport(t));
  EXPECT_EQ((std::map<string, string>{{rang3, TexteExport(Tables(5))}}),
            d.fichiers);
}

// A rank that no file bears but another run has locked is about to be
// that run's: it is passed over.
TEST(EcrireSecours, ARankLockedElsewhereIsNotTaken) {
  FauxDisque d;
  d.tenus_ailleurs = {kNom};
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  EXPECT_EQ("comptage-secours-20261215-143012-p42-2.csv", s.nom);
  EXPECT_EQ(0u, d.fichiers.count(kNom));
  EXPECT_EQ("", out.str());
}

// A new name whose write failed only at the folder's flush bears the
// counting: it is the run's file, with its lock, and the warning is said.
TEST(EcrireSecours, ANameWrittenButNotFlushedIsTheRuns) {
  FauxDisque d;
  d.echoue = [](const string& l) {
    return l.rfind("SynchroniserDossier", 0) == 0;
  };
  Secours s{kDebut, 42};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  EXPECT_EQ(kNom, s.nom);
  EXPECT_EQ(1, s.oeufs);
  EXPECT_EQ(1u, d.verrous.count(kNom));
  EXPECT_EQ(TexteExport(Tables(1)), d.fichiers[kNom]);
  EXPECT_EQ(kAttention, out.str());
}

// Nothing can be written in the folder: each egg tries two names, not a
// thousand, and the warning is said once.
TEST(EcrireSecours, AFolderThatCannotBeWrittenCostsTwoTries) {
  FauxDisque d;
  d.echoue = [](const string& l) { return l.rfind("Creer", 0) == 0; };
  Secours s{kDebut, 42};
  std::ostringstream out;
  for (int oeuf = 1; oeuf <= 3; ++oeuf) EcrireSecours(d, s, Tables(oeuf), out);
  EXPECT_EQ(
      6, std::count_if(d.journal.begin(), d.journal.end(), [](const string& l) {
        return l.rfind("Nature", 0) == 0;
      }));
  EXPECT_EQ(kAttention, out.str());
  EXPECT_TRUE(s.nom.empty());
}

// Only an export the program would write is read back: its eggs, written
// again, give the same bytes.
TEST(RelireExport, OnlyWhatTheProgramWrites) {
  TablesComptage extremes{};
  for (int32_t n = 1; n <= NombreOeufsMax; ++n)
    StockerOeuf(extremes, n, n % 3 == 0 ? 2147483647 : n % 12 + 1,
                n % 2 ? -2147483647 - 1 : 2147483647, 0);
  const string cinq = TexteExport(Tables(5));
  const auto changer = [&cinq](const string& de, const string& vers) {
    string t = cinq;
    return t.replace(t.find(de), de.size(), vers);
  };
  string lf = cinq;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  static const struct Cas {
    const char* cas;
    string octets;
    int32_t oeufs;  // -1: refused
  } cas[] = {
      {"5 eggs", cinq, 5},
      {"1 egg", TexteExport(Tables(1)), 1},
      {"100 eggs, the longest numbers", TexteExport(extremes), 100},
      {"no egg", TexteExport(Tables(0)), 0},
      {"a cell changed", changer("\r\n3\t1\t3\t-3\r\n", "\r\n3\t1\t4\t-3\r\n"),
       -1},
      {"a line cut", cinq.substr(0, cinq.size() - 10), -1},
      {"a line more", cinq + "\r\n", -1},
      {"LF for CR LF", lf, -1},
      {"a leading zero", changer("\r\n3\t1\t3\t", "\r\n3\t01\t3\t"), -1},
      {"a plus sign", changer("\r\n3\t1\t3\t", "\r\n3\t+1\t3\t"), -1},
      {"-0", changer("\r\n3\t1\t3\t", "\r\n3\t1\t-0\t"), -1},
      {"out of range", changer("\t-5\r\n", "\t-2147483649\r\n"), -1},
      {"eggs out of order", changer("\r\n3\t", "\r\n4\t"), -1},
      {"empty", "", -1},
      {"too big", cinq + string(kTailleExportMax, ' '), -1},
  };
  for (const Cas& c : cas) {
    TablesComptage t = Tables(2);
    const bool lu = RelireExport(c.octets, t);
    EXPECT_EQ(c.oeufs >= 0, lu) << c.cas;
    EXPECT_EQ(c.oeufs >= 0 ? c.oeufs : 2, t.NombreOeufs) << c.cas;
    if (lu) {
      EXPECT_EQ(c.octets, TexteExport(t)) << c.cas;
    }
  }
  EXPECT_LT(TexteExport(extremes).size(), kTailleExportMax / 4);
}

// The checks that keep the tables' indexes in bounds, each alone: the files
// are otherwise what the program would write for those eggs. A stage of 13
// has no block, nor would a stage below 1, so only the egg's row changes;
// with every egg at stage 13, a 101st egg changes only its row and the
// averages' ranges.
TEST(RelireExport, RefusesWhatTheTablesCannotHold) {
  TablesComptage deux{};
  StockerOeuf(deux, 1, 2, 3, 4);
  StockerOeuf(deux, 2, 13, 5, 6);
  const string treize = TexteExport(deux);
  const auto stade = [&treize](const string& s) {
    string t = treize;
    const string de = "\r\n2\t13\t5\t6\r\n";
    return t.replace(t.find(de), de.size(), "\r\n2\t" + s + "\t5\t6\r\n");
  };
  TablesComptage cent{};
  for (int32_t n = 1; n <= NombreOeufsMax; ++n) StockerOeuf(cent, n, 13, n, 1);
  string cent_un = TexteExport(cent);
  cent_un.insert(cent_un.find("Moyennes"), "101\t13\t0\t0\r\n");
  for (const string de : {"les 100 Oeufs", "104)", "104)", "104)"}) {
    const size_t ici = cent_un.find(de);
    ASSERT_NE(string::npos, ici) << de;
    cent_un.replace(ici, de.size(), de == "104)" ? "105)" : "les 101 Oeufs");
  }
  static const struct {
    const char* cas;
    string octets;
  } refuses[] = {
      {"stage 0", stade("0")},
      {"stage -1", stade("-1")},
      {"stage -2000000000", stade("-2000000000")},
      {"11 digits", stade("20000000000")},
      {"a 101st egg", cent_un},
  };
  TablesComptage t{};
  ASSERT_TRUE(RelireExport(treize, t));
  ASSERT_TRUE(RelireExport(TexteExport(cent), t));
  for (const auto& c : refuses) {
    TablesComptage u = Tables(2);
    EXPECT_FALSE(RelireExport(c.octets, u)) << c.cas;
    EXPECT_EQ(2, u.NombreOeufs) << c.cas;
  }
}

// A whole run on a disk in memory.
struct Passage {
  string console;
  int statut;
  FauxDisque disque;
};

void Executer(const string& entree, Passage& r) {
  std::istringstream in(entree);
  std::ostringstream out;
  r.statut = ExecuterComptage(in, out, r.disque, kDebut);
  r.console = out.str();
}

// Index of the first journal line starting with `debut`, from `depuis`.
size_t Ligne(const std::vector<string>& journal, const string& debut,
             size_t depuis = 0) {
  for (size_t i = depuis; i < journal.size(); ++i)
    if (journal[i].rfind(debut, 0) == 0) return i;
  return journal.size();
}

TEST(ExecuterComptage, RecoveryAfterEveryEggRemovedAfterTheExport) {
  Passage r;
  Executer("1\n2\n3\no\n4\n5\n6\no\n0\no\nf.csv\n", r);
  ASSERT_EQ(0, r.statut);
  const std::vector<string>& j = r.disque.journal;
  // Each write: whole content, flushed, closed, then renamed over the name.
  // The recovery file's temporary name carries its counting's identity.
  const string tmp = "comptage-temporaire-42-1-20261215-143012-p42.tmp";
  size_t renomme = Ligne(j, "Renommer " + tmp + " " + kNom);
  size_t remplace = Ligne(j, "Remplacer " + tmp + " " + kNom);
  ASSERT_LT(remplace, j.size());
  EXPECT_LT(Ligne(j, "Synchroniser " + tmp), renomme);
  EXPECT_LT(Ligne(j, "Synchroniser " + tmp, renomme), remplace);
  // Removed only once the export is in place.
  // The export's too: one a crash leaves is a copy of its counting.
  size_t exporte = Ligne(j, "Remplacer " + tmp + " f.csv");
  ASSERT_LT(exporte, j.size());
  EXPECT_LT(exporte, Ligne(j, "Supprimer " + kNom));
  EXPECT_EQ((std::vector<string>{"f.xlsx", "f.csv"}), r.disque.Lister());
}

// Once the export is written the recovery file goes, then its lock, then
// the folder is flushed, all before the workbook: a crash after the export
// never offers a saved counting again.
TEST(ExecuterComptage, TheRemovalIsDurableBeforeTheWorkbook) {
  Passage r;
  Executer("1\n2\n3\no\n0\no\nf.csv\n", r);
  ASSERT_EQ(0, r.statut);
  const std::vector<string>& j = r.disque.journal;
  const size_t supprime = Ligne(j, "Supprimer " + kNom);
  const size_t lache = Ligne(j, "Deverrouiller " + kNom);
  const size_t synchronise = Ligne(j, "SynchroniserDossier " + kNom, lache);
  ASSERT_LT(synchronise, j.size());
  EXPECT_LT(supprime, lache);
  EXPECT_LT(synchronise, Ligne(j, "CreerDossierPrive"));
}

// A copy of the counting taken up that cannot be removed at the end is
// said, after the workbook's line.
TEST(ExecuterComptage, ACopyThatCannotBeRemovedIsSaid) {
  const string copie = "comptage-secours-20261214-090000-p7.csv";
  const string tete = "comptage-secours-20261214-090000-p7-2.csv";
  Passage r;
  r.disque.fichiers[tete] = TexteExport(Tables(3));
  r.disque.fichiers[copie] = TexteExport(Tables(2));
  r.disque.echoue = [&copie](const string& l) {
    return l == "Supprimer " + copie;
  };
  Executer("o\n0\no\nf.csv\n", r);
  ASSERT_EQ(0, r.statut);
  const string fin =
      "Classeur enregistre : /faux/f.xlsx\nLe fichier de "
      "secours " +
      copie +
      " n'a pas pu etre supprime ; son comptage est "
      "enregistre dans /faux/f.csv.\n";
  ASSERT_LE(fin.size(), r.console.size());
  EXPECT_EQ(fin, r.console.substr(r.console.size() - fin.size()));
  EXPECT_EQ(1u, r.disque.fichiers.count(copie));
  EXPECT_EQ(0u, r.disque.fichiers.count(tete));
  EXPECT_TRUE(r.disque.verrous.empty());
}

TEST(ExecuterComptage, TheRecoveryFileStaysWhenNoExportIsWritten) {
  Passage r;
  r.disque.interdits = {"absent/f.csv"};
  Executer("1\n2\n3\no\n4\n5\n6\no\n0\no\nabsent/f.csv\n", r);
  EXPECT_EQ(1, r.statut);
  TablesComptage deux{};
  StockerOeuf(deux, 1, 1, 2, 3);
  StockerOeuf(deux, 2, 4, 5, 6);
  EXPECT_EQ((std::map<string, string>{{kNom, TexteExport(deux)}}),
            r.disque.fichiers);
}

// A run that saves nothing ends saying where its eggs are: all in the
// recovery file, the first ones when its writes failed later, or none.
TEST(ExecuterComptage, NothingSavedSaysWhereTheEggsAre) {
  const string deux = "1\n2\n3\no\n4\n5\n6\no\n";
  const string trois = deux + "7\n8\n9\no\n";
  const string chemin = "/faux/" + kNom;
  static const struct {
    string entree;
    int renommages;  // renames that go through; -1: all
    string fin;      // the console's last line
  } cas[] = {
      {deux + "0\no\nabsent/f.csv\n", -1,
       "Les 2 oeufs saisis sont gardes dans " + chemin + ".\n"},
      {"1\n2\n3\no\n0\no\nabsent/f.csv\n", -1,
       "L'oeuf saisi est garde dans " + chemin + ".\n"},
      {deux + "0\no\nveille.csv\n", -1,
       "Les 2 oeufs saisis sont gardes dans " + chemin + ".\n"},
      {trois + "0\no\nabsent/f.csv\n", 1,
       "Seul le premier oeuf sur 3 est garde dans " + chemin + ".\n"},
      {trois + "0\no\nabsent/f.csv\n", 2,
       "Seuls les 2 premiers oeufs sur 3 sont gardes dans " + chemin + ".\n"},
      {deux + "0\no\nabsent/f.csv\n", 0,
       "Les 2 oeufs saisis n'ont pu etre gardes dans aucun fichier.\n"},
      {"1\n2\n3\no\n0\no\nabsent/f.csv\n", 0,
       "L'oeuf saisi n'a pu etre garde dans aucun fichier.\n"},
  };
  for (const auto& c : cas) {
    Passage r;
    r.disque.interdits = {"absent/f.csv"};
    r.disque.fichiers["veille.csv"] = "hier";
    int passes = 0;
    r.disque.echoue = [&c, &passes](const string& l) {
      const bool renomme =
          l.rfind("Renommer", 0) == 0 || l.rfind("Remplacer", 0) == 0;
      if (!renomme || c.renommages < 0) return false;
      return passes++ >= c.renommages;
    };
    Executer(c.entree, r);
    EXPECT_EQ(1, r.statut) << c.entree;
    const size_t debut = r.console.rfind('\n', r.console.size() - 2) + 1;
    EXPECT_EQ(c.fin, r.console.substr(debut)) << c.entree;
  }
}

TEST(ExecuterComptage, NoEggNoRecoveryFile) {
  Passage r;
  Executer("0\no\n", r);
  EXPECT_EQ(0, r.statut);
  EXPECT_EQ((std::vector<string>{"data.xlsx", "data"}), r.disque.Lister());
  EXPECT_EQ(r.disque.journal.size(),
            Ligne(r.disque.journal, "Nature comptage-secours"));
}

// The operator types the recovery file's name: refused, its eggs kept;
// then a good name, and the recovery file goes.
TEST(ExecuterComptage, TheRecoveryFilesNameIsRefused) {
  Passage r;
  Executer("1\n2\n3\no\n0\no\n" + kNom + "\n", r);
  EXPECT_EQ(1, r.statut);
  EXPECT_NE(string::npos,
            r.console.find("Impossible d'ecrire " + kNom +
                           " : c'est le nom d'un fichier de secours.\n"));
  TablesComptage un{};
  StockerOeuf(un, 1, 1, 2, 3);
  EXPECT_EQ((std::map<string, string>{{kNom, TexteExport(un)}}),
            r.disque.fichiers);
  Passage s;
  Executer("1\n2\n3\no\n0\no\n" + kNom + "\nf.csv\n", s);
  EXPECT_EQ(0, s.statut);
  EXPECT_EQ((std::vector<string>{"f.xlsx", "f.csv"}), s.disque.Lister());
}

// A recovery file that cannot be written is said once, after the echo of
// the egg it failed for; the rest of the run is as usual.
TEST(ExecuterComptage, AFailingRecoveryIsSaidOnceAndChangesNothingElse) {
  const string entree = "1\n2\n3\no\n4\n5\n6\no\n0\no\nf.csv\n";
  Passage bon, mauvais;
  Executer(entree, bon);
  // Every rename to a recovery file fails, at every egg.
  mauvais.disque.echoue = [](const string& l) {
    return l.rfind("Renommer", 0) == 0;
  };
  Executer(entree, mauvais);
  string attendu = bon.console;
  const string echo = "NombreStade[1]=1\n";
  attendu.insert(attendu.find(echo) + echo.size(), kAttention);
  EXPECT_EQ(attendu, mauvais.console);
  EXPECT_EQ(bon.statut, mauvais.statut);
  EXPECT_EQ((std::vector<string>{"f.xlsx", "f.csv"}), mauvais.disque.Lister());
}

// How many times `texte` holds `mot`.
size_t CompterLignes(const string& texte, const string& mot) {
  size_t n = 0;
  for (size_t p = texte.find(mot); p != string::npos;
       p = texte.find(mot, p + 1))
    ++n;
  return n;
}

// The 100th egg's echo, then the recovery file's line when its write
// changed what is said, then the end of entry, then the list.
TEST(ExecuterComptage, TheHundredthEggsRecoveryLineComesBeforeTheEnd) {
  string entree;
  for (int n = 1; n <= NombreOeufsMax; ++n)
    entree +=
        std::to_string(n % 14 + 1) + "\n" + std::to_string(n) + "\n0\no\n";
  entree += "f.csv\n";
  const string fin =
      "\nLe centieme oeuf est saisi : la saisie est terminee.\nListe "
      "globale\n";
  static const struct {
    int echoue;  // the egg whose recovery write fails (0: none)
    string apres;
  } cas[] = {
      {0, fin},
      {100, kAttention + fin},
      {99, kAJour + fin},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    std::istringstream in(entree);
    std::ostringstream out;
    d.echoue = [&out, &c](const string& l) {
      const string vu = out.str();
      int echos = 0;
      for (size_t p = vu.find("Remplissage"); p != string::npos;
           p = vu.find("Remplissage", p + 1))
        ++echos;
      // The export's own rename, after the list, goes through.
      return echos == c.echoue && vu.find("Liste globale") == string::npos &&
             (l.rfind("Renommer ", 0) == 0 || l.rfind("Remplacer ", 0) == 0);
    };
    ASSERT_EQ(0, ExecuterComptage(in, out, d, kDebut)) << c.echoue;
    const string console = out.str();
    const size_t echo = console.find("StadeOeuf[100]=");
    ASSERT_NE(string::npos, echo) << c.echoue;
    const size_t apres = console.find('\n', echo) + 1;
    EXPECT_EQ(c.apres, console.substr(apres, c.apres.size())) << c.echoue;
    // Said once, and by nothing else.
    EXPECT_EQ(console.find("centieme"), console.rfind("centieme")) << c.echoue;
    EXPECT_EQ(c.echoue == 100  ? 1u
              : c.echoue == 99 ? 2u
                               : 0u,
              CompterLignes(console, "de secours"))
        << c.echoue;
  }
}

// A counting taken up goes on from its last egg, as if it had never
// stopped (a failed read keeps the last egg's values); the export and its
// workbook are the whole counting's, dated from its start; its recovery
// file and lock go after the export.
TEST(ExecuterComptage, ACountingTakenUpGoesOnFromItsLastEgg) {
  static const struct {
    const char* entree;
    int32_t oeufs_avant;
    TablesComptage exporte;
    bool repris;
  } cas[] = {
      {"o\n5\n6\n7\no\n0\no\nf.csv\n", 3,
       [] {
         TablesComptage t = Tables(3);
         StockerOeuf(t, 4, 5, 6, 7);
         return t;
       }(),
       true},
      {"n\n2\n3\n4\no\n0\no\nf.csv\n", 3,
       [] {
         TablesComptage t{};
         StockerOeuf(t, 1, 2, 3, 4);
         return t;
       }(),
       false},
      {"2\n3\n4\no\n0\no\nf.csv\n", 3,
       [] {
         TablesComptage t{};
         StockerOeuf(t, 1, 2, 3, 4);
         return t;
       }(),
       false},
      {"o\nf.csv\n", 100, Tables(100), true},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers[kAncien] = TexteExport(Tables(c.oeufs_avant));
    std::istringstream in(c.entree);
    std::ostringstream out;
    DateHeure date{};
    ASSERT_EQ(
        0, ExecuterComptage(in, out, d, kDebut,
                            [&](Disque&, const string&, const TablesComptage&,
                                const Commencement& debut) {
                              date = debut.quand;
                              return true;
                            }))
        << c.entree;
    const string console = out.str();
    const string question = string(56, '=') + "\n\n" + kAnnonce + "\n" +
                            Question(kAncien, c.oeufs_avant) + "\n";
    const string suite =
        c.repris ? Reprise(kAncien, c.oeufs_avant) +
                       (c.oeufs_avant < 100
                            ? "\nOeuf: 4, Stade = "
                            : "\nLe centieme oeuf est saisi : la saisie est "
                              "terminee.\nListe globale\n")
                 : Garde(kAncien) + "\nOeuf: 1, Stade = ";
    EXPECT_NE(string::npos, console.find(question + suite)) << console;
    EXPECT_EQ(TexteExport(c.exporte), d.fichiers["f.csv"]) << c.entree;
    std::map<string, string> restent = {{"f.csv", TexteExport(c.exporte)}};
    if (!c.repris) restent[kAncien] = TexteExport(Tables(c.oeufs_avant));
    EXPECT_EQ(restent, d.fichiers) << c.entree;
    EXPECT_TRUE(d.verrous.empty()) << c.entree;
    EXPECT_EQ(c.repris ? 14 : 15, date.jour) << c.entree;
  }
}

// A counting going on in another window is named so, and never offered.
TEST(ExecuterComptage, ACountingGoingOnElsewhereIsLeftAlone) {
  Passage r;
  r.disque.fichiers[kAncien] = TexteExport(Tables(3));
  r.disque.tenus_ailleurs = {kAncien};
  Executer("1\n2\n3\no\n0\no\nf.csv\n", r);
  EXPECT_NE(string::npos,
            r.console.find(string(56, '=') +
                           "\n\nComptage en cours dans une autre fenetre : " +
                           kAncien + "\n\n\nOeuf: 1, Stade = "));
  EXPECT_EQ(TexteExport(Tables(3)), r.disque.fichiers[kAncien]);
  EXPECT_EQ(0, r.statut);
}

// A window the program has to itself (a double-click: the console's only
// process) waits for Entree after the last line, unless the input has ended
// already; a console shared with a shell, or a pipe, does not.
TEST(ExecuterComptage, AWindowOfItsOwnWaitsForEntree) {
  static const struct {
    bool console;
    unsigned long processus;
    bool seule;
  } fenetres[] = {
      {true, 1, true}, {true, 2, false}, {false, 0, false}, {false, 1, false}};
  for (const auto& f : fenetres)
    EXPECT_EQ(f.seule, FenetreASoi(f.console, f.processus))
        << f.console << " " << f.processus;

  const string pause = "\nAppuyer sur Entree pour fermer cette fenetre.";
  // The name typed, the input going on: the pause. The input ended at the
  // name prompt ("data" is written): none.
  for (const string& nom : {string("f.csv\n\n"), string("")}) {
    FauxDisque d;
    std::istringstream in("1\n2\n3\no\n0\no\n" + nom);
    std::ostringstream out;
    EXPECT_EQ(0, ExecuterComptage(in, out, d, kDebut, EcrireClasseur, true));
    const string console = out.str();
    const string fin = string("Classeur enregistre : /faux/") +
                       (nom.empty() ? "data" : "f") + ".xlsx\n";
    ASSERT_NE(string::npos, console.find(fin)) << console;
    EXPECT_EQ(nom.empty() ? fin : fin + pause,
              console.substr(console.find(fin)));
  }
}

}  // namespace
