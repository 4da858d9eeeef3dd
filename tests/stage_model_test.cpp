// The stage-adjusted model against R's MASS::glm.nb (and glm's Poisson
// model where the dispersion's estimate passes 1e6), on a table of data
// sets, one or more of each case the fit tells apart. R's figures are
// computed when the test runs, by tests/modele/ajuster.R on the data set
// written to a file: natively the test runs Rscript itself; a Windows
// build's test, under wine, reads the figures a CTest fixture
// (tests/modele/r_hote.cmake) had R compute on the host from the data sets
// the same test wrote, so that the figures of the Windows program are
// R's too. Without R the comparison is skipped, saying so.

#include "sheet/stage_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::string;

// A draw of a negative binomial of size `taille` and of success
// probability p / 1000, by its Bernoulli trials (the failures before the
// `taille`-th success): integer arithmetic alone over std::mt19937, whose
// sequence the standard fixes, so the data sets are the same on every
// platform.
int32_t Pascal(std::mt19937& g, int32_t taille, uint32_t p) {
  int32_t echecs = 0;
  for (int32_t succes = 0; succes < taille;) {
    if (g() % 1000 < p)
      ++succes;
    else
      ++echecs;
  }
  return echecs;
}

// Eggs drawn as a zero-inflated negative binomial per stage: `oeufs` per
// counting, their stages spread over [stade_min, stade_max], the mean at
// stage s (1 + s - stade_min) * 1.5 cells times the counting's effect (in
// percent), no cells at all for `zeros` percent of the eggs.
struct Tirage {
  uint32_t graine;
  int32_t comptages, oeufs, stade_min, stade_max;
  std::vector<int32_t> effet;  // percent, per counting
  int32_t zeros, taille;
};

std::vector<OeufModele> Tirer(const Tirage& t) {
  std::mt19937 g(t.graine);
  std::vector<OeufModele> oeufs;
  const uint32_t etendue = uint32_t(t.stade_max - t.stade_min + 1);
  for (int32_t k = 0; k < t.comptages; ++k) {
    for (int32_t i = 0; i < t.oeufs; ++i) {
      const int32_t stade = t.stade_min + int32_t(g() % etendue);
      // The mean in hundredths of a cell, and p = size / (size + mean).
      const uint32_t moyenne =
          uint32_t(150 * (1 + stade - t.stade_min) * t.effet[size_t(k)] / 100);
      const uint32_t p =
          uint32_t(1000 * 100 * t.taille / (100 * t.taille + moyenne));
      const bool zero = int32_t(g() % 100) < t.zeros;
      oeufs.push_back({k, stade, zero ? 0 : Pascal(g, t.taille, p)});
    }
  }
  return oeufs;
}

// Eggs that vary less than a Poisson law's: at stage s, s + 2 cells give
// or take one.
std::vector<OeufModele> SousDisperses(uint32_t graine, int32_t comptages) {
  std::mt19937 g(graine);
  std::vector<OeufModele> oeufs;
  for (int32_t k = 0; k < comptages; ++k)
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t stade = 1 + int32_t(g() % 4);
      oeufs.push_back({k, stade, stade + 2 + int32_t(g() % 3) - 1 + k});
    }
  return oeufs;
}

