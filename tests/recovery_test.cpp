// The recovery file: its name, the notice at start, and its writes through
// a whole run against a disk in memory.

#include "files/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "run.h"
#include "sheet/csv.h"
#include "system/console.h"

namespace {

using std::string;

const DateHeure kDebut = {2026, 12, 15, 14, 30, 12};
const string kNom = "comptage-secours-20261215-143012.csv";

TEST(NomSecours, DateAndTimeThenTheRank) {
  EXPECT_EQ(kNom, NomSecours(kDebut, 1));
  EXPECT_EQ("comptage-secours-20261215-143012-2.csv", NomSecours(kDebut, 2));
  EXPECT_EQ("comptage-secours-20270102-030405-13.csv",
            NomSecours({2027, 1, 2, 3, 4, 5}, 13));
}

TEST(EstNomSecours, OnlyTheNamesOfTheForm) {
  static const struct {
    const char* nom;
    bool secours;
  } cas[] = {
      {"comptage-secours-20261215-143012.csv", true},
      {"comptage-secours-20261215-143012-2.csv", true},
      {"comptage-secours-20261215-143012-10.csv", true},
      {"comptage-secours-20261215-143012-.csv", false},
      {"comptage-secours-20261215-143012-02.csv", false},
      {"comptage-secours-20261215-143012-x.csv", false},
      {"comptage-secours-2026121-143012.csv", false},
      {"comptage-secours-20261215_143012.csv", false},
      {"comptage-secours-20261215-143012.csv.tmp", false},
      {"comptage-secours-20261215-143012.CSV", false},
      {"comptage-temporaire-42-1.tmp", false},
      {"comptage-15-12.csv", false},
  };
  for (const auto& c : cas) EXPECT_EQ(c.secours, EstNomSecours(c.nom)) << c.nom;
}

// Reads what the notice and the offer print, and what they leave unread.
string Reprendre(FauxDisque& d, const string& entree, TablesComptage& t,
                 Secours& s, string* reste = nullptr) {
  std::istringstream in(entree);
  Lecteur lecteur{&in};
  std::ostringstream out;
  ReprendreSecours(lecteur, out, d, t, s);
  if (reste != nullptr) {
    std::ostringstream suite;
    suite << in.rdbuf();
    *reste =
        string(lecteur.tampon + lecteur.debut, lecteur.fin - lecteur.debut) +
        suite.str();
  }
  return out.str();
}

TEST(ReprendreSecours, NamesEveryFileAndSaysTheNewestUnreadable) {
  FauxDisque d;
  TablesComptage t{};
  Secours s{kDebut};
  d.fichiers["comptage-15-12.csv"] = "";
  EXPECT_EQ("", Reprendre(d, "", t, s));

  // The newest: the latest start, then the highest rank ("-10" after
  // "-9"), other than one a running program holds.
  for (const char* nom :
       {"comptage-secours-20261215-143012.csv",
        "comptage-secours-20261215-143012-9.csv",
        "comptage-secours-20261215-143012-10.csv",
        "comptage-secours-20251231-235959.csv",
        "comptage-secours-20261216-080000.csv", "comptage-temporaire-7-1.tmp"})
    d.fichiers[nom] = "pas un export";
  d.tenus_ailleurs = {"comptage-secours-20261216-080000.csv"};
  EXPECT_EQ(
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20251231-235959.csv\n"
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20261215-143012-10.csv\n"
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20261215-143012-9.csv\n"
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20261215-143012.csv\n"
      "Comptage en cours dans une autre fenetre : "
      "comptage-secours-20261216-080000.csv\n"
      "Le fichier comptage-secours-20261215-143012-10.csv ne peut pas etre "
      "repris : il ne contient pas un comptage intact.\n\n",
      Reprendre(d, "3\n", t, s));
  EXPECT_EQ(7u, d.fichiers.size());
  EXPECT_EQ(0, t.NombreOeufs);
  EXPECT_TRUE(s.nom.empty());
  EXPECT_TRUE(d.verrous.empty());
}

TablesComptage Tables(int n);

const string kAncien = "comptage-secours-20261214-090000-2.csv";
const string kAnnonce =
    "Comptage interrompu garde dans le fichier " + kAncien + "\n\n";

// o takes the counting up, with its start and its lock; n, anything else
// or the end of the input leave it, and leave unread what is not an
// answer.
TEST(ReprendreSecours, TheAnswer) {
  static const struct {
    const char* entree;
    bool repris;
    const char* reste;
  } cas[] = {
      {"o\n4\n", true, "4\n"},
      {"O x y\n4\n", true, "4\n"},
      {"  oui\n", true, ""},
      {"n\n4\n", false, "4\n"},
      {"Non merci\n4\n", false, "4\n"},
      {"3\n2\n", false, "3\n2\n"},
      {"\n\n 3\n", false, "3\n"},
      {"", false, ""},
      {"x o\n", false, "x o\n"},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers[kAncien] = TexteExport(Tables(3));
    TablesComptage t{};
    Secours s{kDebut};
    string reste;
    EXPECT_EQ(
        kAnnonce +
            "Reprendre ce comptage (3 oeufs) (n pour non, o pour oui) "
            "?  \n" +
            (c.repris ? "Reprise du comptage : 3 oeufs deja saisis.\n" : ""),
        Reprendre(d, c.entree, t, s, &reste))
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
    Secours s{kDebut};
    const string oeufs = n == 1 ? "1 oeuf" : "100 oeufs";
    EXPECT_EQ(kAnnonce + "Reprendre ce comptage (" + oeufs +
                  ") (n pour non, o pour oui) ?  \nReprise du comptage : " +
                  oeufs + (n == 1 ? " deja saisi.\n" : " deja saisis.\n"),
              Reprendre(d, "o\n", t, s));
  }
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
  d.symboliques["comptage-secours-20261215-143012-2.csv"] = "parti.csv";
  Secours s{kDebut};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  EXPECT_EQ("comptage-secours-20261215-143012-3.csv", s.nom);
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
    Secours s{kDebut};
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

// A spreadsheet holding the file open: it cannot be replaced, so the next
// rank takes every egg, and the held one goes once it is let go.
TEST(EcrireSecours, AFileHeldOpenGivesWayToTheNextRank) {
  FauxDisque d;
  Secours s{kDebut};
  std::ostringstream out;
  EcrireSecours(d, s, Tables(1), out);
  d.echoue = [](const string& l) {
    return l == "Remplacer comptage-temporaire-42-1.tmp " + kNom ||
           l == "Supprimer " + kNom;
  };
  EcrireSecours(d, s, Tables(2), out);
  const string rang2 = "comptage-secours-20261215-143012-2.csv";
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

// Nothing can be written in the folder: each egg tries two names, not a
// thousand, and the warning is said once.
TEST(EcrireSecours, AFolderThatCannotBeWrittenCostsTwoTries) {
  FauxDisque d;
  d.echoue = [](const string& l) { return l.rfind("Creer", 0) == 0; };
  Secours s{kDebut};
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
  const string tmp = "comptage-temporaire-42-1.tmp";
  size_t renomme = Ligne(j, "Renommer " + tmp + " " + kNom);
  size_t remplace = Ligne(j, "Remplacer " + tmp + " " + kNom);
  ASSERT_LT(remplace, j.size());
  EXPECT_LT(Ligne(j, "Synchroniser " + tmp), renomme);
  EXPECT_LT(Ligne(j, "Synchroniser " + tmp, renomme), remplace);
  // Removed only once the export is in place.
  size_t exporte = Ligne(j, "Remplacer " + tmp + " f.csv");
  ASSERT_LT(exporte, j.size());
  EXPECT_LT(exporte, Ligne(j, "Supprimer " + kNom));
  EXPECT_EQ((std::vector<string>{"f.xlsx", "f.csv"}), r.disque.Lister());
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
                                const DateHeure& debut) {
                              date = debut;
                              return true;
                            }))
        << c.entree;
    const string console = out.str();
    const string n = std::to_string(c.oeufs_avant);
    const string question = string(56, '=') + "\n\n" + kAnnonce +
                            "Reprendre ce comptage (" + n +
                            " oeufs) (n pour non, o pour oui) ?  \n";
    const string suite =
        c.repris ? "Reprise du comptage : " + n + " oeufs deja saisis.\n" +
                       (c.oeufs_avant < 100 ? "\nOeuf: 4, Stade = "
                                            : "Liste globale\n")
                 : "\nOeuf: 1, Stade = ";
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
