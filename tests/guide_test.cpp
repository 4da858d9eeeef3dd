// The guide's screens are what the program prints: each scenario below is
// run on the disk stand-in (a fixed start, process number and folder), the
// operator's lines echoed where the program reads them, as a terminal shows
// them; every screen of docs/guide.md (a block indented as code) must be a
// contiguous excerpt of one of the transcripts, from the start of a line.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "classeurs.h"
#include "faux_disque.h"
#include "files/recovery.h"
#include "oeufs.h"
#include "run.h"
#include "sheet/csv.h"

namespace {

using std::string;

// The operator's keyboard: one line at a time, echoed to the transcript
// when the program reads it, as a terminal echoes what is typed.
class Clavier : public std::streambuf {
 public:
  // Cuts the input into pieces that keep their line break, so "1\n-2" gives "1\n" and "-2". Empty
  // input gives no piece, and the first read then meets the end. The echo stream is held by
  // reference and must outlive this object.
  Clavier(const string& entree, std::ostream& echo) : echo_(echo) {
    for (size_t debut = 0; debut < entree.size();) {
      const size_t fin = entree.find('\n', debut);
      // Without the npos case, fin + 1 would wrap to 0 and the loop would start over for ever on a
      // last line that has no line break.
      const size_t n = fin == string::npos ? entree.size() : fin + 1;
      lignes_.push_back(entree.substr(debut, n - debut));
      debut = n;
    }
  }