std::vector<OeufModele> Plus(std::vector<OeufModele> a,
                             const std::vector<OeufModele>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each counting of `oeufs` from `de` moved to `vers`.
std::vector<OeufModele> Renumeroter(std::vector<OeufModele> oeufs, int32_t de,
                                    int32_t vers) {
  for (OeufModele& o : oeufs)
    if (o.comptage == de) o.comptage = vers;
  return oeufs;
}

// A data set: its name (its files'), its countings and eggs, the effects
// that are estimable, and whether the figures are the Poisson model's.
struct Jeu {
  string nom;
  int32_t comptages;
  std::vector<OeufModele> oeufs;
  std::vector<bool> estimables;
  bool poisson;
};

std::vector<Jeu> Jeux() {
  std::vector<Jeu> jeux;
  const Tirage deux_effet = {11, 2, 60, 1, 8, {100, 200}, 30, 2};
  jeux.push_back({"deux_effet", 2, Tirer(deux_effet), {true}, false});
  const Tirage deux_sans = {12, 2, 60, 3, 9, {100, 100}, 25, 1};
  jeux.push_back({"deux_sans_effet", 2, Tirer(deux_sans), {true}, false});
  const Tirage trois = {13, 3, 50, 1, 6, {100, 100, 40}, 30, 3};
  jeux.push_back({"trois_effet", 3, Tirer(trois), {true, true}, false});
  const Tirage trois_sans = {14, 3, 40, 2, 7, {100, 100, 100}, 20, 2};
  jeux.push_back(
      {"trois_sans_effet", 3, Tirer(trois_sans), {true, true}, false});
  // A stage of one egg, of counting 1, with cells.
  jeux.push_back(
      {"stade_d_un_oeuf",
       2,
       Plus(Tirer({15, 2, 40, 1, 5, {100, 150}, 20, 2}), {{1, 11, 7}}),
       {true},
       false});
  // Counts of 100 cells and more, whose digamma differences are Boost's
  // rather than sums term by term.
  jeux.push_back({"grands_nombres",
                  2,
                  Tirer({24, 2, 40, 1, 4, {6000, 9000}, 10, 3}),
                  {true},
                  false});
  // One stage with cells (stage 2 has none): the stage drops out of the
  // model.
  jeux.push_back({"un_seul_stade",
                  2,
                  Plus(Tirer({23, 2, 30, 4, 4, {100, 160}, 20, 2}),
                       {{0, 2, 0}, {1, 2, 0}}),
                  {true},
                  false});
  // Counting 2 has eggs at the stages fitted, none with cells: its ratio
  // tends to 0 (R's to about e^-30, its interval from 0 to infinity).
  {
    std::vector<OeufModele> oeufs = Tirer({16, 2, 40, 1, 5, {100, 180}, 20, 2});
    for (int32_t i = 0; i < 25; ++i) oeufs.push_back({2, 1 + i % 5, 0});
    jeux.push_back({"comptage_sans_cellules", 3, oeufs, {true, false}, false});
  }
  // The reference without cells: no ratio against it.
  {
    std::vector<OeufModele> oeufs =
        Renumeroter(Tirer({17, 1, 40, 1, 5, {100}, 20, 2}), 0, 1);
    for (int32_t i = 0; i < 20; ++i) oeufs.push_back({0, 1 + i % 5, 0});
    jeux.push_back({"reference_sans_cellules", 2, oeufs, {false}, false});
  }
  // Every egg fitted with 3 cells (an egg of stage 4 with none is not
  // fitted).
  {
    std::vector<OeufModele> oeufs;
    for (int32_t i = 0; i < 30; ++i) oeufs.push_back({i % 2, 1 + i % 3, 3});
    oeufs.push_back({1, 4, 0});
    jeux.push_back({"tous_egaux", 2, oeufs, {false}, false});
  }
  // Counting 2's eggs are all of stage 9, which no other counting has: its
  // effect is the stage's (R's coefficient NA).
  {
    std::vector<OeufModele> oeufs = Tirer({18, 2, 40, 1, 6, {100, 100}, 20, 2});
    for (int32_t i = 0; i < 12; ++i) oeufs.push_back({2, 9, i % 5});
    jeux.push_back({"confondu_avec_le_stade", 3, oeufs, {true, false}, false});
  }
  // Counting 1's only cells are at a stage the reference lacks; at the
  // stages they share it has none: its ratio tends to 0 as well.
  {
    std::vector<OeufModele> oeufs = Tirer({19, 1, 30, 1, 3, {100}, 10, 2});
    for (int32_t i = 0; i < 10; ++i) oeufs.push_back({1, 1 + i % 3, 0});
    for (int32_t i = 0; i < 10; ++i) oeufs.push_back({1, 7, 2 + i % 4});
    jeux.push_back({"separe_par_les_zeros", 2, oeufs, {false}, false});
  }
  // No more variation than a Poisson law's: theta runs to infinity.
  jeux.push_back({"poisson", 3, SousDisperses(20, 3), {true, true}, true});
  // Stages 10 and 11, where no egg has cells, are left out, and with them
  // counting 2, which has eggs there alone.
  {
    std::vector<OeufModele> oeufs = Tirer({21, 2, 50, 1, 6, {100, 250}, 30, 2});
    for (int32_t i = 0; i < 20; ++i) oeufs.push_back({i % 2, 10 + i % 2, 0});
    for (int32_t i = 0; i < 8; ++i) oeufs.push_back({2, 10 + i % 2, 0});
    jeux.push_back({"stades_sans_cellules", 3, oeufs, {true, false}, false});
  }
  // Twenty countings of 100 eggs, three of them with an effect.
  {
    std::vector<int32_t> effet(20, 100);
    effet[3] = 200;
    effet[9] = 50;
    effet[15] = 150;
    jeux.push_back({"vingt_comptages", 20,
                    Tirer({22, 20, 100, 1, 12, effet, 30, 2}),
                    std::vector<bool>(19, true), false});
  }
  return jeux;
}

// R's figures for one data set.
struct FiguresR {
  bool erreur = false;  // glm.nb stopped
  string message;
  double theta = 0;
  bool poisson = false;
  bool converge = false;  // R's loops converged
  struct Effet {
    bool na;
    double rapport, bas, haut, p;
  };
  std::vector<Effet> effets;
};

bool Lire(const string& chemin, FiguresR& r) {
  std::ifstream f(chemin);
  if (!f) return false;
  string mot;
  f >> mot;
  if (mot == "erreur") {
    r.erreur = true;
    std::getline(f, r.message);
    return true;
  }
  int poisson = 0, converge = 0;
  string theta;
  f >> theta >> mot >> poisson >> mot >> converge;
  r.theta = std::strtod(theta.c_str(), nullptr);
  r.poisson = poisson != 0;
  r.converge = converge != 0;
  string champs[5];
  while (f >> champs[0] >> champs[1] >> champs[2] >> champs[3] >> champs[4]) {
    FiguresR::Effet e{};
    e.na = champs[1] == "NA";
    if (!e.na) {
      e.rapport = std::strtod(champs[1].c_str(), nullptr);
      e.bas = std::strtod(champs[2].c_str(), nullptr);
      e.haut = std::strtod(champs[3].c_str(), nullptr);
      e.p = std::strtod(champs[4].c_str(), nullptr);
    }
    r.effets.push_back(e);
  }
  return true;
}

void EcrireDonnees(const Jeu& jeu, const string& chemin) {
  std::ofstream f(chemin, std::ios::binary);
  f << "Comptage,Stade,Cellules\n";
  for (const OeufModele& o : jeu.oeufs)
    f << o.comptage << ',' << o.stade << ',' << o.cellules << '\n';
}

// The folder a variable names, as this program opens it (under wine, a
// Unix path is on drive Z:).
string Dossier(const char* variable) {
  const char* d = std::getenv(variable);
  if (d == nullptr || *d == '\0') return string();
  string dossier = d;
#ifdef _WIN32
  if (dossier[0] == '/') dossier = "Z:" + dossier;
#endif
  return dossier + "/";
}

// Where R's figures come from, or why there are none.
enum class Source { Ecrire, Preparees, Rscript, Aucune };

Source SourceDesFigures(string& dossier) {
  dossier = Dossier("COMPTAGE_MODELE_JEUX");
  if (!dossier.empty()) return Source::Ecrire;
  dossier = Dossier("COMPTAGE_MODELE_R");
  if (!dossier.empty())
    return std::ifstream(dossier + "sans-r") ? Source::Aucune
                                             : Source::Preparees;
#ifdef _WIN32
  return Source::Aucune;
#else
  return std::system("command -v Rscript >/dev/null 2>&1") == 0
             ? Source::Rscript
             : Source::Aucune;
#endif
}

// R's figures computed now on `jeu`, in a temporary folder.
bool FiguresDeR(const Jeu& jeu, FiguresR& r) {
#ifdef _WIN32
  (void)jeu;
  (void)r;
  return false;
#else
  char modele[] = "/tmp/comptage-modele.XXXXXX";
  if (mkdtemp(modele) == nullptr) return false;
  const string dossier = modele;
  const string donnees = dossier + "/" + jeu.nom + ".csv",
               sortie = dossier + "/" + jeu.nom + ".txt";
  EcrireDonnees(jeu, donnees);
  const string commande = "Rscript '" COMPTAGE_MODELE_R "' '" + donnees + "' " +
                          std::to_string(jeu.comptages) + " '" + sortie + "'";
  const bool ecrit = std::system(commande.c_str()) == 0 && Lire(sortie, r);
  std::remove(donnees.c_str());
  std::remove(sortie.c_str());
  std::remove(dossier.c_str());
  return ecrit;
#endif
}

// Whether `a` is `b` to 1e-6 of it.
::testing::AssertionResult Proche(double a, double b) {
  if (std::fabs(a - b) <= 1e-6 * std::fabs(b))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a << " against R's " << b << " (" << std::fabs(a - b) / std::fabs(b)
         << " of it)";
}

// Every data set against R: each effect estimable where it should be, its
// ratio, interval and p R's to 1e-6 of them; R's own figures degenerate
// where the fit says "non estimable"; the Poisson model where R's theta
// passes 1e6, theta R's elsewhere.
TEST(AjusterSurStade, EveryCaseAgainstR) {
  string dossier;
  const Source source = SourceDesFigures(dossier);
  const std::vector<Jeu> jeux = Jeux();
  if (source == Source::Ecrire) {
    // The fixture's first step: the data sets, for R on the host.
    std::ofstream liste(dossier + "jeux.txt", std::ios::binary);
    for (const Jeu& jeu : jeux) {
      EcrireDonnees(jeu, dossier + jeu.nom + ".csv");
      liste << jeu.nom << ' ' << jeu.comptages << '\n';
    }
    ASSERT_TRUE(liste.good()) << dossier;
    return;
  }
  if (source == Source::Aucune)
    GTEST_SKIP() << "R (Rscript) is missing"
#ifdef _WIN32
                    " on this side: the Windows build's figures are checked"
                    " by the CTest test modele.R_Windows"
#endif
                    ": the model's figures not checked against R";
  double pire = 0;
  for (const Jeu& jeu : jeux) {
    SCOPED_TRACE(jeu.nom);
    const AjustementStade a = AjusterSurStade(jeu.oeufs, jeu.comptages);
    ASSERT_EQ(size_t(jeu.comptages - 1), a.effets.size());
    FiguresR r;
    if (source == Source::Preparees) {
      ASSERT_TRUE(Lire(dossier + jeu.nom + ".txt", r))
          << "R's figures were not prepared in " << dossier;
    } else {
      ASSERT_TRUE(FiguresDeR(jeu, r)) << "Rscript failed";
    }
    bool un_estimable = false;
    for (bool e : jeu.estimables) un_estimable = un_estimable || e;
    if (r.erreur) {
      // R stops only where nothing is estimable.
      EXPECT_FALSE(un_estimable) << r.message;
      for (const EffetComptage& e : a.effets) EXPECT_FALSE(e.estimable);
      continue;
    }
    ASSERT_EQ(a.effets.size(), r.effets.size());
    // Where R's loops do not converge (its IRLS, without step-halving, can
    // go round), its figures are no oracle: a data set must avoid that.
    ASSERT_TRUE(r.converge || !un_estimable) << "R's fit did not converge";
    if (un_estimable) {
      EXPECT_EQ(jeu.poisson, a.poisson);
      EXPECT_EQ(r.poisson, a.poisson) << "R's theta " << r.theta;
      if (!r.poisson) {
        EXPECT_TRUE(Proche(a.theta, r.theta)) << "theta";
      }
    }
    for (size_t k = 0; k < a.effets.size(); ++k) {
      SCOPED_TRACE("counting " + std::to_string(k + 1));
      const EffetComptage& e = a.effets[k];
      const FiguresR::Effet& f = r.effets[k];
      ASSERT_EQ(bool(jeu.estimables[k]), e.estimable);
      if (!e.estimable) {
        // R's coefficient NA, or a ratio run to 0 or infinity.
        const bool degenere = f.na || !std::isfinite(f.rapport) ||
                              std::fabs(std::log(f.rapport)) > 15 ||
                              !(f.bas > 0) || !std::isfinite(f.haut);
        EXPECT_TRUE(degenere)
            << f.rapport << " [" << f.bas << " ; " << f.haut << "] p " << f.p;
        continue;
      }
      ASSERT_FALSE(f.na);
      EXPECT_TRUE(Proche(e.rapport, f.rapport)) << "ratio";
      EXPECT_TRUE(Proche(e.bas, f.bas)) << "low bound";
      EXPECT_TRUE(Proche(e.haut, f.haut)) << "high bound";
      EXPECT_TRUE(Proche(e.p, f.p)) << "p";
      for (const auto& [a_, b_] :
           {std::pair<double, double>{e.rapport, f.rapport},
            {e.bas, f.bas},
            {e.haut, f.haut},
            {e.p, f.p}})
        pire = std::max(pire, std::fabs(a_ - b_) / std::fabs(b_));
    }
  }
  std::printf("agreement with R: %.3g of R's figures at worst\n", pire);
}

// The data sets find what they were drawn with: the doubling of
// "deux_effet" and the 0.4 of "trois_effet" inside their intervals and
// significant, the effects of none not.
TEST(AjusterSurStade, FindsTheEffectsDrawn) {
  const std::vector<Jeu> jeux = Jeux();
  const auto effet = [&](const string& nom, size_t k) {
    for (const Jeu& j : jeux)
      if (j.nom == nom) return AjusterSurStade(j.oeufs, j.comptages).effets[k];
    return EffetComptage{};
  };
  const struct {
    const char* jeu;
    size_t comptage;
    double vrai;
    bool trouve;
  } cas[] = {
      {"deux_effet", 0, 2.0, true},      {"trois_effet", 1, 0.4, true},
      {"trois_effet", 0, 1.0, false},    {"vingt_comptages", 2, 2.0, true},
      {"vingt_comptages", 8, 0.5, true}, {"vingt_comptages", 0, 1.0, false}};
  for (const auto& c : cas) {
    const EffetComptage e = effet(c.jeu, c.comptage);
    ASSERT_TRUE(e.estimable) << c.jeu << ' ' << c.comptage;
    EXPECT_LT(e.bas, c.vrai) << c.jeu << ' ' << c.comptage;
    EXPECT_GT(e.haut, c.vrai) << c.jeu << ' ' << c.comptage;
    EXPECT_LT(e.bas, e.rapport);
    EXPECT_GT(e.haut, e.rapport);
    EXPECT_EQ(c.trouve, e.p < 0.05) << c.jeu << ' ' << c.comptage << ' ' << e.p;
  }
}

// What does not change the model does not change its figures: the eggs'
// order, the stages' numbers, the countings' order (but the reference's),
// and the swap of two countings inverts the ratio and its interval.
TEST(AjusterSurStade, FiguresFollowTheModelNotTheLayout) {
  const std::vector<OeufModele> oeufs =
      Tirer({31, 3, 40, 1, 6, {100, 170, 60}, 25, 2});
  const AjustementStade a = AjusterSurStade(oeufs, 3);
  ASSERT_TRUE(a.effets[0].estimable && a.effets[1].estimable);
  std::vector<OeufModele> autre = oeufs;
  std::reverse(autre.begin(), autre.end());
  for (OeufModele& o : autre) o.stade = 40 - 3 * o.stade;
  const AjustementStade b = AjusterSurStade(autre, 3);
  // Counting 1 and 2 swapped.
  const AjustementStade c = AjusterSurStade(
      Renumeroter(Renumeroter(Renumeroter(oeufs, 1, 9), 2, 1), 9, 2), 3);
  // The reference and counting 1 swapped: the ratio inverted.
  const AjustementStade d = AjusterSurStade(
      Renumeroter(Renumeroter(Renumeroter(oeufs, 1, 9), 0, 1), 9, 0), 3);
  const auto egal = [](double x, double y) {
    return std::fabs(x - y) <= 1e-9 * std::fabs(y);
  };
  for (size_t k = 0; k < 2; ++k) {
    const EffetComptage &e = a.effets[k], &f = b.effets[k],
                        &g = c.effets[1 - k];
    EXPECT_TRUE(egal(f.rapport, e.rapport) && egal(f.bas, e.bas) &&
                egal(f.haut, e.haut) && egal(f.p, e.p))
        << k;
    EXPECT_TRUE(egal(g.rapport, e.rapport) && egal(g.bas, e.bas) &&
                egal(g.haut, e.haut) && egal(g.p, e.p))
        << k;
  }
  EXPECT_TRUE(egal(d.effets[0].rapport, 1 / a.effets[0].rapport));
  EXPECT_TRUE(egal(d.effets[0].bas, 1 / a.effets[0].haut));
  EXPECT_TRUE(egal(d.effets[0].haut, 1 / a.effets[0].bas));
  EXPECT_TRUE(egal(d.effets[0].p, a.effets[0].p));
  EXPECT_TRUE(egal(a.theta, d.theta) && egal(a.theta, b.theta));
  // Eggs of no counting given are not fitted; nor are eggs alone.
  EXPECT_EQ(a.oeufs,
            AjusterSurStade(Plus(oeufs, {{3, 2, 5}, {-1, 2, 5}}), 3).oeufs);
  EXPECT_TRUE(AjusterSurStade(oeufs, 1).effets.empty());
  EXPECT_EQ(2u, EffetsAjustesSurStade({}, 3).size());
  EXPECT_FALSE(EffetsAjustesSurStade({}, 3)[1].estimable);
}

}  // namespace
