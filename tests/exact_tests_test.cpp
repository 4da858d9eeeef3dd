// The stored values of a comparison's per-stage tests against R's own
// binom.test, fisher.test and t.test, run by Rscript on the same cases.

#include "sheet/exact_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What R prints for `programme`, named `nom`, its numbers one a line;
// empty when R cannot be run here. Natively the test runs Rscript itself.
// A Windows build's test, under wine, where R is not, runs twice
// (tests/modele/r_exacts.cmake): with COMPTAGE_EXACTS_ECRIRE=DIR it writes
// each program to DIR/nom.R, which R runs on the host; with
// COMPTAGE_EXACTS_R=DIR it reads what R printed from DIR/nom.txt.
std::vector<double> SelonR(const std::string& nom,
                           const std::string& programme) {
  std::vector<double> nombres;
  if (const char* ecrire = std::getenv("COMPTAGE_EXACTS_ECRIRE")) {
    std::ofstream(std::string(ecrire) + "/" + nom + ".R") << programme << "\n";
    return nombres;
  }
  if (const char* lire = std::getenv("COMPTAGE_EXACTS_R")) {
    // R prints "Inf" and "NaN" too, which strtod reads.
    std::ifstream f(std::string(lire) + "/" + nom + ".txt");
    std::string mot;
    while (f >> mot) nombres.push_back(std::strtod(mot.c_str(), nullptr));
    return nombres;
  }
#ifdef _WIN32
  (void)programme;
  return nombres;
#else
  const std::string commande =
      "Rscript --vanilla -e '" + programme + "' 2>/dev/null";
  FILE* r = popen(commande.c_str(), "r");
  if (r == nullptr) return nombres;
  double v;
  while (std::fscanf(r, "%lf", &v) == 1) nombres.push_back(v);
  pclose(r);
  return nombres;
#endif
}

// Whether `a` equals R's `r` to 1e-9 of it (or 1e-12 near 0).
::testing::AssertionResult Proche(double a, double r) {
  if (std::fabs(a - r) <= 1e-9 * std::fabs(r) + 1e-12)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " against R's " << r;
}

// Cases of two sides: successes and trials, as small and as uneven as a
// stage's eggs give them, ties of probability included (symmetric
// tables).
const struct {
  int k1, n1, k2, n2;
} kProportions[] = {{0, 1, 1, 1},   {3, 8, 0, 8},    {8, 8, 2, 8},
                    {5, 10, 5, 10}, {1, 2, 1, 2},    {0, 5, 5, 5},
                    {7, 12, 3, 9},  {2, 30, 9, 31},  {50, 100, 38, 100},
                    {1, 1, 0, 99},  {4, 4, 4, 4},    {0, 3, 0, 7},
                    {6, 13, 6, 13}, {10, 60, 20, 58}};

TEST(ExactTests, ClopperPearsonAndFisherAsR) {
  std::ostringstream r;
  r.precision(17);
  r << "options(digits = 17); for (x in list(";
  bool premier = true;
  for (const auto& c : kProportions) {
    r << (premier ? "" : ", ") << "c(" << c.k1 << ", " << c.n1 << ", " << c.k2
      << ", " << c.n2 << ")";
    premier = false;
  }
  r << ")) { ci <- binom.test(x[1], x[2])$conf.int; "
       "f <- fisher.test(matrix(c(x[1], x[2] - x[1], x[3], x[4] - x[3]), 2))"
       "$p.value; cat(sprintf(\"%.17g\", c(ci, f)), sep = \"\\n\") }";
  const std::vector<double> attendus = SelonR("proportions", r.str());
  if (attendus.empty()) GTEST_SKIP() << "Rscript is not available here";
  ASSERT_EQ(3 * std::size(kProportions), attendus.size());
  size_t i = 0;
  for (const auto& c : kProportions) {
    SCOPED_TRACE(std::to_string(c.k1) + "/" + std::to_string(c.n1) +
                 " against " + std::to_string(c.k2) + "/" +
                 std::to_string(c.n2));
    const Intervalle ci = ClopperPearson(c.k1, c.n1);
    EXPECT_TRUE(Proche(ci.bas, attendus[i]));
    EXPECT_TRUE(Proche(ci.haut, attendus[i + 1]));
    EXPECT_TRUE(Proche(Fisher(c.k1, c.n1, c.k2, c.n2), attendus[i + 2]));
    i += 3;
  }
}

// Samples of counts as eggs give them: few, with ties, one side without
// spread, very uneven variances (Welch's degrees far from whole).
const std::vector<double> kEchantillons[][2] = {
    {{1, 2, 3}, {4, 5, 6}},
    {{3, 3, 3}, {1, 2, 9}},
    {{1, 1, 2, 7, 9, 12}, {2, 2, 2, 3}},
    {{4, 5, 4, 6, 5, 4, 7}, {12, 1, 30}},
    {{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3}, {8, 9, 7}},
    {{20, 35, 41, 18, 22}, {19, 36, 40, 18, 23}},
};

