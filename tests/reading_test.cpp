// A table of eggs read back from what a spreadsheet saved: the forms it
// saves in, and where and why a table that cannot be read stops.

#include "sheet/reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "classeurs.h"
#include "oeufs.h"
#include "parties.h"
#include "sheet/csv.h"

namespace {

using std::string;

// The eggs of `t`, for comparing.
std::vector<std::vector<int32_t>> Oeufs(const TablesComptage& t) {
  std::vector<std::vector<int32_t>> v;
  // Eggs are numbered from 1, so row 0 of the arrays is not read; a table with no eggs gives an
  // empty list.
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
    // Dropping each CR turns CR LF into a lone LF, since the LF after it is copied as usual.
    if (lf && t[i] == '\r') continue;
    s.push_back(t[i] == '\t' ? separateur : t[i]);
  }
  return s;
}

// Stages out of order, one of them above 12, with zero and negative cells, so that a reader that
// sorts, clamps or drops a sign is caught.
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
  // The fixed seed gives the same 200 tables on each run, so a failure can be repeated.
  std::mt19937 hasard(7);
  for (int essai = 0; essai < 200; ++essai) {
    // From 0 to 100 eggs: the remainder by 101 takes in both the empty and the full table.
    std::vector<Oeuf> oeufs(hasard() % (NombreOeufsMax + 1));
    // Stages run from 1 to 20, cells AV from -2 to 27 and cells AR from 0 to 29. The cast comes
    // before the subtraction because the generator's values are unsigned: 0 - 2 would wrap to a
    // huge number instead of giving -2.
    for (Oeuf& o : oeufs)
      o = {static_cast<int32_t>(1 + hasard() % 20),
           static_cast<int32_t>(hasard() % 30) - 2,
           static_cast<int32_t>(hasard() % 30)};
    for (const char separateur : {'\t', ';'}) {
      TablesComptage t{};
      // Odd tries use LF and even ones CR LF, so with the two separators four forms are read.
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
  // The empty counting matters too: its workbook must still read as a table and still carry its
  // start.
  for (const auto& oeufs : {kTrois, std::vector<Oeuf>{}}) {
    const string octets = OctetsClasseur(Tables(oeufs), debut);
    ASSERT_FALSE(octets.empty());
    TablesComptage t{};
    const ClasseurLu lu = LireClasseur(octets, t);
    // Two results are checked apart: etat tells whether the bytes could be read as a workbook,
    // lecture.arret whether the egg table inside was read to its end.
    ASSERT_EQ(EtatClasseur::Lisible, lu.etat);
    EXPECT_EQ(Arret::Aucun, lu.lecture.arret) << TexteLecture(lu.lecture);
    EXPECT_EQ(TexteExport(Tables(oeufs)), TexteExport(t));
    EXPECT_EQ("Début du comptage", lu.libelle);
    DateHeure quand{};
    // The date comes back as the text of a day count with a fraction, so this also checks that the
    // seconds survive the conversion.
    ASSERT_TRUE(DateDeSerie(lu.date, quand)) << lu.date;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments; comparing vectors prints all six fields on a mismatch.
    EXPECT_EQ((std::vector<int>{2026, 12, 15, 14, 30, 12}),
              (std::vector<int>{quand.annee, quand.mois, quand.jour,
                                quand.heure, quand.minute, quand.seconde}));
  }
}

TEST(LireClasseur, WhatIsNoWorkbook) {
  const string bon = OctetsClasseur(Tables(kTrois), {2026, 1, 2, 3, 4, 5});
  // If this were empty, the cut copies below would be empty too and would only repeat the first
  // case.
  ASSERT_FALSE(bon.empty());
  // Nothing, four bytes alone, a text export, the first half of a good workbook, and a good
  // workbook short of only its last 22 bytes.
  const string cas[] = {"", "PK\x03\x04", TexteExport(Tables(kTrois)),
                        bon.substr(0, bon.size() / 2),
                        bon.substr(0, bon.size() - 22)};
  for (const string& octets : cas) {
    TablesComptage t{};
    // The size identifies the case on failure, as the bytes themselves are not printable.
    EXPECT_EQ(EtatClasseur::Illisible, LireClasseur(octets, t).etat)
        << octets.size();
    EXPECT_EQ(0, t.NombreOeufs);
  }
}

// The bytes of part `nom` of `parties`; a failure when it is not there.
string& Texte(std::vector<Partie>& parties, const string& nom) {
  for (Partie& p : parties)
    if (p.nom == nom) return p.octets;
  ADD_FAILURE() << "no part " << nom;
  static string aucune;
  return aucune;
}

// `texte` with its first `de` made `en`; a failure when there is none.
void Remplacer(string& texte, const string& de, const string& en) {
  const size_t i = texte.find(de);
  if (i == string::npos) {
    ADD_FAILURE() << de << " is not in " << texte.substr(0, 200);
    return;
  }
  texte.replace(i, de.size(), en);
}

const char kFeuille[] = "xl/worksheets/sheet1.xml";
const char kPartages[] = "xl/sharedStrings.xml";

// The shared strings of `parties` made 64, the last "5": their count. A
// vector grown one string at a time holds 64 in 64, so that under the
// sanitizer a reading of string 64 falls outside.
size_t Completer(std::vector<Partie>& parties) {
  string& x = Texte(parties, kPartages);
  size_t n = 0;
  for (size_t i = x.find("<si>"); i != string::npos; i = x.find("<si>", i + 1))
    ++n;
  EXPECT_LT(n, 64u);
  string ajout;
  for (; n < 63; ++n) ajout += "<si><t>x</t></si>";
  Remplacer(x, "</sst>", ajout + "<si><t>5</t></si></sst>");
  return 64;
}

// The program's workbook of kTrois, a part changed or its ZIP, as a
// spreadsheet or a hostile file may leave it: read to its eggs, refused at
// a line of its table, or refused as no workbook. Its eggs are on rows 5 to
// 7 of « Comptage », A5 to D5 1, 1, 0, 4; A6 to D6 2, 13, 2, -3; A7 to D7
// 3, 2, 5, 0.
TEST(LireClasseur, WhatASpreadsheetOrAHostileFileMakesOfIt) {
  const string bon = OctetsClasseur(Tables(kTrois), {2026, 1, 2, 3, 4, 5});
  ASSERT_FALSE(bon.empty());
  const std::vector<Partie> siennes = Parties(bon);
  ASSERT_FALSE(siennes.empty());
  using Change = std::function<string(std::vector<Partie>)>;
  // A cell of sheet « Comptage » made `en`.
  const auto cellule = [](const string& de, const string& en) -> Change {
    return [=](std::vector<Partie> p) {
      Remplacer(Texte(p, kFeuille), de, en);
      return Zipper(p);
    };
  };
  // An entry added after the others.
  const auto ajout = [](const string& nom, const string& octets) -> Change {
    return [=](std::vector<Partie> p) {
      p.push_back({nom, octets, false});
      return Zipper(p);
    };
  };
  // The local header of the sheet's entry at `decalage` from the end.
  const auto decale = [](int64_t decalage) -> Change {
    return [=](const std::vector<Partie>& p) {
      const string octets = Zipper(p);
      return Decaler(octets, kFeuille,
                     static_cast<uint32_t>(static_cast<int64_t>(octets.size()) +
                                           decalage));
    };
  };
  const auto lisible = EtatClasseur::Lisible;
  const auto illisible = EtatClasseur::Illisible;
  const struct {
    const char* nom;
    Change change;
    EtatClasseur etat;
    const char* lecture;  // "" for the eggs of kTrois read
  } cas[] = {
      {"its parts zipped again", Zipper, lisible, ""},
      {"« Résumé par stade » first",
       [](std::vector<Partie> p) {
         string& x = Texte(p, "xl/workbook.xml");
         const size_t debut = x.find("<sheet name=\"Comptage\"");
         const size_t fin = x.find("/>", debut) + 2;
         const string comptage = x.substr(debut, fin - debut);
         x.erase(debut, fin - debut);
         Remplacer(x, "</sheets>", comptage + "</sheets>");
         return Zipper(p);
       },
       lisible, ""},
      {"shared strings indented",
       [](std::vector<Partie> p) {
         string& x = Texte(p, kPartages);
         string indente;
         for (const char c : x) {
           if (c == '<' && !indente.empty() && indente.back() == '>')
             indente += "\r\n\t  ";
           indente.push_back(c);
         }
         x = indente;
         return Zipper(p);
       },
       lisible, ""},
      {"phonetic readings and runs in shared strings",
       [](std::vector<Partie> p) {
         string& x = Texte(p, kPartages);
         Remplacer(x, "<si><t>Œuf</t></si>",
                   "<si><t>Œuf</t><rPh sb=\"0\" eb=\"1\"><t>ウフ</t></rPh>"
                   "<phoneticPr fontId=\"1\"/></si>");
         Remplacer(x, "<si><t>Stade œuf</t></si>",
                   "<si><r><t xml:space=\"preserve\">Stade </t></r><rPh "
                   "sb=\"0\" eb=\"5\"><t>s</t></rPh><r><rPr><b/></rPr>"
                   "<t>œuf</t></r></si>");
         return Zipper(p);
       },
       lisible, ""},
      {"a shared string added, read by its index",
       [](std::vector<Partie> p) {
         const size_t dernier = Completer(p) - 1;
         Remplacer(
             Texte(p, kFeuille), "<c r=\"C7\"><v>5</v>",
             "<c r=\"C7\" t=\"s\"><v>" + std::to_string(dernier) + "</v>");
         return Zipper(p);
       },
       lisible, ""},
      {"a shared string's index the count of strings",
       [](std::vector<Partie> p) {
         const size_t n = Completer(p);
         Remplacer(Texte(p, kFeuille), "<c r=\"C7\"><v>5</v>",
                   "<c r=\"C7\" t=\"s\"><v>" + std::to_string(n) + "</v>");
         return Zipper(p);
       },
       lisible, "ligne 7 : un nombre entier attendu"},
      {"a formula's text",
       cellule("<c r=\"C6\"><v>2</v>",
               "<c r=\"C6\" t=\"str\"><f>1+1</f><v>2</v>"),
       lisible, ""},
      {"a number said so",
       cellule("<c r=\"C6\"><v>2</v>", "<c r=\"C6\" t=\"n\"><v>2.0</v>"),
       lisible, ""},
      {"1,000 as an inline string",
       cellule("<c r=\"C5\"><v>0</v></c>",
               "<c r=\"C5\" t=\"inlineStr\"><is><t>1,000</t></is></c>"),
       lisible, "ligne 5 : un nombre entier attendu"},
      {"2.000 as a number",
       cellule("<c r=\"D5\"><v>4</v>", "<c r=\"D5\"><v>2.000</v>"), lisible,
       "ligne 5 : un nombre entier attendu"},
      {"2^64 + 5",
       cellule("<c r=\"D6\"><v>-3</v>",
               "<c r=\"D6\"><v>18446744073709551621</v>"),
       lisible, "ligne 6 : un nombre entier attendu"},
      {"a boolean stage",
       cellule("<c r=\"B6\"><v>13</v>", "<c r=\"B6\" t=\"b\"><v>1</v>"),
       lisible, "ligne 6 : un nombre entier attendu"},
      {"a boolean egg",
       cellule("<c r=\"A7\"><v>3</v>", "<c r=\"A7\" t=\"b\"><v>3</v>"), lisible,
       "ligne 7 : un nombre entier attendu"},
      {"an error",
       cellule("<c r=\"D5\"><v>4</v>", "<c r=\"D5\" t=\"e\"><v>4</v>"), lisible,
       "ligne 5 : un nombre entier attendu"},
      {"a date",
       cellule("<c r=\"C6\"><v>2</v>", "<c r=\"C6\" t=\"d\"><v>2</v>"), lisible,
       "ligne 6 : un nombre entier attendu"},
      {"a type of no name",
       cellule("<c r=\"C6\"><v>2</v>", "<c r=\"C6\" t=\"\"><v>2</v>"), lisible,
       "ligne 6 : un nombre entier attendu"},
      {"a part's CRC changed",
       [](std::vector<Partie> p) {
         for (Partie& partie : p) partie.crc_faux = partie.nom == kFeuille;
         return Zipper(p);
       },
       illisible, ""},
      {"every CRC right, stored",
       [](std::vector<Partie> p) {
         for (Partie& partie : p) partie.crc_faux = false;
         return Zipper(p);
       },
       lisible, ""},
      // Two entries of one name: Calc reads the second, minizip the first.
      {"its sheet twice", ajout(kFeuille, "<worksheet/>"), illisible, ""},
      {"its sheet twice, in capitals",
       ajout("XL/Worksheets/Sheet1.XML", "<worksheet/>"), illisible, ""},
      {"its workbook part twice", ajout("xl/workbook.xml", "<workbook/>"),
       illisible, ""},
      {"a name beginning as its sheet's",
       ajout(string(kFeuille) + ".bak", "<worksheet/>"), lisible, ""},
      // Local headers at and past the end, or cut by it.
      {"a local header at the end", decale(0), illisible, ""},
      {"a local header past the end", decale(1), illisible, ""},
      {"a local header cut by the end", decale(-10), illisible, ""},
      {"a local header at 4 GiB",
       [](const std::vector<Partie>& p) {
         return Decaler(Zipper(p), kFeuille, 0xFFFFFFFE);
       },
       illisible, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const string octets = c.change(siennes);
    ASSERT_FALSE(octets.empty());
    TablesComptage t{};
    StockerOeuf(t, 1, 9, 9, 9);
    const ClasseurLu lu = LireClasseur(octets, t);
    EXPECT_EQ(c.etat, lu.etat);
    if (c.etat != lisible) {
      EXPECT_EQ(1, t.NombreOeufs) << "left as it was";
    } else if (*c.lecture == '\0') {
      EXPECT_EQ(Arret::Aucun, lu.lecture.arret) << TexteLecture(lu.lecture);
      EXPECT_EQ(TexteExport(Tables(kTrois)), TexteExport(t));
    } else {
      EXPECT_EQ(c.lecture, TexteLecture(lu.lecture));
      EXPECT_EQ(1, t.NombreOeufs) << "left as it was";
    }
  }
}

// Row 2 of the program's workbook, begun on 15 December 2026 at 14:30:12,
// and its workbook part's date system, changed: the start they give.
TEST(LireClasseur, ItsStart) {
  const string bon = OctetsClasseur(Tables(kTrois), {2026, 12, 15, 14, 30, 12});
  const std::vector<Partie> siennes = Parties(bon);
  ASSERT_FALSE(siennes.empty());
  using Change = std::function<void(std::vector<Partie>&)>;
  // B2's type made `type` (none: as it is), its value `jours` more.
  const auto b2 = [](const string& type, double jours) -> Change {
    return [=](std::vector<Partie>& p) {
      string& x = Texte(p, kFeuille);
      const string debut = "<c r=\"B2\" s=\"2\"";
      const size_t i = x.find(debut) + debut.size();
      const size_t v = x.find("<v>", i) + 3, fin = x.find("</v>", v);
      ASSERT_LT(fin, x.size());
      char valeur[64];
      std::snprintf(valeur, sizeof valeur, "%.17g",
                    std::stod(x.substr(v, fin - v)) + jours);
      x.replace(v, fin - v, valeur);
      if (!type.empty()) x.insert(i, " t=\"" + type + "\"");
    };
  };
  // Its date system the 1904 one when `valeur` is "1" or "true".
  const auto systeme = [](const string& valeur) -> Change {
    return [=](std::vector<Partie>& p) {
      Remplacer(Texte(p, "xl/workbook.xml"), "<workbookPr ",
                "<workbookPr date1904=\"" + valeur + "\" ");
    };
  };
  const auto et = [](Change a, Change b) -> Change {
    return [=](std::vector<Partie>& p) {
      a(p);
      b(p);
    };
  };
  const std::vector<int> debut = {2026, 12, 15, 14, 30, 12};
  const double jour = 46371.604305555555;  // the start as stored
  const struct {
    const char* nom;
    Change change;
    std::vector<int> debut;  // none: no start
  } cas[] = {
      {"the program's", b2("", 0), debut},
      {"an error", b2("e", 0), {}},
      {"a boolean", b2("b", 0), {}},
      // The 1904 system's day 0 is the 1900 one's day 1462.
      {"the 1904 system", et(systeme("1"), b2("", -1462)), debut},
      {"the 1904 system, true", et(systeme("true"), b2("", -1462)), debut},
      {"the 1904 system, its dates not moved",
       systeme("1"),
       {2030, 12, 16, 14, 30, 12}},
      {"the 1900 system said so", systeme("0"), debut},
      {"the 1900 system said false", systeme("false"), debut},
      // Rounded to the second, the end of 9999 is year 10000's: no start.
      {"year 10000", b2("", 2958465.99999999 - jour), {}},
      {"the last day of 9999",
       b2("", 2958465.5 - jour),
       {9999, 12, 31, 12, 0, 0}},
      {"year 10000 in the 1904 system",
       et(systeme("1"), b2("", 2958465.5 - jour)),
       {}},
      {"the last day of 9999 in the 1904 system",
       et(systeme("1"), b2("", 2958465.5 - 1462 - jour)),
       {9999, 12, 31, 12, 0, 0}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<Partie> p = siennes;
    c.change(p);
    TablesComptage t{};
    const ClasseurLu lu = LireClasseur(Zipper(p), t);
    ASSERT_EQ(EtatClasseur::Lisible, lu.etat);
    EXPECT_EQ("Début du comptage", lu.libelle);
    DateHeure d{};
    const bool lue = DateDeSerie(lu.date, d, lu.date1904);
    EXPECT_EQ(c.debut, lue ? (std::vector<int>{d.annee, d.mois, d.jour, d.heure,
                                               d.minute, d.seconde})
                           : std::vector<int>{})
        << lu.date;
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
      {"2958465.5", true, 9999, 12, 31, 12, 0, 0},
      {"2958465.99998", true, 9999, 12, 31, 23, 59, 58},
      // Rounded to the second, year 10000.
      {"2958465.99999999", false, 0, 0, 0, 0, 0, 0},
      {"2958466", false, 0, 0, 0, 0, 0, 0},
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

// Days from 1970 to 9999, each at a time of its own, are the C library's
// dates, where it gives them (Windows' to 3000).
TEST(DateDeSerie, TheCLibrarysCalendar) {
  for (int64_t jour = 25569; jour < 2958466; jour += 97) {
    const int64_t seconde = (jour * 7919) % 86400;
    const int64_t depuis_1970 = (jour - 25569) * 86400 + seconde;
    const std::time_t t = static_cast<std::time_t>(depuis_1970);
    // Only the dates the C library can tell: a 32-bit time_t (the 32-bit
    // Windows runtime's) ends in 2038, Windows' gmtime in 3000.
    if (static_cast<int64_t>(t) != depuis_1970) continue;
    const std::tm* tm = std::gmtime(&t);
    if (tm == nullptr) continue;
    const std::vector<int> attendu = {tm->tm_year + 1900, tm->tm_mon + 1,
                                      tm->tm_mday,        tm->tm_hour,
                                      tm->tm_min,         tm->tm_sec};
    char texte[64];
    std::snprintf(texte, sizeof texte, "%.10f",
                  static_cast<double>(jour) + seconde / 86400.0);
    DateHeure d{};
    ASSERT_TRUE(DateDeSerie(texte, d)) << texte;
    ASSERT_EQ(attendu, (std::vector<int>{d.annee, d.mois, d.jour, d.heure,
                                         d.minute, d.seconde}))
        << texte;
  }
}

}  // namespace
