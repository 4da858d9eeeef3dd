// The export file's bytes and the console list, written to memory.

#include "output/export.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "faux_disque.h"
#include "oeufs.h"
#include "output/csv.h"
#include "output/list.h"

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
      {string(256, 'a') + "\nb", NomLu::Refuse, "data"},
      {string(250, 'a') + " b c d", NomLu::Refuse, "data"},
      {string("a\0b", 3), NomLu::Refuse, string("a\0b", 3)},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur lecteur{&in};
    std::ostringstream out;
    string nom = "data";
    EXPECT_EQ(c.lu, DemanderNomFichier(lecteur, out, nom)) << c.entree;
    EXPECT_EQ(c.nom, nom) << c.entree;
    EXPECT_EQ(kInviteNom, out.str());
  }
}

// ExporterComptage against a disk in memory: names starting with "x" give
// no file; every name tried is recorded.
struct Essai {
  string console;
  int statut;
  std::vector<string> tentes;  // names handed to the disk
  FauxDisque disque;
  string nom;  // the name written, on status 0
};

void Essayer(const string& entree, Essai& r) {
  std::istringstream in(entree);
  Lecteur lecteur{&in};
  std::ostringstream out;
  TablesComptage t = Tables({{1, 2, 3}});
  r.disque.echoue = [&r](const string& ligne) {
    if (ligne.rfind("Nature ", 0) != 0) return false;
    r.tentes.push_back(ligne.substr(7));
    return ligne[7] == 'x';
  };
  r.statut = ExporterComptage(lecteur, out, t, r.disque, r.nom);
  r.console = out.str();
}

TEST(ExporterComptage, AsksAgainUntilANameGivesAFile) {
  const string echec = kInviteNom + MessageEchecFichier;
  std::vector<string> cent_noms;
  string cent;
  for (int i = 0; i < 100; ++i) {
    cent_noms.push_back("x" + std::to_string(i));
    cent += cent_noms.back() + "\n";
  }
  cent_noms.push_back("f.csv");
  const struct {
    string entree;
    int statut;
    std::vector<string> tentes;
    int echecs;
  } cas[] = {
      {"f.csv\nreste", 0, {"f.csv"}, 0},
      {"", 0, {"data"}, 0},  // ended at the first prompt: "data"
      // The second word of a line is part of the name, never the next one.
      {"x1 f.csv", 1, {"x1 f.csv"}, 1},
      {"x1 f.csv\ng h.csv", 0, {"x1 f.csv", "g h.csv"}, 1},
      {"x1\nx2\r\nx3\n\n g.csv\n", 0, {"x1", "x2", "x3", "g.csv"}, 3},
      {string(256, 'a') + " f.csv\nf.csv", 0, {"f.csv"}, 1},  // refused unseen
      {string("a\0b f\nf", 7), 0, {"f"}, 1},
      {"x1\n", 1, {"x1"}, 1},  // ended at a later prompt: "data" not tried
      {string(300, 'a'), 1, {}, 1},
      {cent + "f.csv", 0, cent_noms, 100},  // the loop never gives up
  };
  for (const auto& c : cas) {
    Essai r;
    Essayer(c.entree, r);
    EXPECT_EQ(c.statut, r.statut) << c.entree;
    EXPECT_EQ(c.tentes, r.tentes) << c.entree;
    string attendu;
    for (int i = 0; i < c.echecs; ++i) attendu += echec;
    EXPECT_EQ(attendu + kInviteNom, r.console) << c.entree;
    if (c.statut == 0) {
      EXPECT_EQ(c.tentes.back(), r.nom);
      EXPECT_EQ(
          (std::map<string, string>{{r.nom, TexteExport(Tables({{1, 2, 3}}))}}),
          r.disque.fichiers);
    }
  }
}

// A name whose file cannot be closed (the disk full at the last moment)
// gives no file: the earlier file stays, and the next name is asked.
TEST(ExporterComptage, AFailedCloseIsAFailure) {
  Essai r;
  r.disque.fichiers["veille.csv"] = "hier";
  bool une_fois = true;
  r.disque.echoue = [&une_fois](const string& ligne) {
    const bool rate = une_fois && ligne.rfind("Fermer", 0) == 0;
    if (rate) une_fois = false;
    return rate;
  };
  std::istringstream in("veille.csv\nautre.csv\n");
  Lecteur lecteur{&in};
  std::ostringstream out;
  EXPECT_EQ(
      0, ExporterComptage(lecteur, out, Tables({{1, 2, 3}}), r.disque, r.nom));
  EXPECT_EQ(kInviteNom + MessageEchecFichier + kInviteNom, out.str());
  EXPECT_EQ("hier", r.disque.fichiers["veille.csv"]);
  EXPECT_EQ("autre.csv", r.nom);
  EXPECT_EQ(2u, r.disque.fichiers.size());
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
