// The export file's bytes and the console list, written to memory.

#include "files/export.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "faux_disque.h"
#include "oeufs.h"
#include "sheet/csv.h"
#include "sheet/list.h"
#include "system/names.h"

namespace {

using std::string;

string Exporter(const TablesComptage& t) { return TexteExport(t); }

// Lines joined with CR LF after each one.
string Lignes(const std::vector<string>& lignes) {
  string r;
  for (const string& l : lignes) r += l + "\r\n";
  return r;
}

const std::vector<string> kEntete = {
    "Comptage\tet\tStatistiques\tQZ",
    "SELECTIONNER\tCOL A\tDONNEES\t"
    "CONVERTIR > DELIMITE > TABULATION > TERMINER",
    "*******\t******\t*************\t*******************************",
    "Oeuf\tStade Oeuf\tCellules AV\tCellules AR",
};
const string kTildes40(40, '~');

TEST(EcrireExport, WorkedExampleByteForByte) {
  std::vector<string> l = kEntete;
  l.insert(l.end(),
           {
               "1\t1\t0\t0",
               "2\t1\t4\t0",
               "3\t3\t2\t6",
               "4\t1\t5\t5",
               "5\t3\t0\t0",
               "Moyennes pour les 5 Oeufs\t=MOYENNE(B5:B9)\t=MOYENNE(C5:C9)\t"
               "=MOYENNE(D5:D9)",
               " \t~~~~~~~~~~~~~~~",
               "\tTableaux par stades",
               kTildes40,
               "Stade\t1",
               "Oeuf\tCellules Avant\tCellules Arriere",
               "1\t0\t0",
               "2\t4\t0",
               "4\t5\t5",
               "Nbre d oeufs\tNbre de poles AV\tNbre de poles AR",
               "3\t=NB.SI(B16:B18;\"<>0\")\t=NB.SI(C16:C18;\"<>0\")",
               "Sommes\t=SOMME(B16:B18)\t=SOMME(C16:C18)",
               "Moyennes pour les poles\t=SI(B20=0;\"Absent\";B21/B20)\t"
               "=SI(C20=0;\"Absent\";C21/C20)",
               "",
               kTildes40,
               "Stade\t3",
               "Oeuf\tCellules Avant\tCellules Arriere",
               "3\t2\t6",
               "5\t0\t0",
               "Nbre d oeufs\tNbre de poles AV\tNbre de poles AR",
               "2\t=NB.SI(B27:B28;\"<>0\")\t=NB.SI(C27:C28;\"<>0\")",
               "Sommes\t=SOMME(B27:B28)\t=SOMME(C27:C28)",
               "Moyennes pour les poles\t=SI(B30=0;\"Absent\";B31/B30)\t"
               "=SI(C30=0;\"Absent\";C31/C30)",
               "",
           });
  ASSERT_EQ(33u, l.size());
  EXPECT_EQ(Lignes(l),
            Exporter(Tables(
                {{1, 0, 0}, {1, 4, 0}, {3, 2, 6}, {1, 5, 5}, {3, 0, 0}})));
}

TEST(EcrireExport, NoEggsGivesTheFixedRowsOnly) {
  std::vector<string> l = kEntete;
  // No formula over an empty range: it would hold its own cell.
  l.insert(l.end(), {"Moyennes pour les 0 Oeufs\t\t\t", " \t~~~~~~~~~~~~~~~",
                     "\tTableaux par stades"});
  EXPECT_EQ(Lignes(l), Exporter(Tables({})));
}

// One egg of stage 2 after an egg of stage 13: the stage-13 egg is in the
// egg table but in no block, and the block's ranges span one row.
TEST(EcrireExport, SingleEggBlockAndStageAboveTwelve) {
  std::vector<string> l = kEntete;
  l.insert(l.end(),
           {
               "1\t13\t-1\t9",
               "2\t2\t0\t-4",
               "Moyennes pour les 2 Oeufs\t=MOYENNE(B5:B6)\t=MOYENNE(C5:C6)\t"
               "=MOYENNE(D5:D6)",
               " \t~~~~~~~~~~~~~~~",
               "\tTableaux par stades",
               kTildes40,
               "Stade\t2",
               "Oeuf\tCellules Avant\tCellules Arriere",
               "2\t0\t-4",
               "Nbre d oeufs\tNbre de poles AV\tNbre de poles AR",
               "1\t=NB.SI(B13:B13;\"<>0\")\t=NB.SI(C13:C13;\"<>0\")",
               "Sommes\t=SOMME(B13:B13)\t=SOMME(C13:C13)",
               "Moyennes pour les poles\t=SI(B15=0;\"Absent\";B16/B15)\t"
               "=SI(C15=0;\"Absent\";C16/C15)",
               "",
           });
  EXPECT_EQ(Lignes(l), Exporter(Tables({{13, -1, 9}, {2, 0, -4}})));
}

// 7 + NombreOeufs lines, plus 8 + k for every stage with k eggs; blocks in
// increasing stage order.
TEST(EcrireExport, HundredEggsOverEveryStage) {
  std::vector<Oeuf> oeufs;
  for (int n = 1; n <= NombreOeufsMax; ++n)
    oeufs.push_back({n % 14 + 1, n % 3, n});  // stages 1 to 14
  TablesComptage t = Tables(oeufs);
  int lignes_attendues = 7 + NombreOeufsMax;
  for (int s = 1; s <= NombreStades; ++s) {
    int k = 0;
    for (const Oeuf& o : oeufs) k += (o.s == s);
    if (k > 0) lignes_attendues += 8 + k;
  }
  string f = Exporter(t);
  int lignes = 0;
  size_t pos = 0, stade_precedent = 0;
  while ((pos = f.find("\r\n", pos)) != string::npos) ++lignes, pos += 2;
  EXPECT_EQ(lignes_attendues, lignes);
  EXPECT_EQ("\r\n", f.substr(f.size() - 2));
  for (size_t i = 0; i < f.size(); ++i) {  // CR and LF only as pairs
    if (f[i] == '\r') {
      EXPECT_EQ('\n', f[i + 1]) << i;
    }
    if (f[i] == '\n') {
      EXPECT_EQ('\r', f[i - 1]) << i;
    }
  }
  for (int s = 1; s <= NombreStades; ++s) {
    size_t p = f.find("\r\nStade\t" + std::to_string(s) + "\r\n");
    ASSERT_NE(string::npos, p) << s;
    EXPECT_LT(stade_precedent, p) << s;
    stade_precedent = p;
  }
  EXPECT_EQ(string::npos, f.find("Stade\t13"));
  EXPECT_NE(string::npos,
            f.find("Moyennes pour les 100 Oeufs\t=MOYENNE(B5:B104)\t"));
}

const string kInviteNom =
    "\nDonner le nom du fichier (avec extension .csv)\n"
    "pour enregistrement du comptage : \n\n";

TEST(DemanderNomFichier, ReadsTheLineOrKeepsTheDefault) {
  static const struct {
    string entree;
    NomLu lu;
    string nom;
  } cas[] = {
      {"\n  essai.csv \r\nsuite\n", NomLu::Lu, "essai.csv"},
      {"mon comptage.csv\n", NomLu::Lu, "mon comptage.csv"},
      {"", NomLu::Absent, "data"},
      {" \r\n\t", NomLu::Absent, "data"},
      {"dir/sous-dir/f.csv", NomLu::Lu, "dir/sous-dir/f.csv"},
      {string(255, 'a'), NomLu::Lu, string(255, 'a')},
      {string(256, 'a') + "\nb", NomLu::TropLong, string(255, 'a')},
      {string(250, 'a') + " b c d", NomLu::TropLong, string(250, 'a') + " b c"},
      {string("a\0b", 3), NomLu::Lu, string("a\0b", 3)},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur lecteur{&in};
    std::ostringstream out;
    string nom = "data";
    const bool attendu = c.entree.find('\0') != string::npos;
    bool nul = !attendu;
    EXPECT_EQ(c.lu, DemanderNomFichier(lecteur, out, nom, nul)) << c.entree;
    EXPECT_EQ(c.nom, nom) << c.entree;
    EXPECT_EQ(attendu, nul) << c.entree;
    EXPECT_EQ(kInviteNom, out.str());
  }
}

// A name or a path as the messages show it: whole, each control byte "?"
// (a terminal would take it as a command), every other byte as it is.
TEST(NomAffiche, WholeEachControlAQuestionMark) {
  const string long_nom = "/home/marie/" + string(300, 'a') + ".csv";
  static const struct {
    string nom, affiche;
  } cas[] = {
      {long_nom, long_nom},
      {"lot A.csv", "lot A.csv"},
      // ESC ] 0 ; title BEL: a terminal's title.
      {"\x1b]0;titre\x07.csv", "?]0;titre?.csv"},
      {"a\rb.csv", "a?b.csv"},
      {"a\nb.csv", "a?b.csv"},
      {"a\tb.csv", "a?b.csv"},
      {"a\x7f"
       "b.csv",
       "a?b.csv"},
      {string("a\0b.csv", 7), "a?b.csv"},
      {string("\0\x01\x1f\x20", 4), "??? "},
      // From 0x80: UTF-8, a lone byte of another code page, C1's bytes.
      {"\xce\xb1\xce\xb2\xce\xb3 \xc5\x93ufs.csv",
       "\xce\xb1\xce\xb2\xce\xb3 \xc5\x93ufs.csv"},
      {"lot-\xe9.csv", "lot-\xe9.csv"},
      {"\xc2\x9b\x80\xff", "\xc2\x9b\x80\xff"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.affiche, NomAffiche(c.nom)) << c.nom;
}

// The beginning of a name too long to be one: 60 bytes at most and "...",
// a UTF-8 character never cut in two.
TEST(NomCoupe, SixtyBytesAtMost) {
  string e_aigus;  // "é" thirty times: 60 bytes
  for (int i = 0; i < 30; ++i) e_aigus += "\xC3\xA9";
  static const struct {
    string nom, affiche;
  } cas[] = {
      {"f.csv", "f.csv"},
      {string("a\0b.csv", 7), "a?b.csv"},
      {"a\x1b" + string(60, 'b'), "a?" + string(58, 'b') + "..."},
      {string(60, 'a'), string(60, 'a')},
      {string(61, 'a'), string(60, 'a') + "..."},
      {e_aigus, e_aigus},
      {e_aigus + "\xC3\xA9", e_aigus + "..."},
      // The 60th byte begins the last "é": it goes whole.
      {"a" + e_aigus, "a" + e_aigus.substr(0, 58) + "..."},
      // Not UTF-8 (Latin-1 bytes): cut at 60 bytes.
      {string(61, '\xE9'), string(60, '\xE9') + "..."},
  };
  for (const auto& c : cas) EXPECT_EQ(c.affiche, NomCoupe(c.nom)) << c.nom;
}

// What a name's form alone refuses, the first cause in this order winning.
TEST(CauseDeForme, EachCauseAndItsPrecedence) {
  const string secours = "comptage-secours-20261215-143012.csv";
  static const struct {
    string nom;
    NomLu lu;
    bool nul;
    Cause cause;
  } cas[] = {
      {"f.csv", NomLu::Lu, false, Cause::Aucune},
      {"data", NomLu::Lu, false, Cause::Aucune},
      {string("a\0b", 3), NomLu::Lu, true, Cause::CaractereNul},
      {string(255, 'a'), NomLu::Lu, false, Cause::Aucune},
      {string(255, 'a'), NomLu::TropLong, false, Cause::TropLong},
      {string(255, 'a'), NomLu::TropLong, true, Cause::CaractereNul},
      {"f.xlsx", NomLu::Lu, false, Cause::Classeur},
      {"F.XLSX", NomLu::Lu, false, Cause::Classeur},
      {"sous/x.Xlsx", NomLu::Lu, false, Cause::Classeur},
      {"f.xlsx.csv", NomLu::Lu, false, Cause::Aucune},
      {"xlsx", NomLu::Lu, false, Cause::Aucune},
      {string(250, 'a') + ".xlsx", NomLu::TropLong, false, Cause::TropLong},
      // An egg's values typed for a name, after a NUL and a name too long.
      {"7", NomLu::Lu, false, Cause::Chiffres},
      {"5 12 14", NomLu::Lu, false, Cause::Chiffres},
      {"-3", NomLu::Lu, false, Cause::Chiffres},
      {"2,5", NomLu::Lu, false, Cause::Chiffres},
      {"1.2", NomLu::Lu, false, Cause::Chiffres},
      {"+4 5", NomLu::Lu, false, Cause::Chiffres},
      {"5\t12\t14", NomLu::Lu, false, Cause::Chiffres},
      {"0", NomLu::Lu, false, Cause::Chiffres},
      {"..7,,", NomLu::Lu, false, Cause::Chiffres},
      {string("7\0", 2), NomLu::Lu, true, Cause::CaractereNul},
      {string(255, '7'), NomLu::TropLong, false, Cause::TropLong},
      {string(255, '7'), NomLu::Lu, false, Cause::Chiffres},
      // A letter, or no digit: a name as any other.
      {"7.csv", NomLu::Lu, false, Cause::Aucune},
      {"lot 5", NomLu::Lu, false, Cause::Aucune},
      {"2026-01-02.csv", NomLu::Lu, false, Cause::Aucune},
      {"-", NomLu::Lu, false, Cause::Aucune},
      {"..", NomLu::Lu, false, Cause::Aucune},
      {"+ - ,.", NomLu::Lu, false, Cause::Aucune},
      {"5/12", NomLu::Lu, false, Cause::Aucune},
      {"5e3", NomLu::Lu, false, Cause::Aucune},
      {"7.xlsx", NomLu::Lu, false, Cause::Classeur},
      {secours, NomLu::Lu, false, Cause::Secours},
      {"comptage-secours-20251231-235959-2.csv", NomLu::Lu, false,
       Cause::Secours},
      {"COMPTAGE-SECOURS-20251231-235959.CSV", NomLu::Lu, false,
       Cause::Secours},
      {"sous/comptage-secours-20251231-235959.csv", NomLu::Lu, false,
       Cause::Secours},
      {"comptage-secours-2025.csv", NomLu::Lu, false, Cause::Aucune},
      {"mon-comptage-secours-20251231-235959.csv", NomLu::Lu, false,
       Cause::Aucune},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers[secours] = "oeufs";
    EXPECT_EQ(c.cause, CauseDeForme(d, c.nom, c.lu, c.nul, secours)) << c.nom;
  }
  // This run's recovery file under another name (a link, another path).
  FauxDisque d;
  d.fichiers[secours] = "oeufs";
  d.liens["lien.csv"] = secours;
  EXPECT_EQ(Cause::Secours,
            CauseDeForme(d, "lien.csv", NomLu::Lu, false, secours));
  EXPECT_EQ(Cause::Aucune,
            CauseDeForme(d, "lien.csv", NomLu::Lu, false, ""));  // no file yet
}

// ExporterComptage against a disk in memory: names starting with "x" give
// no file (Windows forbids them); every name tried is recorded.
struct Essai {
  string console;
  Enregistrement fait;
  std::vector<string> tentes;  // names handed to the disk
  FauxDisque disque;
};

void Essayer(const string& entree, Essai& r) {
  std::istringstream in(entree);
  Lecteur lecteur{&in};
  std::ostringstream out;
  TablesComptage t = Tables({{1, 2, 3}});
  auto echoue = r.disque.echoue;
  r.disque.echoue = [&r, echoue](const string& ligne) {
    if (echoue && echoue(ligne)) return true;
    if (ligne.rfind("Nature ", 0) != 0 || ligne.find(".xlsx") != string::npos)
      return false;
    const string nom = ligne.substr(7);
    if (r.tentes.empty() || r.tentes.back() != nom) r.tentes.push_back(nom);
    return ligne[7] == 'x';
  };
  r.fait = ExporterComptage(lecteur, out, t, r.disque, "");
  r.console = out.str();
}

string Echec(const string& nom, const char* cause) {
  return "Impossible d'ecrire " + nom + " : " + cause +
         ".\nLe comptage n'est pas perdu : donner un autre nom.\n";
}

const char kChiffres[] =
    "ce nom n'a que des chiffres, comme les valeurs d'un oeuf";

TEST(ExporterComptage, AsksAgainUntilANameGivesAFile) {
  const string interdit = "nom interdit sous Windows";
  std::vector<string> cent_noms;
  string cent, cent_echecs;
  for (int i = 0; i < 100; ++i) {
    cent_noms.push_back("x" + std::to_string(i));
    cent += cent_noms.back() + "\n";
    cent_echecs += kInviteNom + Echec(cent_noms.back(), interdit.c_str());
  }
  cent_noms.push_back("f.csv");
  const string long256 = string(256, 'a');
  const struct {
    string entree;
    int statut;
    std::vector<string> tentes;
    string console;  // before the last prompt
  } cas[] = {
      {"f.csv\nreste", 0, {"f.csv"}, ""},
      {"", 0, {"data"}, ""},  // ended at the first prompt: "data"
      // The second word of a line is part of the name, never the next one.
      {"x1 f.csv",
       1,
       {"x1 f.csv"},
       kInviteNom + Echec("x1 f.csv", interdit.c_str())},
      {"x1\nx2\r\n\n g.csv\n",
       0,
       {"x1", "x2", "g.csv"},
       kInviteNom + Echec("x1", interdit.c_str()) + kInviteNom +
           Echec("x2", interdit.c_str())},
      // Refused for their form before the disk is asked.
      {long256 + " f.csv\nf.csv",
       0,
       {"f.csv"},
       kInviteNom + Echec(string(60, 'a') + "...", "nom trop long")},
      {string("a\0b f\nf", 7),
       0,
       {"f"},
       kInviteNom + Echec("a?b f", "le nom contient un caractere nul")},
      {"f.XLSX\nf",
       0,
       {"f"},
       kInviteNom + Echec("f.XLSX", "un nom en .xlsx est reserve au classeur")},
      // An egg's values typed after the list: each refused, the next line
      // the next name; the message's line after it as after any cause.
      {"7\n5 12 14\n-3\t2,5\ncent 7.csv\n",
       0,
       {"cent 7.csv"},
       kInviteNom + Echec("7", kChiffres) + kInviteNom +
           Echec("5 12 14", kChiffres) + kInviteNom +
           Echec("-3?2,5", kChiffres)},
      {"1.2\n", 1, {}, kInviteNom + Echec("1.2", kChiffres)},
      {"x1\n", 1, {"x1"}, kInviteNom + Echec("x1", interdit.c_str())},
      // A name of 255 bytes is shown whole.
      {"x" + string(254, 'e') + "\nf.csv",
       0,
       {"x" + string(254, 'e'), "f.csv"},
       kInviteNom + Echec("x" + string(254, 'e'), interdit.c_str())},
      {cent + "f.csv", 0, cent_noms, cent_echecs},  // never gives up
  };
  for (const auto& c : cas) {
    Essai r;
    Essayer(c.entree, r);
    EXPECT_EQ(c.statut, r.fait.statut) << c.entree;
    EXPECT_EQ(c.tentes, r.tentes) << c.entree;
    EXPECT_EQ(c.console + kInviteNom, r.console) << c.entree;
    if (c.statut == 0) {
      EXPECT_EQ(c.tentes.back(), r.fait.nom);
      EXPECT_EQ((std::map<string, string>{
                    {r.fait.nom, TexteExport(Tables({{1, 2, 3}}))}}),
                r.disque.fichiers);
    }
  }
}

// What is there, and the write itself, say why a name gave no file.
TEST(ExporterComptage, SaysWhatIsThereAndWhyTheWriteFailed) {
  // The first call of a kind fails, for the first name only.
  auto une_fois = [](const char* appel) {
    return [appel, fait = false](const string& l) mutable {
      const bool rate = !fait && l.rfind(appel, 0) == 0;
      fait = fait || rate;
      return rate;
    };
  };
  const struct {
    const char* cause;
    std::function<void(FauxDisque&)> preparer;
  } cas[] = {
      {"c'est un dossier", [](FauxDisque& d) { d.interdits = {"f.csv"}; }},
      {"disque plein",
       [&](FauxDisque& d) {
         d.echec = Echec::DisquePlein;
         d.echoue = une_fois("Ecrire ");
       }},
      {"acces refuse",
       [&](FauxDisque& d) {
         d.echec = Echec::AccesRefuse;
         d.echoue = une_fois("Remplacer ");
       }},
      // A close that fails: the disk full at the last moment.
      {"erreur d'ecriture",
       [&](FauxDisque& d) { d.echoue = une_fois("Fermer "); }},
  };
  for (const auto& c : cas) {
    Essai r;
    c.preparer(r.disque);
    if (!r.disque.interdits.empty()) r.disque.fichiers["veille.csv"] = "hier";
    Essayer("f.csv\ng.csv\n", r);
    EXPECT_EQ(0, r.fait.statut) << c.cause;
    EXPECT_EQ(kInviteNom + Echec("f.csv", c.cause) + kInviteNom, r.console)
        << c.cause;
    EXPECT_EQ("g.csv", r.fait.nom) << c.cause;
    EXPECT_EQ(0u, r.disque.fichiers.count("f.csv")) << c.cause;
  }
}

// A file already there (the .csv, the workbook beside it) is replaced only
// once the operator says so; the answer takes its whole line.
// A file at the name that holds another counting says so, its eggs
// counted, before it is replaced; one whose eggs begin this counting's is
// only there.
TEST(ExporterComptage, NamesAnotherCountingBeforeReplacingIt) {
  const string le = " -> Le remplacer (n pour non, o pour oui) ?  ";
  const struct {
    TablesComptage la;  // the counting f.csv holds
    string ligne;
  } cas[] = {
      {Tables({{4, 5, 6}, {1, 2, 3}, {2, 2, 2}}),
       "Le fichier f.csv existe deja : c'est un autre comptage (3 oeufs).\n"},
      {Tables({{1, 2, 4}}),
       "Le fichier f.csv existe deja : c'est un autre comptage (1 oeuf).\n"},
      {Tables({{1, 2, 3}, {7, 0, 0}}),
       "Le fichier f.csv existe deja : c'est un autre comptage (2 oeufs).\n"},
      {Tables({{1, 2, 3}}), "Le fichier f.csv existe deja.\n"},
      {Tables({}), "Le fichier f.csv existe deja.\n"},
  };
  for (const auto& c : cas) {
    Essai r;
    r.disque.fichiers["f.csv"] = TexteExport(c.la);
    Essayer("f.csv\no\n", r);
    EXPECT_EQ(kInviteNom + c.ligne + le + "\n", r.console) << c.ligne;
    EXPECT_EQ(0, r.fait.statut);
    EXPECT_EQ(TexteExport(Tables({{1, 2, 3}})), r.disque.fichiers["f.csv"]);
  }
}

TEST(ExporterComptage, AsksBeforeReplacing) {
  const string le = " -> Le remplacer (n pour non, o pour oui) ?  ";
  const string les = " -> Les remplacer (n pour non, o pour oui) ?  ";
  const string encore = "Repondre o pour oui ou n pour non.\n";
  const string existe = "Le fichier f.csv existe deja.\n";
  const string existe_classeur = "Le fichier f.xlsx existe deja.\n";
  const struct {
    std::vector<string> deja;  // files there before
    string entree;
    int statut;
    string console;
    string nom;  // written, with status 0
  } cas[] = {
      {{"f.csv"}, "f.csv\no\n", 0, kInviteNom + existe + le + "\n", "f.csv"},
      {{"f.csv"},
       "f.csv\noui merci\n",
       0,
       kInviteNom + existe + le + "\n",
       "f.csv"},
      {{"f.csv"},
       "f.csv\nnon merci\ng.csv\n",
       0,
       kInviteNom + existe + le + "\n" + kInviteNom,
       "g.csv"},
      {{"f.xlsx"},
       "f.csv\nsi\n\n5 o\nO\n",
       0,
       kInviteNom + existe_classeur + le + encore + le + encore + le + "\n",
       "f.csv"},
      {{"f.csv", "f.xlsx"},
       "f.csv\no\n",
       0,
       kInviteNom + existe + existe_classeur + les + "\n",
       "f.csv"},
      // Long names whole at the question, the ending seen.
      {{"un nom de plus de soixante octets pour voir sa fin, enfin.csv",
        "un nom de plus de soixante octets pour voir sa fin, enfin.xlsx"},
       "un nom de plus de soixante octets pour voir sa fin, enfin.csv\no\n",
       0,
       kInviteNom +
           "Le fichier un nom de plus de soixante octets pour voir sa fin, "
           "enfin.csv existe deja.\nLe fichier un nom de plus de soixante "
           "octets pour voir sa fin, enfin.xlsx existe deja.\n" +
           les + "\n",
       "un nom de plus de soixante octets pour voir sa fin, enfin.csv"},
      // The input ends at the question: nothing is replaced.
      {{"f.csv"}, "f.csv\n", 1, kInviteNom + existe + le + "\n", ""},
      {{"f.csv"},
       "f.csv\nyes",
       1,
       kInviteNom + existe + le + encore + le + "\n",
       ""},
  };
  for (const auto& c : cas) {
    Essai r;
    for (const string& f : c.deja) r.disque.fichiers[f] = "hier";
    Essayer(c.entree, r);
    EXPECT_EQ(c.statut, r.fait.statut) << c.entree;
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.nom, r.fait.nom) << c.entree;
    for (const string& f : c.deja)
      EXPECT_EQ(f == c.nom ? TexteExport(Tables({{1, 2, 3}})) : "hier",
                r.disque.fichiers[f])
          << c.entree << ' ' << f;
  }
}

// A comparison's name is refused as an egg's values by the name typed,
// before .xlsx is added, and shown as typed; a NUL byte and a name too
// long (that of the workbook) come first, and a name with a letter is a
// name.
TEST(ExporterComparaison, ANameThatReadsAsAnEggIsRefusedAsTyped) {
  const string invite =
      "\nDonner le nom du classeur de comparaison (avec extension .xlsx)\n"
      "pour enregistrement : \n\n";
  const string long7 = string(251, '7');  // 256 bytes with .xlsx
  const struct {
    string entree;
    int statut;
    string nom;      // written, with status 0
    string console;  // before the last prompt
  } cas[] = {
      {"7\n2,5.csv\n", 0, "2,5.xlsx", invite + Echec("7", kChiffres)},
      {"5 12 14\n+4 5\n", 1, "",
       invite + Echec("5 12 14", kChiffres) + invite +
           Echec("+4 5", kChiffres)},
      {"7.csv\n", 0, "7.xlsx", ""},
      {"-\n", 0, "-.xlsx", ""},
      {string("7\0 8\nc\n", 7), 0, "c.xlsx",
       invite + Echec("7? 8.xlsx", "le nom contient un caractere nul")},
      {long7 + "\nc\n", 0, "c.xlsx",
       invite + Echec(string(60, '7') + "...", "nom trop long")},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    std::vector<ComptageCompare> comptages(2);
    comptages[0].tables = Tables({{1, 2, 3}});
    comptages[0].fichier = "a.csv";
    comptages[1].tables = Tables({{2, 3, 4}});
    comptages[1].fichier = "b.csv";
    std::istringstream in(c.entree);
    Lecteur lecteur{&in};
    std::ostringstream out;
    const Enregistrement fait = ExporterComparaison(lecteur, out, d, comptages);
    EXPECT_EQ(c.statut, fait.statut) << c.entree;
    EXPECT_EQ(c.nom, fait.nom) << c.entree;
    EXPECT_EQ(c.console + invite, out.str()) << c.entree;
    EXPECT_EQ(c.statut == 0 ? 1u : 0u, d.fichiers.size()) << c.entree;
    if (c.statut == 0) {
      EXPECT_EQ(1u, d.fichiers.count(c.nom)) << c.entree;
    }
  }
}

TEST(AfficherListeGlobale, ListsEveryEggUnpadded) {
  std::ostringstream out;
  AfficherListeGlobale(out, Tables({{1, 0, 0}, {12, -5, 300}, {40, 7, -1}}));
  EXPECT_EQ(
      "Liste globale\n=================\nOeuf,\tStade,\tCellAV,\tCellAR\n"
      "1,\t1,\t0,\t0\n2,\t12,\t-5,\t300\n3,\t40,\t7,\t-1\n",
      out.str());
}

TEST(AfficherListeGlobale, NoEggsPrintsTheHeadingsOnly) {
  std::ostringstream out;
  AfficherListeGlobale(out, Tables({}));
  EXPECT_EQ(
      "Liste globale\n=================\nOeuf,\tStade,\tCellAV,\tCellAR\n",
      out.str());
}

}  // namespace
