// The stored values of a comparison's tests, each as R computes it: the
// exact interval of a proportion (binom.test), Fisher's exact test of two
// proportions (fisher.test), Welch's test of two means with its interval
// (t.test). The sheet's formulas compute the same figures again.

#ifndef COMPTAGE_SHEET_EXACT_TESTS_H_
#define COMPTAGE_SHEET_EXACT_TESTS_H_

#include <cstdint>
#include <vector>

/// A 95 % interval.
struct Intervalle {
  double bas, haut;
};

/// The Clopper-Pearson exact 95 % interval of `k` successes among `n`
/// (n > 0): the 2.5 % quantile of Beta(k, n - k + 1), 0 when k = 0, and
/// the 97.5 % one of Beta(k + 1, n - k), 1 when k = n.
Intervalle ClopperPearson(int32_t k, int32_t n);

/// Fisher's exact two-sided p value of `k1` successes among `n1` against
/// `k2` among `n2` (n1, n2 > 0): the sum of the hypergeometric
/// probabilities of the tables of the same margins no more likely than
/// the one seen, within a relative 1e-7 of it (R's tolerance for ties).
double Fisher(int32_t k1, int32_t n1, int32_t k2, int32_t n2);

/// One side of Welch's test: its values' count, sum and sum of squares.
struct Echantillon {
  double n, somme, carres;
};

/// Welch's two-sided t test of `x` against `y`, each of three values or
/// more and not both without spread: the difference of their means (x's
/// less y's), its 95 % interval and the p value, on Welch's fractional
/// degrees of freedom.
struct Welch {
  double difference, bas, haut, p;
  double degres;  ///< the degrees of freedom
};
Welch TestDeWelch(const Echantillon& x, const Echantillon& y);

/// One stratum of two countings: the reference's eggs with cells (a) and
/// without (b), the counting's with (c) and without (d).
struct Strate {
  double a, b, c, d;
};

/// The Mantel-Haenszel sums over strata: R = sum a d / n and S = sum b c /
/// n, the three parts of Robins, Breslow and Greenland's variance, the
/// difference of a from its expectation and its variance (Cochran).
struct SommesMH {
  double r, s, pr, ps_qr, qs, delta, variance;
};

/// The sums of `strates` (each of two eggs or more).
SommesMH Sommer(const std::vector<Strate>& strates);

/// Mantel-Haenszel's odds ratio of an egg with cells in the counting over
/// the reference's (S / R: R's mantelhaen.test estimates R / S), its 95 %
/// interval (Robins-Breslow-Greenland) and the Cochran-Mantel-Haenszel p,
/// its continuity correction of 1/2 only where |delta| >= 1/2, as R's.
/// `estimable` false when no stratum holds both kinds of egg (R = S = 0);
/// `intervalle` false when R or S is 0 (a ratio of 0 or infinite).
struct EffetMH {
  bool estimable, intervalle;
  double rapport, bas, haut, p;
};
EffetMH MantelHaenszel(const SommesMH& sommes);

/// Holm's adjusted p values of the p values `p`, in their order: each
/// one's the greatest (m - k) p_(k) of the p values up to it in rank (m
/// the tests, p_(k) the k-th smallest from 0), at most 1, as R's
/// p.adjust(p, "holm"). Two p values closer than `ecart` of the greater
/// tie: one test computed two ways differs in its last bits.
std::vector<double> Holm(const std::vector<double>& p, double ecart = 1e-12);

#endif  // COMPTAGE_SHEET_EXACT_TESTS_H_
