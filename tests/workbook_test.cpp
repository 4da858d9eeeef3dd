// The workbook beside the export: its name, and what happens when it cannot
// be written. Its cells are read back by the end-to-end tests.

#include "output/workbook.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "faux_disque.h"
#include "output/export.h"
#include "run.h"

namespace {

using std::string;

TEST(NomClasseur, ACsvEndingBecomesXlsx) {
  static const struct {
    const char* nom;
    const char* classeur;
  } cas[] = {
      {"comptage-15-12.csv", "comptage-15-12.xlsx"},
      {"data", "data.xlsx"},
      {"x.txt", "x.txt.xlsx"},
      {"X.CSV", "X.xlsx"},
      {"a.Csv", "a.xlsx"},
      {"mon comptage.csv", "mon comptage.xlsx"},
      {"dossier.csv/f", "dossier.csv/f.xlsx"},
      {".csv", ".xlsx"},
      {"csv", "csv.xlsx"},
      {"f.csv.bak", "f.csv.bak.xlsx"},
      {"fcsv", "fcsv.xlsx"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.classeur, NomClasseur(c.nom)) << c.nom;
}

const DateHeure kDebut = {2026, 12, 15, 14, 30, 12};

TEST(EcrireClasseur, WholeThenRenamedOrNothing) {
  TablesComptage t{};
  StockerOeuf(t, 1, 3, 2, 6);
  FauxDisque d;
  ASSERT_TRUE(EcrireClasseur(d, "f.xlsx", t, kDebut));
  ASSERT_EQ(1u, d.fichiers.size());
  EXPECT_EQ("PK", d.fichiers["f.xlsx"].substr(0, 2));  // a ZIP
  const string tmp = "comptage-temporaire-42-1.tmp";
  EXPECT_EQ("Remplacer " + tmp + " f.xlsx", d.journal.back());

  // A folder bears the name: nothing is written, nothing left behind.
  FauxDisque e;
  e.interdits = {"f.xlsx"};
  EXPECT_FALSE(EcrireClasseur(e, "f.xlsx", t, kDebut));
  EXPECT_TRUE(e.fichiers.empty());
  // The flush fails: the earlier workbook stays.
  FauxDisque g;
  g.fichiers["f.xlsx"] = "hier";
  g.echoue = [](const string& l) { return l.rfind("Synchroniser", 0) == 0; };
  EXPECT_FALSE(EcrireClasseur(g, "f.xlsx", t, kDebut));
  EXPECT_EQ((std::map<string, string>{{"f.xlsx", "hier"}}), g.fichiers);
}

// The .csv is the program's file: a workbook that cannot be written is
// said in one line, and the status stays 0.
TEST(ExecuterComptage, AWorkbookThatCannotBeWrittenIsSaidOnly) {
  const string entree = "1\n2\n3\no\n0\no\nf.csv\n";
  FauxDisque bon, mauvais;
  mauvais.interdits = {"f.xlsx"};
  std::istringstream in1(entree), in2(entree);
  std::ostringstream out1, out2;
  EXPECT_EQ(0, ExecuterComptage(in1, out1, bon, kDebut));
  EXPECT_EQ(0, ExecuterComptage(in2, out2, mauvais, kDebut));
  const string fin = "Fichier enregistre : /faux/f.csv\n";
  const size_t ici = out1.str().rfind(fin);
  ASSERT_NE(string::npos, ici);
  EXPECT_EQ(fin + "Classeur enregistre : /faux/f.xlsx\n",
            out1.str().substr(ici));
  EXPECT_EQ(out1.str().substr(0, ici) + fin +
                "Le classeur f.xlsx n'a pas pu etre ecrit ; le fichier .csv "
                "est complet.\n",
            out2.str());
  EXPECT_EQ(bon.fichiers["f.csv"], mauvais.fichiers["f.csv"]);
  EXPECT_EQ(1u, mauvais.fichiers.size());
}

}  // namespace