 protected:
  // Runs when the read area is used up and hands over a single line, so the echo lands after
  // whatever the program printed before asking for it.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (suivante_ == lignes_.size()) return traits_type::eof();
    ligne_ = lignes_[suivante_++];
    echo_ << ligne_;
    // The read area points into ligne_ itself, which must stay untouched until the next refill.
    // Taking &ligne_[0] is valid because the constructor stores no empty piece.
    setg(&ligne_[0], &ligne_[0], &ligne_[0] + ligne_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::ostream& echo_;
  std::vector<string> lignes_;
  size_t suivante_ = 0;
  string ligne_;
};

// The stand-in disk of a lab's folder: its absolute paths, the process
// number the guide shows, names whose folder does not exist.
struct Labo : FauxDisque {
  string dossier;
  // Names under "absent/" are answered here before the base class is asked, so no scenario has to
  // prepare that folder.
  NatureNom Nature(const string& nom) override {
    if (nom.rfind("absent/", 0) == 0) return NatureNom::SansDossier;
    return FauxDisque::Nature(nom);
  }
  string CheminAbsolu(const string& nom) override {
    // Joining is plain concatenation: "lot A.csv" becomes "/home/labo/comptages/lot A.csv". The
    // folder must therefore end with its separator, as kLinux and kWindows do.
    const bool absolu =
        !nom.empty() && (nom[0] == '/' || nom.rfind("C:", 0) == 0);
    return absolu ? nom : dossier + nom;
  }
  // The same number is written out in kSecours, in x2 and in the failure test on temporary files;
  // they have to change together.
  unsigned long Processus() override { return 4120; }
};

const char kLinux[] = "/home/labo/comptages/";
const char kWindows[] = "C:\\Users\\labo\\Documents\\Comptages\\";
const DateHeure kDebut = {2026, 12, 15, 14, 30, 12};
const DateHeure kLendemain = {2026, 12, 16, 9, 5, 0};
// Spelled by hand from kDebut (20261215-143012) and Processus() (p4120). Scenarios that begin with
// a recovery file on the disk place it under this name and start at kLendemain.
const string kSecours = "comptage-secours-20261215-143012-p4120.csv";

// What an operator types for eggs: "stage av ar" lines, each confirmed.
string Oeufs(const std::vector<Oeuf>& oeufs) {
  // An egg {4, 61, 16} becomes "4\n61\n16\no\n".
  string e;
  for (const Oeuf& o : oeufs)
    e += std::to_string(o.s) + "\n" + std::to_string(o.av) + "\n" +
         std::to_string(o.ar) + "\no\n";
  return e;
}

// Repeatable eggs with stages from 1 to 12: Lot(1, 3) is the single egg {5, 1, 1}. For one graine,
// a shorter lot is the beginning of a longer one, which the interrupted scenario relies on.
std::vector<Oeuf> Lot(int n, int graine = 0) {
  std::vector<Oeuf> oeufs;
  for (int i = 1; i <= n; ++i)
    oeufs.push_back({(i + graine) % 12 + 1, (i * 7 + graine) % 9, i % 4});
  return oeufs;
}

// One run of the program. Scenarios() fills it by position, so reordering or inserting a field
// means changing each entry there.
struct Scenario {
  const char* nom;
  std::vector<string> arguments;
  const char* dossier;
  bool fenetre;  // a window of its own, as Windows starts it
  DateHeure debut;
  string entree;
  std::function<void(Labo&)> preparer;
};

// Each run gets a new disk, so no file passes from one scenario to the next. Error text is
// appended after all the output, not at the moment it was written, which matters for a screen that
// would mix the two.
string Transcrire(const Scenario& s) {
  Labo d;
  d.dossier = s.dossier;
  // Scenarios that start on an empty disk pass nullptr, and calling an empty std::function would
  // throw.
  if (s.preparer) s.preparer(d);
  std::ostringstream out, err;
  // The keyboard echoes into the same stream the program prints to; that is what interleaves
  // questions and answers.
  Clavier clavier(s.entree, out);
  std::istream in(&clavier);
  ExecuterProgramme(s.arguments, in, out, err, d, s.debut, s.fenetre);
  return out.str() + err.str();
}

std::vector<Scenario> Scenarios() {
  // The lambda that needs this name captures it by copy, because it runs after this function has
  // returned.
  const string x2 = "comptage-secours-20261215-143012-p4120-2.csv";
  return {
      {"a counting, named and saved",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs({{1, 0, 0}}) + "2\n1\n1\ny\no\n3\n2\n6\no\n0\no\n"
                            "comptage du 15-12.csv\n",
       nullptr},
      {"answers asked again",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs({{1, 0, 0}, {2, 1, 1}}) + "5\nd\n4\n4\no\n1\n-2\n2\n3\no\n"
                                       "0\no\nf.csv\n",
       nullptr},
      {"an egg undone",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs({{1, 0, 0}, {1, 4, 0}, {3, 2, 6}, {4, 61, 14}}) + "a\no\n" +
           Oeufs({{4, 61, 16}}) + "0\no\nf.csv\n",
       nullptr},
      {"a stage above 12",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs({{1, 0, 0}, {13, 2, 5}}) + "0\no\nf.csv\n",
       nullptr},
      {"a hundred eggs, then a stage for a name",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs(Lot(100)) + "7\ncent.csv\n",
       nullptr},
      {"the stop asked again",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs({{1, 0, 0}}) + "0\n5\n3\no\nf.csv\n",
       nullptr},
      {"a name refused, then one that exists",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs(Lot(2)) + "0\no\nabsent/15-12.csv\ncomptage du 15-12.csv\nn\n"
                       "autre.csv\n",
       [](Labo& d) {
         d.fichiers["comptage du 15-12.csv"] = "x";
         d.fichiers["comptage du 15-12.xlsx"] = "x";
       }},
      {"the end of the input after a refused name",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs(Lot(12)) + "0\no\nabsent/15-12.csv\n",
       nullptr},
      {"a counting taken up",
       {},
       kLinux,
       false,
       kLendemain,
       "o\n0\no\n15-12.csv\n",
       [](Labo& d) { d.fichiers[kSecours] = TexteExport(Tables(Lot(50))); }},
      {"a copy that cannot be removed",
       {},
       kLinux,
       false,
       kLendemain,
       "o\n0\no\n15-12.csv\n",
       [x2](Labo& d) {
         d.fichiers[kSecours] = TexteExport(Tables(Lot(30)));
         d.fichiers[x2] = TexteExport(Tables(Lot(50)));
         // The comparison is with the whole operation text, so removing the second copy, x2, is
         // not affected.
         d.echoue = [](const string& l) {
           return l == "Supprimer " + kSecours;
         };
       }},
      {"a file not intact",
       {},
       kLinux,
       false,
       kLendemain,
       "0\no\nf.csv\n",
       [](Labo& d) { d.fichiers[kSecours] = "abime"; }},
      {"a counting going on elsewhere",
       {},
       kLinux,
       false,
       kLendemain,
       "0\no\nf.csv\n",
       [](Labo& d) {
         d.fichiers[kSecours] = TexteExport(Tables(Lot(5)));
         d.tenus_ailleurs.insert(kSecours);
       }},
      {"a recovery file that cannot be written",
       {},
       kLinux,
       false,
       kDebut,
       Oeufs(Lot(1)) + "0\no\nf.csv\n",
       [](Labo& d) {
         // Both conditions count: the prefix contains "-4120-" without the p, so temporary files
         // made for another name, such as f.csv, are not matched.
         d.echoue = [](const string& l) {
           // The recovery file's temporary files, of every rank.
           return l.rfind("Creer comptage-temporaire-4120-", 0) == 0 &&
                  l.find("-p4120") != string::npos;
         };
       }},
      {"a saved counting gone on with",
       {"lot A.csv"},
       kLinux,
       false,
       kDebut,
       Oeufs(Lot(1, 3)) + "0\no\n\no\n",
       [](Labo& d) { d.fichiers["lot A.csv"] = TexteExport(Tables(Lot(40))); }},
      {"a saved egg is corrected in its workbook",
       {"lot A.csv"},
       kLinux,
       false,
       kDebut,
       "a\n0\no\n\no\n",
       [](Labo& d) { d.fichiers["lot A.csv"] = TexteExport(Tables(Lot(40))); }},
      {"saved in its place, on Windows",
       {string(kWindows) + "lot A.csv"},
       kWindows,
       true,
       kDebut,
       Oeufs(Lot(1, 3)) + "0\no\n\no\n\n",
       [](Labo& d) {
         d.fichiers[string(kWindows) + "lot A.csv"] =
             TexteExport(Tables(Lot(40)));
         // The workbook is built from the same eggs as the .csv, so the two agree here, unlike in
         // the scenario of the corrected workbook.
         d.fichiers[string(kWindows) + "lot A.xlsx"] =
             OctetsClasseur(Tables(Lot(40)), kDebut);
       }},
      {"a counting gone on with, interrupted",
       {"lot A.csv"},
       kLinux,
       false,
       kLendemain,
       "o\n0\no\n\no\n",
       [](Labo& d) {
         // The saved file gets the first 40 eggs and the recovery file all 41, so the recovery
         // file is ahead by one egg, {6, 8, 1}.
         std::vector<Oeuf> oeufs = Lot(41);
         d.fichiers["lot A.csv"] =
             TexteExport(Tables({oeufs.begin(), oeufs.begin() + 40}));
         d.fichiers[kSecours] = TexteExport(Tables(oeufs));
         // The origin is the absolute path that CheminAbsolu gives for the argument "lot A.csv" in
         // this folder, followed by a line break.
         d.fichiers[kSecours + ".origine"] = string(kLinux) + "lot A.csv\n";
       }},
      {"a saved counting a spreadsheet saved again",
       {"lot A.csv"},
       kLinux,
       false,
       kDebut,
       "0\no\n\no\n",
       [](Labo& d) {
         // Saved by Calc: ";" between fields, LF line ends.
         string texte;
         // A row "1\t2\r\n" becomes "1;2\n".
         for (char c : TexteExport(Tables(Lot(40))))
           if (c != '\r') texte.push_back(c == '\t' ? ';' : c);
         d.fichiers["lot A.csv"] = texte;
       }},
      {"a workbook corrected, its .csv not",
       {"lot A.csv"},
       kLinux,
       false,
       kDebut,
       "0\no\n\nn\nautre.csv\n",
       [](Labo& d) {
         std::vector<Oeuf> oeufs = Lot(40);
         d.fichiers["lot A.csv"] = TexteExport(Tables(oeufs));
         // The .csv is already written, so these changes reach the workbook alone: the third egg's
         // av goes from 3 to 4, and the seventeenth's stage from 6 to 12.
         oeufs[2].av += 1;
         oeufs[16].s = 12;
         d.fichiers["lot A.xlsx"] = OctetsClasseur(Tables(oeufs), kDebut);
       }},
      {"two countings compared, on Windows",
       {"temoin.csv", "traite.csv"},
       kWindows,
       true,
       kDebut,
       "temoin-traite\n\n",
       [](Labo& d) {
         d.fichiers["temoin.csv"] = TexteExport(Tables(Lot(40)));
         d.fichiers["traite.csv"] = TexteExport(Tables(Lot(38, 5)));
       }},
  };
}

// Lines without what ends them: trailing blanks are not seen on a screen.
string SansBlancsFinaux(const string& texte) {
  // Applied to transcripts and screens alike, so that they compare equal. Each line comes out with
  // a line break, even a last one that had none; tabs are kept.
  std::istringstream in(texte);
  string ligne, propre;
  while (std::getline(in, ligne)) {
    while (!ligne.empty() && (ligne.back() == ' ' || ligne.back() == '\r'))
      ligne.pop_back();
    propre += ligne + "\n";
  }
  return propre;
}

// The guide's screens: blocks of lines indented four spaces more than the
// text around them, after an empty line; their common indent taken off.
std::vector<string> Ecrans(const string& guide) {
  std::istringstream in(guide);
  std::vector<string> lignes;
  for (string l; std::getline(in, l);) lignes.push_back(l);
  std::vector<string> ecrans;
  for (size_t i = 1; i < lignes.size(); ++i) {
    const auto retrait = [](const string& l) {
      return l.find_first_not_of(' ');
    };
    // A screen starts after an empty line, with at least four spaces and some text. A dash as the
    // first character marks a nested list item, not a screen.
    if (!lignes[i - 1].empty() || lignes[i].size() < 5 ||
        retrait(lignes[i]) < 4 || lignes[i][retrait(lignes[i])] == '-')
      continue;
    size_t fin = i;
    size_t commun = string::npos;
    for (size_t j = i; j < lignes.size(); ++j) {
      // Empty lines do not end a screen, but fin moves only on lines with text, so those after the
      // last one are left out. Two indented blocks with only empty lines between them make one
      // screen.
      if (lignes[j].empty()) continue;
      if (retrait(lignes[j]) < 4) break;
      // With indents of 8 and 10, commun is 8 and the second line keeps 2 spaces. Being the
      // smallest indent, it never cuts into text.
      commun = std::min(commun, retrait(lignes[j]));
      fin = j + 1;
    }
    string ecran;
    for (size_t j = i; j < fin; ++j)
      ecran += (lignes[j].empty() ? "" : lignes[j].substr(commun)) + "\n";
    // Its last line may be a prompt whose answer the guide leaves out.
    ecran = SansBlancsFinaux(ecran);
    // Without its final line break, a last line "Name:" also matches a transcript line "Name:
    // f.csv".
    ecran.pop_back();
    ecrans.push_back(ecran);
    // The loop's own increment then steps over line fin. No screen can start there: it is empty,
    // indented by less than four, or past the end.
    i = fin;
  }
  return ecrans;
}

// Tries the configured path, then the same path behind "Z:", the drive where Wine shows the Unix
// root by default. An empty result means neither could be opened, or the guide is empty; the
// caller stops on it.
string LireGuide() {
  for (const string& chemin :
       {string(COMPTAGE_GUIDE), "Z:" + string(COMPTAGE_GUIDE)}) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) continue;
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
  }
  return string();
}

