// A table of eggs read back from what a spreadsheet saved: the forms it
// saves in, and where and why a table that cannot be read stops.

#include "sheet/reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "classeurs.h"
#include "oeufs.h"
#include "sheet/csv.h"

namespace {

using std::string;

// The eggs of `t`, for comparing.
std::vector<std::vector<int32_t>> Oeufs(const TablesComptage& t) {
  std::vector<std::vector<int32_t>> v;
  for (int32_t n = 1; n <= t.NombreOeufs; ++n)
    v.push_back({t.StadeOeuf[n], t.CellAV[n], t.CellAR[n]});
  return v;
}

// The .csv of `oeufs` with each tab made `separateur` and each CR LF an LF
// when `lf`.
string Forme(const std::vector<Oeuf>& oeufs, char separateur, bool lf) {
  string t = TexteExport(Tables(oeufs));
  string s;
  for (size_t i = 0; i < t.size(); ++i) {
    if (lf && t[i] == '\r') continue;
    s.push_back(t[i] == '\t' ? separateur : t[i]);
  }
  return s;
}

const std::vector<Oeuf> kTrois = {{1, 0, 4}, {13, 2, -3}, {2, 5, 0}};

TEST(LireCsv, WhatSpreadsheetsSave) {
  const string entete = "Oeuf\tStade Oeuf\tCellules AV\tCellules AR\r\n";
  const struct {
    const char* nom;
    string octets;
    std::vector<Oeuf> oeufs;
  } cas[] = {
      {"the program's own", Forme(kTrois, '\t', false), kTrois},
      {"LF", Forme(kTrois, '\t', true), kTrois},
      {"semicolons", Forme(kTrois, ';', false), kTrois},
      {"byte order mark, LF", "\xEF\xBB\xBF" + Forme(kTrois, ';', true),
       kTrois},
      // Commas: a decimal comma comes in quotes.
      {"commas, quoted",
       "\"Oeuf\",\"Stade Oeuf\",\"Cellules AV\",\"Cellules AR\"\n"
       "\"1\",\"3\",\"4,00\",\"5\"\n"
       "\"Moyennes pour les 1 Oeufs\",\"3\",\"4,5\",\"\"\n",
       {{3, 4, 5}}},
      // A quoted field holds a separator, a quote and a line end.
      {"quotes in a field",
       "\"a;\"\"b\"\"\nc\";x\n" + Forme(kTrois, ';', false), kTrois},
      {"the workbook's headers in Windows-1252",
       "\x8C"
       "uf;Stade \x9C"
       "uf;Cellules AV;Cellules AR\r\n"
       "1;2;3;4\r\nMoyennes pour les 1 \x9C"
       "ufs;2;3;4\r\n",
       {{2, 3, 4}}},
      {"the workbook's headers in UTF-8",
       "Œuf\tStade œuf\tCellules AV\tCellules AR\n1\t2\t3\t4\n"
       "Moyennes pour les 1 œufs\n",
       {{2, 3, 4}}},
      {"spaces, empty and further fields",
       entete + " 1 \t 7\t0\t1\t\t\tnote\r\nMoyennes pour les 1 Oeufs\t\t\r\n",
       {{7, 0, 1}}},
      // Decimal zeros are a whole number's, but for three (below).
      {"decimal zeros",
       entete + "1\t5.0\t4,00\t5,\r\n2\t5,0000\t0.00000\t-5,00\r\n"
                "Moyennes pour les 2 Oeufs\r\n",
       {{5, 4, 5}, {5, 0, -5}}},
      // A byte order mark before a header on line 1.
      {"byte order mark, line 1",
       "\xEF\xBB\xBF" + entete + "1\t2\t3\t4\r\nMoyennes pour les 1 Oeufs\r\n",
       {{2, 3, 4}}},
      {"no eggs", entete + "Moyennes pour les 0 Oeufs\r\n", {}},
      {"the table alone, cut after it",
       entete + "1\t2\t3\t4\r\nMoyennes pour les 1 Oeufs",
       {{2, 3, 4}}},
      {"the extremes",
       entete + "1\t2147483647\t-2147483648\t0.00\r\n"
                "Moyennes pour les 1 Oeufs\r\n",
       {{2147483647, -2147483647 - 1, 0}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    TablesComptage t{};
    const Lecture l = LireCsv(c.octets, t);
    EXPECT_EQ(Arret::Aucun, l.arret) << TexteLecture(l);
    EXPECT_EQ(Oeufs(Tables(c.oeufs)), Oeufs(t));
    // The stage counters too: writing them again gives the program's file.
    EXPECT_EQ(TexteExport(Tables(c.oeufs)), TexteExport(t));
  }
}

TEST(LireCsv, WhereAndWhyATableIsRefused) {
  const string entete = "Oeuf\tStade Oeuf\tCellules AV\tCellules AR\n";
  const string deux = entete + "1\t2\t3\t4\n2\t5\t6\t7\n";
  string cent_un = entete;
  for (int n = 1; n <= NombreOeufsMax + 1; ++n)
    cent_un += std::to_string(n) + "\t1\t1\t1\n";
  // Past its first MiB a .csv is not read: a table that ends beyond it is
  // cut there, in a number of its last egg, in its row of averages, or
  // before its header.
  const string un = "1\t2\t3\t1234\nMoyennes pour les 1 Oeufs\n";
  const auto coupe = [&](size_t avant) {
    return string(kTailleCsvMax - avant - 1, 'x') + "\n" + entete + un;
  };
  const struct {
    string octets;
    const char* attendu;
  } cas[] = {
      {coupe(entete.size() + 8),
       "ligne 4 : pas de ligne Moyennes apres les oeufs"},
      {coupe(entete.size() + 21),
       "ligne 4 : pas de ligne Moyennes apres les oeufs"},
      {coupe(0), "ligne 2 : pas de tableau des oeufs"},
      {"", "ligne 1 : pas de tableau des oeufs"},
      {"Oeuf\tStade\tCellules AV\tCellules AR\n1\t2\t3\t4\n",
       "ligne 3 : pas de tableau des oeufs"},
      {entete, "ligne 2 : pas de ligne Moyennes apres les oeufs"},
      {deux, "ligne 4 : pas de ligne Moyennes apres les oeufs"},
      {deux + "\n", "ligne 4 : pas de ligne Moyennes apres les oeufs"},
      {deux + "Moyennes pour les 3 Oeufs\n", "ligne 4 : oeuf 3 attendu"},
      {deux + "Moyennes pour les 1 Oeufs\n",
       "ligne 4 : pas de ligne Moyennes apres les oeufs"},
      {entete + "Total\n", "ligne 2 : oeuf 1 attendu"},
      {entete + "1\t2\t3\t4\n3\t2\t3\t4\n", "ligne 3 : oeuf 2 attendu"},
      {entete + "1\t2\t3\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\t2\t2,5\t4\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\t2\t3\t2147483648\n", "ligne 2 : un nombre entier attendu"},
      // 2^64 + 5: no wrap around to 5.
      {entete + "1\t2\t3\t18446744073709551621\n",
       "ligne 2 : un nombre entier attendu"},
      // Three zeros after a separator may be a thousand's: 1,000 is no 1.
      {entete + "1\t2\t1,000\t4\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\t2.000\t3\t4\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\t2\t3\t4\n2\t2\t3\t12,000\n",
       "ligne 3 : un nombre entier attendu"},
      {entete + "1\t2\t3\t-1,000\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\tdeux\t3\t4\n", "ligne 2 : un nombre entier attendu"},
      {entete + "1\t0\t3\t4\n", "ligne 2 : un stade de 1 ou plus attendu"},
      {entete + "1\t-2\t3\t4\n", "ligne 2 : un stade de 1 ou plus attendu"},
      {cent_un, "ligne 102 : plus de 100 oeufs"},
      // Lines are counted as the file's, a quoted line end among them.
      {"\"a\nb\"\n" + entete + "1\t2\t3\n",
       "ligne 4 : un nombre entier attendu"},
  };
  for (const auto& c : cas) {
    TablesComptage t{};
    StockerOeuf(t, 1, 9, 9, 9);
    EXPECT_EQ(c.attendu, TexteLecture(LireCsv(c.octets, t)))
        << c.octets.substr(0, 100);
    EXPECT_EQ(1, t.NombreOeufs) << "left as it was";
  }
}

// Any counting the program writes reads back to its eggs by its table.
TEST(LireCsv, EveryExportReadsBackByItsTable) {
  std::mt19937 hasard(7);
  for (int essai = 0; essai < 200; ++essai) {
    std::vector<Oeuf> oeufs(hasard() % (NombreOeufsMax + 1));
    for (Oeuf& o : oeufs)
      o = {static_cast<int32_t>(1 + hasard() % 20),
           static_cast<int32_t>(hasard() % 30) - 2,
           static_cast<int32_t>(hasard() % 30)};
    for (const char separateur : {'\t', ';'}) {
      TablesComptage t{};
      const Lecture l = LireCsv(Forme(oeufs, separateur, essai % 2), t);
      ASSERT_EQ(Arret::Aucun, l.arret) << TexteLecture(l);
      EXPECT_EQ(TexteExport(Tables(oeufs)), TexteExport(t));
    }
  }
}

}  // namespace

namespace {

// The program's own workbook reads back to its eggs and its start.
TEST(LireClasseur, TheProgramsWorkbook) {
  const DateHeure debut = {2026, 12, 15, 14, 30, 12};
  for (const auto& oeufs : {kTrois, std::vector<Oeuf>{}}) {
    const string octets = OctetsClasseur(Tables(oeufs), debut);
    ASSERT_FALSE(octets.empty());
    TablesComptage t{};
    const ClasseurLu lu = LireClasseur(octets, t);
    ASSERT_EQ(EtatClasseur::Lisible, lu.etat);
    EXPECT_EQ(Arret::Aucun, lu.lecture.arret) << TexteLecture(lu.lecture);
    EXPECT_EQ(TexteExport(Tables(oeufs)), TexteExport(t));
    EXPECT_EQ("Début du comptage", lu.libelle);
    DateHeure quand{};
    ASSERT_TRUE(DateDeSerie(lu.date, quand)) << lu.date;
    EXPECT_EQ((std::vector<int>{2026, 12, 15, 14, 30, 12}),
              (std::vector<int>{quand.annee, quand.mois, quand.jour,
                                quand.heure, quand.minute, quand.seconde}));
  }
}

TEST(LireClasseur, WhatIsNoWorkbook) {
  const string bon = OctetsClasseur(Tables(kTrois), {2026, 1, 2, 3, 4, 5});
  ASSERT_FALSE(bon.empty());
  const string cas[] = {"", "PK\x03\x04", TexteExport(Tables(kTrois)),
                        bon.substr(0, bon.size() / 2),
                        bon.substr(0, bon.size() - 22)};
  for (const string& octets : cas) {
    TablesComptage t{};
    EXPECT_EQ(EtatClasseur::Illisible, LireClasseur(octets, t).etat)
        << octets.size();
    EXPECT_EQ(0, t.NombreOeufs);
  }
}

TEST(DateDeSerie, AWorkbooksDates) {
  const struct {
    const char* texte;
    bool lue;
    int annee, mois, jour, heure, minute, seconde;
  } cas[] = {
      {"25569", true, 1970, 1, 1, 0, 0, 0},
      {"46371.604305555555", true, 2026, 12, 15, 14, 30, 12},
      {"46371.99999999", true, 2026, 12, 16, 0, 0, 0},  // rounded to 1 s
      {"45351.5", true, 2024, 2, 29, 12, 0, 0},
      {"25568.9", false, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0},
      {"46371,5", false, 0, 0, 0, 0, 0, 0},
      {"Début", false, 0, 0, 0, 0, 0, 0},
      {"1e308", false, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cas) {
    DateHeure d{};
    ASSERT_EQ(c.lue, DateDeSerie(c.texte, d)) << c.texte;
    if (!c.lue) continue;
    EXPECT_EQ((std::vector<int>{c.annee, c.mois, c.jour, c.heure, c.minute,
                                c.seconde}),
              (std::vector<int>{d.annee, d.mois, d.jour, d.heure, d.minute,
                                d.seconde}))
        << c.texte;
  }
}

}  // namespace
