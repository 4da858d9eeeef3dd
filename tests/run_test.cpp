// The command line over the disk stand-in: what each end of the program
// prints, and the lock of a saved counting gone on with.

#include "run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "oeufs.h"
#include "sheet/csv.h"

namespace {

using std::string;

const DateHeure kDebut = {2026, 12, 16, 9, 0, 0};
const string kPause = "\nAppuyer sur Entree pour fermer cette fenetre.";

struct Fin {
  int statut;
  string sortie, erreurs;
};

Fin Lancer(FauxDisque& d, const std::vector<string>& arguments,
           const string& entree, bool fenetre_a_soi = false) {
  std::istringstream in(entree);
  std::ostringstream out, err;
  Fin f;
  f.statut =
      ExecuterProgramme(arguments, in, out, err, d, kDebut, fenetre_a_soi);
  f.sortie = out.str();
  f.erreurs = err.str();
  return f;
}

// In a window of its own, every end waits for Entree: a refusal, the usage
// line, a file not intact, a comparison.
TEST(ExecuterProgramme, EveryEndWaitsInAWindowOfItsOwn) {
  const struct {
    std::vector<string> arguments;
    int statut;
  } cas[] = {
      {{"-x"}, 2},        {{"--help"}, 0},         {{"absent.csv"}, 2},
      {{"abime.csv"}, 1}, {{"a.csv", "b.csv"}, 0},
  };
  for (const auto& c : cas) {
    FauxDisque d;
    d.fichiers["a.csv"] = TexteExport(Tables({{1, 2, 3}}));
    d.fichiers["b.csv"] = TexteExport(Tables({{2, 3, 4}, {2, 0, 1}}));
    d.fichiers["abime.csv"] = "Comptage\r\n";
    const Fin f = Lancer(d, c.arguments, "c\n\n", true);
    EXPECT_EQ(c.statut, f.statut) << c.arguments[0];
    EXPECT_EQ(kPause, f.sortie.substr(f.sortie.size() - kPause.size()))
        << c.arguments[0] << ": " << f.sortie;
    // Without a window of its own, no pause.
    FauxDisque e = d;
    const Fin g = Lancer(e, c.arguments, "c\n\n");
    EXPECT_EQ(string::npos, g.sortie.find(kPause)) << c.arguments[0];
  }
}

// Nothing is printed before every argument is checked: a refusal after a
// good file prints its line alone, and writes nothing.
TEST(ExecuterProgramme, EveryArgumentIsCheckedFirst) {
  FauxDisque d;
  d.fichiers["a.csv"] = TexteExport(Tables({{1, 2, 3}}));
  const std::vector<string> vingt_et_un(21, "a.csv");
  const struct {
    std::vector<string> arguments;
    string ligne;
  } cas[] = {
      {{"a.csv", "b.csv"}, "comptage : b.csv : le fichier n'existe pas.\n"},
      {{"a.csv", "-v"}, "comptage : -v : option inconnue.\n"},
      {vingt_et_un, "comptage : plus de 20 fichiers.\n"},
      {{"a.xlsx"}, "comptage : a.xlsx : le fichier n'existe pas.\n"},
  };
  for (const auto& c : cas) {
    const auto avant = d.fichiers;
    const Fin f = Lancer(d, c.arguments, "1\n1\n1\no\n0\no\nx.csv\n");
    EXPECT_EQ(2, f.statut);
    EXPECT_EQ("", f.sortie);
    EXPECT_EQ(c.ligne + kUtilisation, f.erreurs);
    EXPECT_EQ(avant, d.fichiers);
  }
}

// The opened file's lock is held through the run and let go at its end; a
// folder where it cannot be made does not stop the counting.
TEST(ExecuterProgramme, TheOpenedFileIsHeldWhileGoneOn) {
  const string un = TexteExport(Tables({{1, 2, 3}}));
  FauxDisque d;
  d.fichiers["/l/a.csv"] = un;
  // The lock is taken before the first egg is asked.
  struct Temoin : FauxDisque {
    bool tenu_a_l_oeuf_2 = false;
    bool Renommer(const string& de, const string& vers,
                  bool remplacer) override {
      if (vers.find("comptage-secours") != string::npos)
        tenu_a_l_oeuf_2 = verrous.count("/l/a.csv") != 0;
      return FauxDisque::Renommer(de, vers, remplacer);
    }
  } t;
  t.fichiers = d.fichiers;
  const Fin f = Lancer(t, {"/l/a.csv"}, "2\n2\n2\no\n0\no\n\no\n");
  EXPECT_EQ(0, f.statut) << f.sortie;
  EXPECT_TRUE(t.tenu_a_l_oeuf_2);
  EXPECT_EQ(TexteExport(Tables({{1, 2, 3}, {2, 2, 2}})),
            t.fichiers["/l/a.csv"]);
  EXPECT_TRUE(t.verrous.empty());

  // Where the lock cannot be made, the counting goes on without it.
  struct SansVerrou : FauxDisque {
    Poignee Verrouiller(const string&) override { return kAucune; }
  } s;
  s.fichiers["a.csv"] = un;
  const Fin g = Lancer(s, {"a.csv"}, "0\no\n");
  EXPECT_EQ(1, g.statut);
  EXPECT_NE(string::npos,
            g.sortie.find("Reprise du comptage de a.csv : 1 oeuf deja "
                          "saisi.\n"));
  EXPECT_NE(string::npos, g.sortie.find("Le comptage est inchange dans "
                                        "/faux/a.csv.\n"))
      << g.sortie;
  // Held by another run: refused.
  FauxDisque h;
  h.fichiers["a.csv"] = un;
  h.tenus_ailleurs.insert("a.csv");
  EXPECT_EQ(2, Lancer(h, {"a.csv"}, "").statut);
}

}  // namespace
