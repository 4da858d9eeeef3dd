// The entry dialogue, driven in memory: exact console texts and what ends up
// in the count tables.

#include "entry/dialogue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "entry/count_tables.h"
#include "entry/entry.h"

namespace {

using std::string;
using std::to_string;

const string kAccueil =
    "Bonjour\nMerci de patienter pendant que le programme se charge."
    "............\n\nLa saisie peut commencer.\n"
    "Agrandir cette application pour plus de confort.\n"
    "\nEntrer 0 (valeur nulle) comme valeur de stade\n"
    "pour interrompre la saisie de comptage.\n"
    "Entrer a comme valeur de stade\n"
    "pour annuler le dernier oeuf saisi.\n" +
    string(56, '=') + "\n\n";

// The texts the operator sees, written out once here.
string Stade(int n) { return "\nOeuf: " + to_string(n) + ", Stade = "; }
const string kCellules = ">>> Cellules AV: >>> Cellules AR: ";
// Under the summary of a stage above 12, before its question.
const string kAuDela =
    "\nAttention : pas de tableau par stade au-dela du stade 12 dans le "
    "fichier .csv.";
string Resume(int n, int s, int av, int ar) {
  return "\nPour Oeuf no. " + to_string(n) + ", stade = " + to_string(s) +
         ", cellules AV = " + to_string(av) +
         ", Cellules AR = " + to_string(ar) + (s > 12 ? kAuDela : "") +
         "\n -> Est-ce correct (n pour non, o pour oui) ?  ";
}
const string kArret =
    "\n -> Souhaitez-vous VRAIMENT interrompre le\n"
    "comptage (n pour non, o pour oui) ?  ";
string Echo(int n, int s, int av, int ar, int nombre_stade) {
  return "\nRemplissage des tableaux :\nStadeOeuf[" + to_string(n) +
         "]=" + to_string(s) + ", CellAV[" + to_string(n) +
         "]=" + to_string(av) + ", CellAR[" + to_string(n) +
         "]=" + to_string(ar) + ", NombreStade[" + to_string(s) +
         "]=" + to_string(nombre_stade) + "\n";
}
// The question asked again after a line that does not answer.
const string kEncore =
    "Repondre o pour oui ou n pour non.\n"
    " -> Est-ce correct (n pour non, o pour oui) ?  ";
const string kEncoreArret =
    "Repondre o pour oui ou n pour non.\n" + kArret.substr(1);
// A number question asked again after a line that holds no whole number.
const string kEntier = "Entrer un nombre entier.\n";
// ... and after a negative count of cells.
const string kNegatif = "Entrer un nombre de cellules, 0 ou plus.\n";
string StadeEncore(int n) {
  return kEntier + "Oeuf: " + to_string(n) + ", Stade = ";
}
const string kAV = ">>> Cellules AV: ";
const string kAR = ">>> Cellules AR: ";
const string kFin =
    "\nFin de la saisie, le programme va afficher l'ensemble\n"
    "des chiffres saisis puis les exporter dans un fichier.\n\n\n";
// ... and once the 100th egg is in, instead.
const string kCentieme =
    "\nLe centieme oeuf est saisi : la saisie est terminee.\n";

struct Saisie {
  string console;  // after the greeting
  string reste;    // input left unread
  TablesComptage tables{};
};

Saisie Saisir(const string& entree) {
  std::istringstream in(entree);
  Lecteur lecteur{&in};
  std::ostringstream out;
  Saisie r;
  Accueillir(out, r.tables);
  SaisirOeufs(lecteur, out, r.tables);
  string console = out.str();
  EXPECT_EQ(kAccueil, console.substr(0, kAccueil.size()));
  r.console = console.substr(std::min(kAccueil.size(), console.size()));
  r.reste.assign(lecteur.tampon + lecteur.debut, lecteur.fin - lecteur.debut);
  return r;
}

TEST(SaisirOeufs, RecordsThenStops) {
  Saisie r = Saisir("1\n4\n0\no\n3\n2\n6\nO\n1\n5\n5\no\n0\no\n");
  EXPECT_EQ(Stade(1) + kCellules + Resume(1, 1, 4, 0) + Echo(1, 1, 4, 0, 1) +
                Stade(2) + kCellules + Resume(2, 3, 2, 6) +
                Echo(2, 3, 2, 6, 1) + Stade(3) + kCellules +
                Resume(3, 1, 5, 5) + Echo(3, 1, 5, 5, 2) + Stade(4) + kArret +
                kFin,
            r.console);
  ASSERT_EQ(3, r.tables.NombreOeufs);
  EXPECT_EQ(2, r.tables.CellAV[2]);
  EXPECT_EQ(2, r.tables.NombreStade[1]);
  EXPECT_EQ(1, r.tables.NombreStade[3]);
  EXPECT_EQ("", r.reste);
}

TEST(SaisirOeufs, RefusedRecordIsAskedAgainAndNeverCounted) {
  Saisie r = Saisir("2\n1\n1\nN\n2\n3\n3\no\n0\no\n");
  EXPECT_EQ(Stade(1) + kCellules + Resume(1, 2, 1, 1) + Stade(1) + kCellules +
                Resume(1, 2, 3, 3) + Echo(1, 2, 3, 3, 1) + Stade(2) + kArret +
                kFin,
            r.console);
  EXPECT_EQ(1, r.tables.NombreStade[2]);
}

// Blank lines at a number prompt or an answer are skipped; a line that
// begins with anything but o/O/n/N is dropped and the question asked again.
TEST(SaisirOeufs, AnAnswerOffTheMarkIsAskedAgain) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      {"\n\n5\n\n7\n8\nyes\r\n?! 42\n\r\nO\n0\no\n",
       Stade(1) + kCellules + Resume(1, 5, 7, 8) + kEncore + kEncore +
           Echo(1, 5, 7, 8, 1) + Stade(2) + kArret + kFin,
       1},
      {"1\n2\n3\ny\n5\nsi\nx o\no\n0\n5\no\n",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + kEncore + kEncore + kEncore +
           kEncore + Echo(1, 1, 2, 3, 1) + Stade(2) + kArret + kEncoreArret +
           kFin,
       1},
      // "2x" is asked again; then "y" at the answer.
      {"1\n2x\n2\n0\ny\no\n0\no\n",
       Stade(1) + kAV + kEntier + kCellules + Resume(1, 1, 2, 0) + kEncore +
           Echo(1, 1, 2, 0, 1) + Stade(2) + kArret + kFin,
       1},
      // The two lines are printed even when the input then ends.
      {"1\n2\n3\nyes",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + kEncore + kFin, 0},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

// An answer is its line: its first letter answers, and the rest of the
// line goes with it: "non" refuses, "oui" and "ok" confirm, and nothing
// after them on their line reaches a later read.
TEST(SaisirOeufs, AnAnswerIsItsLine) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      {"1\n2\n3\nnon\n4\n5\n6\noui\n0\no\n",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + Stade(1) + kCellules +
           Resume(1, 4, 5, 6) + Echo(1, 4, 5, 6, 1) + Stade(2) + kArret + kFin,
       1},
      {"1\n2\n3\nok\n4\n5\n6\nNON\n0\nOui\n",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + Echo(1, 1, 2, 3, 1) +
           Stade(2) + kCellules + Resume(2, 4, 5, 6) + Stade(2) + kArret + kFin,
       1},
      // Numbers after an answer on its line are not the next egg's.
      {"1 2 3 o 4 5 6 o 0 o\n7 8 9 oui 0\n0 n\n0\no 5\n",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + Echo(1, 1, 2, 3, 1) +
           Stade(2) + kCellules + Resume(2, 7, 8, 9) + Echo(2, 7, 8, 9, 1) +
           Stade(3) + kArret + Stade(3) + kArret + kFin,
       2},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

// A line that holds no whole number at a number question is dropped and
// the same question asked again: nothing of it answers, and no value of one
// egg passes to the next.
TEST(SaisirOeufs, ANumberQuestionIsAskedAgainUntilAWholeNumber) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      // A letter for a digit: AV asked again, then 4 and 4.
      {"5 d 4\n4\n4\no\n0\no\n",
       Stade(1) + kAV + kEntier + kCellules + Resume(1, 5, 4, 4) +
           Echo(1, 5, 4, 4, 1) + Stade(2) + kArret + kFin,
       1},
      // The egg before never lends its values: AV and AR typed again.
      {"2\n1\n1\no\n3\n\xC3\xA9\n7\n2,5\n8\no\n0\no\n",
       Stade(1) + kCellules + Resume(1, 2, 1, 1) + Echo(1, 2, 1, 1, 1) +
           Stade(2) + kAV + kEntier + kAV + kAR + kEntier + kAR +
           Resume(2, 3, 7, 8) + Echo(2, 3, 7, 8, 1) + Stade(3) + kArret + kFin,
       2},
      // A letter for the stage, and a stage out of range.
      {"x\n99999999999\n4\n1\n1\no\n0\no\n",
       Stade(1) + StadeEncore(1) + StadeEncore(1) + kCellules +
           Resume(1, 4, 1, 1) + Echo(1, 4, 1, 1, 1) + Stade(2) + kArret + kFin,
       1},
      // "o" typed for a 0 at the stage: asked again, never an answer.
      {"2\n1\n1\no\no\n0\no\n",
       Stade(1) + kCellules + Resume(1, 2, 1, 1) + Echo(1, 2, 1, 1, 1) +
           Stade(2) + StadeEncore(2) + kArret + kFin,
       1},
      // "non" refuses; a later stray "o" at the stage is asked again.
      {"1\n2\n3\nnon\no\n0\no\n",
       Stade(1) + kCellules + Resume(1, 1, 2, 3) + Stade(1) + StadeEncore(1) +
           kArret + kFin,
       0},
      // The stage typed before a refused AV is kept.
      {"3\n5o\n6\n7\no\n0\no\n",
       Stade(1) + kAV + kEntier + kCellules + Resume(1, 3, 6, 7) +
           Echo(1, 3, 6, 7, 1) + Stade(2) + kArret + kFin,
       1},
      // At a refused stop, the stage asked again.
      {"0\nn\nxo\n0\no\n",
       Stade(1) + kArret + Stade(1) + StadeEncore(1) + kArret + kFin, 0},
      // The input ends inside the refused line: said and asked once, then
      // the end does what it does anywhere.
      {"x o", Stade(1) + StadeEncore(1) + kCellules + Resume(1, 1, 0, 0) + kFin,
       0},
      {"4\n-", Stade(1) + kAV + kEntier + kCellules + Resume(1, 4, 0, 0) + kFin,
       0},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

TEST(SaisirOeufs, StopRequests) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      {"0\no\n", Stade(1) + kArret + kFin, 0},
      {"-1\no\n", Stade(1) + kArret + kFin, 0},
      // A refused stop asks the same egg again.
      {"0\nn\n2\n1\n1\no\n0\no\n",
       Stade(1) + kArret + Stade(1) + kCellules + Resume(1, 2, 1, 1) +
           Echo(1, 2, 1, 1, 1) + Stade(2) + kArret + kFin,
       1},
      // "non" to a stop refuses it; "oui" confirms it, its "ui" unread.
      {"0\nnon\n0\nn\n2\n2\n2\no\n0\noui\n",
       Stade(1) + kArret + Stade(1) + kArret + Stade(1) + kCellules +
           Resume(1, 2, 2, 2) + Echo(1, 2, 2, 2, 1) + Stade(2) + kArret + kFin,
       1},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

// Wherever the input ends, entry ends as after a confirmed stop request.
TEST(SaisirOeufs, EndOfInputEndsEntry) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      {"", Stade(1) + kCellules + Resume(1, 1, 0, 0) + kFin, 0},
      {"3\n", Stade(1) + kCellules + Resume(1, 3, 0, 0) + kFin, 0},
      {"3\n4\n5\nxyz",
       Stade(1) + kCellules + Resume(1, 3, 4, 5) + kEncore + kFin, 0},
      {"0\n", Stade(1) + kArret + kFin, 0},
      {"3\n4\n5\no",
       Stade(1) + kCellules + Resume(1, 3, 4, 5) + Echo(1, 3, 4, 5, 1) +
           Stade(2) + kCellules + Resume(2, 3, 4, 5) + kFin,
       1},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

TEST(SaisirOeufs, NumbersOutOfRangeAreAskedAgain) {
  Saisie r = Saisir(
      "2\n9999999999\n2147483647\n-3000000000\n-2147483648\n0\no\n0\no\n");
  EXPECT_EQ(Stade(1) + kAV + kEntier + kAV + kAR + kEntier + kAR + kNegatif +
                kAR + Resume(1, 2, 2147483647, 0) +
                Echo(1, 2, 2147483647, 0, 1) + Stade(2) + kArret + kFin,
            r.console);
}

// A count of cells is 0 or more: a negative one is refused with its whole
// line, and the question asked again; the stage question still stops on 0
// or less.
TEST(SaisirOeufs, ACountOfCellsIsNeverNegative) {
  static const struct {
    const char* entree;
    string console;
    int oeufs;
    int32_t av, ar;
  } cas[] = {
      {"5\n-2\n3\n4\no\n0\no\n",
       Stade(1) + kAV + kNegatif + kAV + kAR + Resume(1, 5, 3, 4) +
           Echo(1, 5, 3, 4, 1) + Stade(2) + kArret + kFin,
       1, 3, 4},
      // The rest of the refused line goes with it: "3" is not the AV.
      {"5 -2 3\n6\n-1\n7\no\n0\no\n",
       Stade(1) + kAV + kNegatif + kAV + kAR + kNegatif + kAR +
           Resume(1, 5, 6, 7) + Echo(1, 5, 6, 7, 1) + Stade(2) + kArret + kFin,
       1, 6, 7},
      // -0 is 0; a letter is still "a whole number".
      {"5\n-0\nx\n0\no\n0\no\n",
       Stade(1) + kAV + kAR + kEntier + kAR + Resume(1, 5, 0, 0) +
           Echo(1, 5, 0, 0, 1) + Stade(2) + kArret + kFin,
       1, 0, 0},
      // The input ends after a refused count: the egg ends with what was
      // kept, as anywhere.
      {"5\n-2",
       Stade(1) + kAV + kNegatif + kAV + kAR + Resume(1, 5, 0, 0) + kFin, 0, 0,
       0},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    ASSERT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
    if (c.oeufs == 1) {
      EXPECT_EQ(c.av, r.tables.CellAV[1]) << c.entree;
      EXPECT_EQ(c.ar, r.tables.CellAR[1]) << c.entree;
    }
  }
}

// A stage above 12 has no block in the .csv: said between its summary and
// its question, once per summary, never for a stage of 1 to 12.
TEST(SaisirOeufs, AStageAboveTwelveIsSaidBeforeItsQuestion) {
  const string question = "\n -> Est-ce correct (n pour non, o pour oui) ?  ";
  const string attention =
      "\nAttention : pas de tableau par stade au-dela du stade 12 dans le "
      "fichier .csv.";
  static const struct {
    const char* entree;
    string console;
    int oeufs;
  } cas[] = {
      {"13\n1\n2\no\n0\no\n",
       Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 13, cellules AV = 1, Cellules AR = 2" +
           attention + question + Echo(1, 13, 1, 2, 1) + Stade(2) + kArret +
           kFin,
       1},
      // 12 has its block: nothing said.
      {"12\n1\n2\no\n0\no\n",
       Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 12, cellules AV = 1, Cellules AR = 2" +
           question + Echo(1, 12, 1, 2, 1) + Stade(2) + kArret + kFin,
       1},
      // Asked again after "y" and "5": the question alone.
      {"13\n1\n2\ny\n5\no\n0\no\n",
       Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 13, cellules AV = 1, Cellules AR = 2" +
           attention + question + kEncore + kEncore + Echo(1, 13, 1, 2, 1) +
           Stade(2) + kArret + kFin,
       1},
      // Refused: its new summary says it again, or not, by its own stage.
      {"2147483647\n0\n0\nn\n14\n0\n0\nn\n4\n0\n0\no\n0\no\n",
       Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 2147483647, cellules AV = 0, Cellules "
           "AR = 0" +
           attention + question + Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 14, cellules AV = 0, Cellules AR = 0" +
           attention + question + Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 4, cellules AV = 0, Cellules AR = 0" +
           question + Echo(1, 4, 0, 0, 1) + Stade(2) + kArret + kFin,
       1},
      // The input ends at its question: nothing recorded, as for any egg.
      {"13\n1\n2\n",
       Stade(1) + kCellules +
           "\nPour Oeuf no. 1, stade = 13, cellules AV = 1, Cellules AR = 2" +
           attention + question + kFin,
       0},
  };
  for (const auto& c : cas) {
    Saisie r = Saisir(c.entree);
    EXPECT_EQ(c.console, r.console) << c.entree;
    EXPECT_EQ(c.oeufs, r.tables.NombreOeufs) << c.entree;
  }
}

TEST(SaisirOeufs, StageAboveTwelveIsKeptAndCountedApart) {
  Saisie r = Saisir("13\n1\n1\no\n40\n0\n0\no\n13\n2\n2\no\n0\no\n");
  EXPECT_EQ(Stade(1) + kCellules + Resume(1, 13, 1, 1) + Echo(1, 13, 1, 1, 1) +
                Stade(2) + kCellules + Resume(2, 40, 0, 0) +
                Echo(2, 40, 0, 0, 1) + Stade(3) + kCellules +
                Resume(3, 13, 2, 2) + Echo(3, 13, 2, 2, 2) + Stade(4) + kArret +
                kFin,
            r.console);
  for (int s = 1; s <= NombreStades; ++s) EXPECT_EQ(0, r.tables.NombreStade[s]);
}

// The 100th record ends entry at once: the line saying so instead of the
// end message, the rest of the input left for the file name.
TEST(SaisirOeufs, StopsRightAfterTheHundredthRecord) {
  string entree, attendu;
  int par_stade[NombreStades + 1] = {};
  for (int n = 1; n <= NombreOeufsMax; ++n) {
    int s = n % NombreStades + 1;
    entree +=
        to_string(s) + "\n" + to_string(n) + "\n" + to_string(2 * n) + "\no\n";
    attendu += Stade(n) + kCellules + Resume(n, s, n, 2 * n) +
               Echo(n, s, n, 2 * n, ++par_stade[s]);
  }
  Saisie r = Saisir(entree + "f.csv\n");
  EXPECT_EQ(attendu + kCentieme, r.console);
  ASSERT_EQ(100, r.tables.NombreOeufs);
  EXPECT_EQ(100 % NombreStades + 1, r.tables.StadeOeuf[100]);
  EXPECT_EQ(200, r.tables.CellAR[100]);
  for (int s = 1; s <= NombreStades; ++s)
    EXPECT_EQ(par_stade[s], r.tables.NombreStade[s]);
  EXPECT_EQ("f.csv\n", r.reste);
}

// Tables already holding `deja` eggs, each of stage 5 with 1 and 2 cells.
TablesComptage Deja(int deja) {
  TablesComptage tables{};
  std::ostringstream ignore;
  PreparerCompteurs(tables, ignore);
  for (int n = 1; n <= deja; ++n) StockerOeuf(tables, n, 5, 1, 2);
  return tables;
}

// Entry goes on from the eggs the tables hold: once they are 100, the line
// that says so comes after the last egg's callback (the recovery file's
// line), or at once for tables already full; never after a stop.
TEST(SaisirOeufs, TheHundredthEggIsSaidAfterItsCallback) {
  const string un_oeuf = "5\n1\n2\no\n";
  static const struct {
    int deja;  // eggs in the tables before
    string entree;
    string console;
    int oeufs;
  } cas[] = {
      {100, "f.csv\n", kCentieme, 100},
      {100, "", kCentieme, 100},
      {99, un_oeuf + "f.csv\n",
       Stade(100) + kCellules + Resume(100, 5, 1, 2) + Echo(100, 5, 1, 2, 100) +
           "[rappel 100]\n" + kCentieme,
       100},
      // A stage above 12 at the 100th egg: its line under the summary, the
      // end after the echo.
      {99, "13\n1\n2\no\n",
       Stade(100) + kCellules + Resume(100, 13, 1, 2) + Echo(100, 13, 1, 2, 1) +
           "[rappel 100]\n" + kCentieme,
       100},
      // A refusal at the 100th egg: asked again, then said once.
      {99, "5\n1\n2\nn\n" + un_oeuf,
       Stade(100) + kCellules + Resume(100, 5, 1, 2) + Stade(100) + kCellules +
           Resume(100, 5, 1, 2) + Echo(100, 5, 1, 2, 100) + "[rappel 100]\n" +
           kCentieme,
       100},
      // Stopped or ended before: the end message alone.
      {99, "0\no\n", Stade(100) + kArret + kFin, 99},
      {98, un_oeuf,
       Stade(99) + kCellules + Resume(99, 5, 1, 2) + Echo(99, 5, 1, 2, 99) +
           "[rappel 99]\n" + Stade(100) + kCellules + Resume(100, 5, 1, 2) +
           kFin,
       99},
  };
  for (const auto& c : cas) {
    TablesComptage tables = Deja(c.deja);
    std::istringstream in(c.entree);
    Lecteur lecteur{&in};
    std::ostringstream out;
    SuiteSaisie suite;
    suite.ecrire = [](const TablesComptage& t, std::ostream& lignes) {
      lignes << "[rappel " << t.NombreOeufs << "]\n";
    };
    SaisirOeufs(lecteur, out, tables, suite);
    EXPECT_EQ(c.console, out.str()) << c.deja << ' ' << c.entree;
    EXPECT_EQ(c.oeufs, tables.NombreOeufs) << c.deja << ' ' << c.entree;
  }
}

// "a" alone at a stage question undoes the last egg of this run once
// confirmed: out of the tables, its stage's count too, written (the
// callback, whose lines follow the undo's) before it is said; never an egg
// of the saved file the counting goes on with. Any other word, and "a" at
// a count question, is asked again as a letter always was.
TEST(SaisirOeufs, TheLastEggIsUndone) {
  const auto annuler = [](int n, int s, int av, int ar) {
    return "\n -> Annuler l'oeuf " + to_string(n) + " (stade " + to_string(s) +
           ", cellules AV " + to_string(av) + ", AR " + to_string(ar) +
           ") (n pour non, o pour oui) ?  ";
  };
  const auto annule = [](int n, int reste) {
    return "Oeuf " + to_string(n) + " annule.\n[rappel " + to_string(reste) +
           "]\n";
  };
  const string deux = "1\n4\n0\no\n3\n2\n6\no\n";
  const string deux_console = Stade(1) + kCellules + Resume(1, 1, 4, 0) +
                              Echo(1, 1, 4, 0, 1) + "[rappel 1]\n" + Stade(2) +
                              kCellules + Resume(2, 3, 2, 6) +
                              Echo(2, 3, 2, 6, 1) + "[rappel 2]\n";
  const string arret = "0\no\n";
  const string fin = Stade(3) + kArret + kFin;
  static const struct {
    int deja;    // eggs 5 1 2 in the tables before
    int sauves;  // of them, those of the saved file
    string entree;
    string console;
    int oeufs;
    int stade3;  // NombreStade[3] at the end
  } cas[] = {
      {0, 0, "a\n" + arret,
       Stade(1) + "Aucun oeuf a annuler.\n" + Stade(1) + kArret + kFin, 0, 0},
      // Undone, then typed again: its stage counted once.
      {0, 0, deux + "a\no\n3\n2\n7\no\n" + arret,
       deux_console + Stade(3) + annuler(2, 3, 2, 6) + annule(2, 1) + Stade(2) +
           kCellules + Resume(2, 3, 2, 7) + Echo(2, 3, 2, 7, 1) +
           "[rappel 2]\n" + fin,
       2, 1},
      {0, 0, deux + "a\nn\n" + arret,
       deux_console + Stade(3) + annuler(2, 3, 2, 6) + fin, 2, 1},
      // Back to the first egg, then nothing more to undo.
      {0, 0, deux + " A \r\no\nA\r\nOui\na\n" + "0\no\n",
       deux_console + Stade(3) + annuler(2, 3, 2, 6) + annule(2, 1) + Stade(2) +
           annuler(1, 1, 4, 0) + annule(1, 0) + Stade(1) +
           "Aucun oeuf a annuler.\n" + Stade(1) + kArret + kFin,
       0, 0},
      // Asked again like any yes-or-no question.
      {0, 0, deux + "a\nx\no\n" + arret,
       deux_console + Stade(3) + annuler(2, 3, 2, 6) +
           "Repondre o pour oui ou n pour non.\n" +
           annuler(2, 3, 2, 6).substr(1) + annule(2, 1) + Stade(2) + kArret +
           kFin,
       1, 0},
      // Not the word: a stage asked again, as before.
      {0, 0, deux + "ab\na 5\nannuler\n" + arret,
       deux_console + Stade(3) + StadeEncore(3) + StadeEncore(3) +
           StadeEncore(3) + kArret + kFin,
       2, 1},
      {0, 0, "4\na\n1\n2\nn\n" + arret,
       Stade(1) + kAV + kEntier + kAV + kAR + Resume(1, 4, 1, 2) + Stade(1) +
           kArret + kFin,
       0, 0},
      // The end of the input at the question, or right after the word,
      // undoes nothing and ends entry.
      {0, 0, deux + "a\n", deux_console + Stade(3) + annuler(2, 3, 2, 6) + kFin,
       2, 1},
      {0, 0, deux + "a", deux_console + Stade(3) + annuler(2, 3, 2, 6) + kFin,
       2, 1},
      // After an undo, what a read that ends keeps is the last egg's.
      {0, 0, deux + "a\no\n",
       deux_console + Stade(3) + annuler(2, 3, 2, 6) + annule(2, 1) + Stade(2) +
           kCellules + Resume(2, 1, 4, 0) + kFin,
       1, 0},
      // The saved file's eggs are corrected in its workbook.
      {3, 3, "a\n" + arret,
       Stade(4) +
           "L'oeuf 3 vient de /labo/lot A.csv : le corriger dans son "
           "classeur.\n" +
           Stade(4) + kArret + kFin,
       3, 0},
      {3, 2, "a\no\na\n" + arret,
       Stade(4) + annuler(3, 5, 1, 2) + annule(3, 2) + Stade(3) +
           "L'oeuf 2 vient de /labo/lot A.csv : le corriger dans son "
           "classeur.\n" +
           Stade(3) + kArret + kFin,
       2, 0},
  };
  for (const auto& c : cas) {
    TablesComptage tables = Deja(c.deja);
    std::istringstream in(c.entree);
    Lecteur lecteur{&in};
    std::ostringstream out;
    SuiteSaisie suite;
    suite.sauves = c.sauves;
    suite.fichier = "/labo/lot A.csv";
    // What the callback sees is what the tables then hold.
    suite.ecrire = [&](const TablesComptage& t, std::ostream& lignes) {
      lignes << "[rappel " << t.NombreOeufs << "]\n";
      EXPECT_EQ(t.NombreOeufs, tables.NombreOeufs);
    };
    SaisirOeufs(lecteur, out, tables, suite);
    EXPECT_EQ(c.console, out.str()) << c.entree;
    EXPECT_EQ(c.oeufs, tables.NombreOeufs) << c.entree;
    EXPECT_EQ(c.stade3, tables.NombreStade[3]) << c.entree;
    int comptes = 0;
    for (int s = 1; s <= NombreStades; ++s) comptes += tables.NombreStade[s];
    EXPECT_EQ(c.oeufs, comptes) << c.entree;
    // An egg undone leaves nothing of it behind.
    EXPECT_EQ(0, tables.StadeOeuf[c.oeufs + 1]) << c.entree;
  }
}

}  // namespace
