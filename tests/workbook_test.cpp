// The workbook beside the export: its name, and what happens when it cannot
// be written. Its cells are read back by the end-to-end tests.

#include "sheet/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "files/export.h"
#include "run.h"
#include "system/names.h"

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
  d.fichiers["sous/f.xlsx"] = "hier";
  d.droits["sous/f.xlsx"] = 0664;
  ASSERT_TRUE(EcrireClasseur(d, "sous/f.xlsx", t, {kDebut, false}));
  ASSERT_EQ(1u, d.fichiers.size());
  EXPECT_EQ("PK", d.fichiers["sous/f.xlsx"].substr(0, 2));  // a ZIP
  EXPECT_EQ(0664, d.droits["sous/f.xlsx"]);
  // Written by the library in a folder of its own beside the name (under
  // the lock of the run's temporary names there), its messages silenced;
  // then flushed, renamed out, and the folder goes.
  const string prive = "sous/comptage-temporaire-42-d1";
  const string tmp = prive + "/classeur.tmp";
  EXPECT_EQ(
      (std::vector<string>{
          "Nature sous/f.xlsx", "Verrouiller sous/comptage-temporaire-42",
          "CreerDossierPrive " + prive, "NomUtf8 " + tmp, "SansMessages",
          "Rouvrir " + tmp, "CopierDroits sous/f.xlsx " + tmp,
          "Synchroniser " + tmp, "Fermer " + tmp,
          "Remplacer " + tmp + " sous/f.xlsx",
          "SynchroniserDossier sous/f.xlsx", "SupprimerDossier " + prive}),
      d.journal);

  // A folder bears the name: nothing is written, nothing left behind.
  FauxDisque e;
  e.interdits = {"f.xlsx"};
  EXPECT_FALSE(EcrireClasseur(e, "f.xlsx", t, {kDebut, false}));
  EXPECT_TRUE(e.fichiers.empty());
}

// Whatever fails, yesterday's workbook stays, and neither the library's
// file nor its folder is left.
TEST(EcrireEntierPar, AFailureKeepsTheEarlierFile) {
  const auto moitie = [](const string& chemin) {
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    std::fputs("PK moiti", f);
    std::fclose(f);
    return false;  // the library gave up half-way
  };
  const auto entier = [](const string& chemin) {
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    std::fputs("PK entier", f);
    return std::fclose(f) == 0;
  };
  static const struct {
    const char* etape;  // the call that fails; "" for the producer
  } cas[] = {{""},        {"CreerDossierPrive"}, {"NomUtf8"},
             {"Rouvrir"}, {"CopierDroits"},      {"Synchroniser "},
             {"Fermer"},  {"Remplacer"},         {"SynchroniserDossier"}};
  for (const auto& c : cas) {
    const string etape = c.etape;
    FauxDisque d;
    d.fichiers["f.xlsx"] = "hier";
    d.echoue = [&](const string& l) {
      return !etape.empty() && l.rfind(etape, 0) == 0;
    };
    EXPECT_FALSE(EcrireEntierPar(d, "f.xlsx", etape.empty() ? moitie : entier,
                                 SiPresent::Remplacer))
        << etape;
    if (etape == "SynchroniserDossier") {
      // Renamed already, but not known to last: said as a failure.
      EXPECT_EQ("PK entier", d.fichiers["f.xlsx"]);
    } else {
      EXPECT_EQ((std::map<string, string>{{"f.xlsx", "hier"}}), d.fichiers)
          << etape;
    }
    EXPECT_TRUE(d.ouverts.empty()) << etape;
    if (etape != "CreerDossierPrive") {
      EXPECT_EQ("SupprimerDossier comptage-temporaire-42-d1", d.journal.back())
          << etape;
    }
  }
}

// A workbook with two names (hard links) is rewritten in place, so both
// show the new one.
TEST(EcrireEntierPar, AFileWithSeveralNamesIsWrittenInPlace) {
  FauxDisque d;
  d.fichiers["f.xlsx"] = "hier";
  d.noms["f.xlsx"] = 2;
  ASSERT_TRUE(EcrireEntierPar(
      d, "f.xlsx",
      [](const string& chemin) {
        std::FILE* f = std::fopen(chemin.c_str(), "wb");
        std::fputs("PK", f);
        return std::fclose(f) == 0;
      },
      SiPresent::Remplacer));
  EXPECT_EQ((std::map<string, string>{{"f.xlsx", "PK"}}), d.fichiers);
  EXPECT_NE(d.journal.end(), std::find(d.journal.begin(), d.journal.end(),
                                       "OuvrirSurPlace f.xlsx"));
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
