/*
 * Turns egg counts and sums into p values, intervals and an odds ratio, using Boost.Math
 * distributions. The functions share no state and check none of their preconditions, so callers
 * must meet those in the header. The stratified test takes two steps: Sommer reduces the strata to
 * seven sums, from which MantelHaenszel derives its results. Holm works on p values already
 * computed.
 */
#include "sheet/exact_tests.h"

#include <algorithm>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

Intervalle ClopperPearson(int32_t k, int32_t n) {
  // The defaults are the answers at k = 0 and k = n, where a Beta parameter would be 0, which the
  // distribution does not accept.
  Intervalle i{0, 1};
  if (k > 0)
    i.bas = boost::math::quantile(
        boost::math::beta_distribution<>(k, n - k + 1), 0.025);
  if (k < n)
    i.haut = boost::math::quantile(
        boost::math::beta_distribution<>(k + 1, n - k), 0.975);
  return i;
}

double Fisher(int32_t k1, int32_t n1, int32_t k2, int32_t n2) {
  const int32_t m = k1 + k2, total = n1 + n2;
  // With no cells anywhere, or cells everywhere, the margins allow a single table.
  if (m == 0 || m == total) return 1;
  // The eggs of the first side drawn from all, m of them with cells.
  const boost::math::hypergeometric_distribution<> loi(
      static_cast<unsigned>(m), static_cast<unsigned>(n1),
      static_cast<unsigned>(total));
  const double vu = boost::math::pdf(loi, static_cast<unsigned>(k1));
  double p = 0;
  // The other side can hold at most n2 of the m: with n1 = 3, n2 = 2 and m = 4, x runs from 2 to
  // 3.
  for (int32_t x = std::max(0, m - n2); x <= std::min(n1, m); ++x) {
    const double d = boost::math::pdf(loi, static_cast<unsigned>(x));
    if (d <= vu * (1 + 1e-7)) p += d;
  }
  return std::min(1.0, p);
}

Welch TestDeWelch(const Echantillon& x, const Echantillon& y) {
  // From the sums of the cells and of their squares, exact for any count a
  // microscope gives: two tests of the same n, sums and squares give the
  // same p to the last bit, whichever side is above.
  double e[2];
  const Echantillon* cotes[2] = {&x, &y};
  for (int i = 0; i < 2; ++i) {
    const Echantillon& c = *cotes[i];
    // The variance of the mean: the sample's variance over n.
    e[i] = (c.n * c.carres - c.somme * c.somme) / (c.n * c.n * (c.n - 1));
  }
  Welch w{};
  w.difference = x.somme / x.n - y.somme / y.n;
  const double ecart = std::sqrt(e[0] + e[1]);
  // Cross-multiplying keeps the numerator free of the rounding that two separate quotients would
  // bring.
  const double t = (x.somme * y.n - y.somme * x.n) / (x.n * y.n * ecart);
  // A side without spread drops out, leaving the other side's n - 1.
  w.degres = (e[0] + e[1]) * (e[0] + e[1]) /
             (e[0] * e[0] / (x.n - 1) + e[1] * e[1] / (y.n - 1));
  const boost::math::students_t loi(w.degres);
  w.p = 2 * boost::math::cdf(boost::math::complement(loi, std::fabs(t)));
  const double q = boost::math::quantile(boost::math::complement(loi, 0.025));
  w.bas = w.difference - q * ecart;
  w.haut = w.difference + q * ecart;
  return w;
}

std::vector<double> Holm(const std::vector<double>& p, double ecart) {
  std::vector<double> tries = p;
  std::sort(tries.begin(), tries.end());
  const size_t m = tries.size();
  // The factor of each p value in order, and the greatest up to each.
  std::vector<double> plus_grands(m);
  for (size_t j = 0; j < m; ++j) {
    // Tied values all take the factor of the first of their group, so 0.02 twice gives 0.04 for
    // both.
    const size_t moins = static_cast<size_t>(
        std::lower_bound(tries.begin(), tries.end(), tries[j] * (1 - ecart)) -
        tries.begin());
    const double facteur = static_cast<double>(m - moins) * tries[j];
    // For 0.01, 0.03, 0.04 the factors give 0.03, 0.06, 0.04; the running maximum lifts the last
    // to 0.06.
    plus_grands[j] = std::max(facteur, j > 0 ? plus_grands[j - 1] : 0);
  }
  std::vector<double> ajustes;
  for (double v : p) {
    // `v` is itself in `tries`, so the count is at least 1 and the index below cannot wrap.
    const size_t jusqu_a = static_cast<size_t>(
        std::upper_bound(tries.begin(), tries.end(), v * (1 + ecart)) -
        tries.begin());
    ajustes.push_back(std::min(1.0, plus_grands[jusqu_a - 1]));
  }
  return ajustes;
}

SommesMH Sommer(const std::vector<Strate>& strates) {
  SommesMH m{0, 0, 0, 0, 0, 0, 0};
  // A stratum with an empty side or a single kind of egg adds 0 to every sum.
  for (const Strate& t : strates) {
    const double n = t.a + t.b + t.c + t.d;
    const double r = t.a * t.d / n, s = t.b * t.c / n;
    const double p = (t.a + t.d) / n, q = (t.b + t.c) / n;
    m.r += r;
    m.s += s;
    m.pr += p * r;
    m.ps_qr += p * s + q * r;
    m.qs += q * s;
    m.delta += t.a - (t.a + t.b) * (t.a + t.c) / n;
    m.variance += (t.a + t.b) * (t.c + t.d) * (t.a + t.c) * (t.b + t.d) /
                  (n * n * (n - 1));
  }
  return m;
}

EffetMH MantelHaenszel(const SommesMH& m) {
  EffetMH e{false, false, 0, 0, 0, 0};
  // The variance is 0 here too, so going on would divide 0 by 0.
  if (m.r == 0 && m.s == 0) return e;
  e.estimable = true;
  e.rapport = m.r == 0 ? HUGE_VAL : m.s / m.r;
  const double correction = std::fabs(m.delta) >= 0.5 ? 0.5 : 0;
  const double x = (std::fabs(m.delta) - correction) *
                   (std::fabs(m.delta) - correction) / m.variance;
  e.p = boost::math::cdf(
      boost::math::complement(boost::math::chi_squared_distribution<>(1), x));
  // The p value stands, but the logarithm and the divisions below need both sums nonzero.
  if (m.r == 0 || m.s == 0) return e;
  e.intervalle = true;
  const double ecart =
      std::sqrt(m.pr / (2 * m.r * m.r) + m.ps_qr / (2 * m.r * m.s) +
                m.qs / (2 * m.s * m.s));
  const double z =
      boost::math::quantile(boost::math::normal_distribution<>(), 0.975);
  e.bas = std::exp(std::log(e.rapport) - z * ecart);
  e.haut = std::exp(std::log(e.rapport) + z * ecart);
  return e;
}