TEST(Guide, EveryScreenIsWhatTheProgramPrints) {
  const string guide = LireGuide();
  ASSERT_FALSE(guide.empty()) << COMPTAGE_GUIDE;
  std::vector<string> transcriptions;
  for (const Scenario& s : Scenarios())
    transcriptions.push_back(SansBlancsFinaux(Transcrire(s)));
  const std::vector<string> ecrans = Ecrans(guide);
  // A floor against a silent pass: if a change of the guide's layout kept Ecrans from finding
  // screens, the loop below would have nothing to check.
  EXPECT_GE(ecrans.size(), 18u);
  for (const string& ecran : ecrans) {
    // A match in the middle of a line does not count, so the search resumes one character further:
    // "3" in "13\n3\n" is rejected at 1 and accepted at 3. Once true, it also keeps the remaining
    // transcripts from being searched.
    bool trouve = false;
    for (const string& t : transcriptions)
      for (size_t p = t.find(ecran); p != string::npos && !trouve;
           p = t.find(ecran, p + 1))
        trouve = p == 0 || t[p - 1] == '\n';
    EXPECT_TRUE(trouve) << "not printed as the guide shows it:\n" << ecran;
  }
}

// The scenarios' transcripts, for whoever mends the guide: run with
// COMPTAGE_TRANSCRIPTS=1.
TEST(Guide, Transcripts) {
  // Only the variable's presence is tested, so any value turns the printing on. The transcripts
  // are printed raw, with the trailing blanks that the comparison removes.
  if (std::getenv("COMPTAGE_TRANSCRIPTS") == nullptr) return;
  for (const Scenario& s : Scenarios())
    std::printf("==== %s\n%s\n", s.nom, Transcrire(s).c_str());
}

}  // namespace