TEST(ExactTests, WelchAsR) {
  std::ostringstream r;
  r << "l <- list(";
  const auto vecteur = [&](const std::vector<double>& v) {
    r << "c(";
    for (size_t j = 0; j < v.size(); ++j) r << (j ? ", " : "") << v[j];
    r << ")";
  };
  bool premier = true;
  for (const auto& c : kEchantillons) {
    r << (premier ? "" : ", ") << "list(";
    vecteur(c[0]);
    r << ", ";
    vecteur(c[1]);
    r << ")";
    premier = false;
  }
  r << "); for (x in l) { t <- t.test(x[[1]], x[[2]]); "
       "cat(sprintf(\"%.17g\", c(mean(x[[1]]) - mean(x[[2]]), t$conf.int, "
       "t$p.value, t$parameter)), sep = \"\\n\") }";
  const std::vector<double> attendus = SelonR("welch", r.str());
  if (attendus.empty()) GTEST_SKIP() << "Rscript is not available here";
  ASSERT_EQ(5 * std::size(kEchantillons), attendus.size());
  size_t i = 0;
  for (const auto& c : kEchantillons) {
    SCOPED_TRACE(i / 5);
    Echantillon e[2];
    for (int s = 0; s < 2; ++s) {
      e[s] = {static_cast<double>(c[s].size()), 0, 0};
      for (double v : c[s]) e[s].somme += v, e[s].carres += v * v;
    }
    const Welch w = TestDeWelch(e[0], e[1]);
    EXPECT_TRUE(Proche(w.difference, attendus[i]));
    EXPECT_TRUE(Proche(w.bas, attendus[i + 1]));
    EXPECT_TRUE(Proche(w.haut, attendus[i + 2]));
    EXPECT_TRUE(Proche(w.p, attendus[i + 3]));
    EXPECT_TRUE(Proche(w.degres, attendus[i + 4]));
    i += 5;
  }
}

}  // namespace

// Strata of two countings' eggs at a stage, as a comparison gives them to
// Mantel and Haenszel: a strong effect, none, a small |delta| (below 1/2:
// no continuity correction), strata of two eggs, a stratum with one kind
// of egg only, and a ratio of 0 and an infinite one.
const std::vector<Strate> kStrates[] = {
    {{6, 2, 2, 6}, {5, 3, 1, 7}, {7, 1, 3, 5}},
    {{4, 4, 4, 4}, {2, 3, 2, 3}},
    {{3, 2, 3, 3}, {1, 1, 2, 1}, {2, 2, 2, 1}},
    {{1, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {2, 1, 0, 3}},
    {{5, 0, 5, 0}, {3, 4, 1, 6}, {0, 6, 0, 5}},
    {{4, 1, 0, 5}, {3, 2, 0, 4}},
    {{0, 5, 3, 2}, {1, 0, 4, 0}},
};

// R's mantelhaen.test of each set of strata, its table of rows REF, C and
// columns TRUE, FALSE (with cells or not): its estimate is the reference's
// odds over the counting's, so that the program's ratio, the counting's
// over the reference's, is its inverse, the bounds inverted and swapped,
// the p the same.
TEST(ExactTests, MantelHaenszelAsR) {
  std::ostringstream r;
  r << "l <- list(";
  bool premier = true;
  for (const auto& strates : kStrates) {
    r << (premier ? "" : ", ") << "c(";
    for (size_t j = 0; j < strates.size(); ++j) {
      const Strate& t = strates[j];
      r << (j ? ", " : "") << t.a << ", " << t.c << ", " << t.b << ", " << t.d;
    }
    r << ")";
    premier = false;
  }
  r << "); for (x in l) { m <- mantelhaen.test(array(x, dim = c(2, 2, "
       "length(x) / 4))); cat(sprintf(\"%.17g\", c(m$estimate, m$conf.int, "
       "m$p.value)), sep = \"\\n\") }";
  const std::vector<double> attendus = SelonR("mantel_haenszel", r.str());
  if (attendus.empty()) GTEST_SKIP() << "Rscript is not available here";
  ASSERT_EQ(4 * std::size(kStrates), attendus.size());
  size_t i = 0;
  for (const auto& strates : kStrates) {
    SCOPED_TRACE(i / 4);
    const EffetMH e = MantelHaenszel(Sommer(strates));
    ASSERT_TRUE(e.estimable);
    EXPECT_TRUE(Proche(e.p, attendus[i + 3]));
    const double estimation = attendus[i];
    if (estimation == 0 || std::isinf(estimation)) {
      // R's 0 is the program's infinite ratio, and the other way round.
      EXPECT_EQ(estimation == 0, std::isinf(e.rapport));
      EXPECT_EQ(std::isinf(estimation), e.rapport == 0);
      EXPECT_FALSE(e.intervalle);
    } else {
      ASSERT_TRUE(e.intervalle);
      EXPECT_TRUE(Proche(e.rapport, 1 / estimation));
      EXPECT_TRUE(Proche(e.bas, 1 / attendus[i + 2]));
      EXPECT_TRUE(Proche(e.haut, 1 / attendus[i + 1]));
    }
    i += 4;
  }
  // No stratum with both kinds of egg: nothing to estimate.
  EXPECT_FALSE(MantelHaenszel(Sommer({{3, 0, 2, 0}, {0, 2, 0, 1}})).estimable);
}
