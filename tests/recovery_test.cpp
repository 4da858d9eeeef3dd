// The recovery file: its name, the notice at start, and its writes through
// a whole run against a disk in memory.

#include "output/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "output/csv.h"
#include "run.h"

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

TEST(AnnoncerSecours, OneLinePerEarlierFileOldestFirst) {
  FauxDisque d;
  std::ostringstream rien;
  d.fichiers["comptage-15-12.csv"] = "";
  AnnoncerSecours(rien, d);
  EXPECT_EQ("", rien.str());

  d.fichiers["comptage-secours-20261215-143012.csv"] = "a";
  d.fichiers["comptage-secours-20251231-235959.csv"] = "b";
  d.fichiers["comptage-temporaire-7-1.tmp"] = "c";
  std::ostringstream out;
  AnnoncerSecours(out, d);
  EXPECT_EQ(
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20251231-235959.csv\n"
      "Comptage interrompu garde dans le fichier "
      "comptage-secours-20261215-143012.csv\n\n",
      out.str());
  EXPECT_EQ(4u, d.fichiers.size());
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

TEST(ExecuterComptage, TheNoticeComesAfterTheBanner) {
  Passage r;
  r.disque.fichiers["comptage-secours-20261214-090000.csv"] = "hier";
  Executer("0\no\n", r);
  const string banniere = string(56, '=') + "\n\n";
  EXPECT_NE(
      string::npos,
      r.console.find(banniere + "Comptage interrompu garde dans le fichier "
                                "comptage-secours-20261214-090000.csv\n\n"
                                "\nOeuf: 1, Stade = "));
  EXPECT_EQ("hier", r.disque.fichiers["comptage-secours-20261214-090000.csv"]);
}

}  // namespace
