// The stage-adjusted model, fitted by this file's own loop (the one file
// that includes Eigen; Boost.Math brings the polygamma functions and the
// normal law):
//
// - The eggs kept are those of the stages where at least one egg has
//   cells. Every egg of one stage and one counting (a "case") has the same
//   mean, exp(stage's effect + counting's effect): the fit needs of the
//   eggs only, per case, their number and their cells, and for the
//   dispersion the counts of each number of cells. A fit costs O(eggs)
//   once, then per iteration O(cases + distinct counts) and the Cholesky
//   factorisation of a (stages + countings)-square system.
// - What cannot be estimated is found from the cases, before any fit. Two
//   cases are linked when they share a stage or a counting; the cases
//   with cells link their stages and countings into groups, whose relative
//   levels the data fix. A case with no cells between two groups says only
//   that the stage's group lies below the counting's: where such a
//   constraint is not part of a cycle of constraints, the likelihood grows
//   without bound as the two groups part (the mean of that case tends to
//   0; R's coefficient runs to -30 or so with a huge standard error). The
//   fit is then the limit's: those cases are left out, and what remains
//   splits into parts that share nothing. A counting's effect is estimable
//   when it is in the reference's part; in another part it is aliased with
//   the stages (or infinite), as is a counting with no cells: its cases
//   all lead out of its group. Each other part has its own stages and all
//   of its countings but one, so that the system is of full rank; its
//   eggs still inform the dispersion.
// - The fit alternates as MASS::glm.nb does: the Poisson model first
//   (iteratively reweighted least squares), then the dispersion theta at
//   the means fitted, found as MASS::theta.ml finds it (Newton's steps
//   from the moment estimate until a step is under 1.2e-4: R's theta, to
//   which its figures are owed, stops short of the likelihood's maximum
//   by up to 1e-7 of itself, and so does this one), the means at that
//   theta, and so on until theta moves by less than 1e-13 of itself. The
//   means at one theta are the weighted least squares of the log link,
//   step-halved when the likelihood would fall, until no case's log mean
//   moves by 1e-12 (R's own loop, without that halving, may go round
//   without converging where this one does). When the likelihood still
//   grows with theta at 1e7 (the eggs vary as a Poisson law's or less),
//   or the estimate is above 1e6, the Poisson model's fit is the answer,
//   as R's glm(..., family = poisson) gives it. With one stage fitted, the
//   model is the counting's alone (R refuses a factor of one level).
// - The covariance is the inverse of the weighted normal equations at the
//   fit (theta held fixed, as summary.negbin's, dispersion 1); the Wald
//   interval is exp(b -+ z(0.975) se), the p 2 P(Z > |b / se|).

#include "sheet/stage_model.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/trigamma.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr double kInfini = std::numeric_limits<double>::infinity();
// Above this estimate of theta, the Poisson model's figures.
constexpr double kThetaPoisson = 1e6;
// When the likelihood still grows with theta at kThetaMax, theta is taken
// as infinite.
constexpr double kThetaMax = 1e7;
// Numbers of cells up to this one have their digamma differences summed
// term by term (exact, and free of cancellation when theta is large).
constexpr int32_t kSommeDirecte = 64;

// The eggs of one stage and one counting, which share their mean.
struct Case {
  int32_t stade = 0, comptage = 0;      // indices among the fitted ones
  double n = 0, somme = 0, carres = 0;  // eggs, their cells, squared
  double eta = 0, mu = 0;               // the log mean, the mean
};

// Groups of nodes (union-find).
class Partition {
 public:
  explicit Partition(int n) : parent_(size_t(n)) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int Racine(int i) {
    while (parent_[size_t(i)] != i) {
      parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
      i = parent_[size_t(i)];
    }
    return i;
  }
  void Unir(int a, int b) { parent_[size_t(Racine(a))] = Racine(b); }

 private:
  std::vector<int> parent_;
};

// The strongly connected components of a directed graph of `n` nodes
// (Tarjan's): the component of each node.
std::vector<int> Composantes(int n, const std::vector<std::vector<int>>& arcs) {
  std::vector<int> rang(size_t(n), -1), bas(size_t(n), 0),
      composante(size_t(n), -1);
  std::vector<int> pile;
  std::vector<bool> empile(size_t(n), false);
  int suivant = 0, composantes = 0;
  std::function<void(int)> visiter = [&](int v) {
    rang[size_t(v)] = bas[size_t(v)] = suivant++;
    pile.push_back(v);
    empile[size_t(v)] = true;
    for (int w : arcs[size_t(v)]) {
      if (rang[size_t(w)] < 0) {
        visiter(w);
        bas[size_t(v)] = std::min(bas[size_t(v)], bas[size_t(w)]);
      } else if (empile[size_t(w)]) {
        bas[size_t(v)] = std::min(bas[size_t(v)], rang[size_t(w)]);
      }
    }
    if (bas[size_t(v)] == rang[size_t(v)]) {
      int w;
      do {
        w = pile.back();
        pile.pop_back();
        empile[size_t(w)] = false;
        composante[size_t(w)] = composantes;
      } while (w != v);
      ++composantes;
    }
  };
  for (int v = 0; v < n; ++v)
    if (rang[size_t(v)] < 0) visiter(v);
  return composante;
}

// The model as fitted: its cases, their parameters, the eggs' counts.
struct Modele {
  std::vector<Case> cases;
  int32_t stades = 0;              // parameters 0 to stades - 1
  std::vector<int32_t> parametre;  // per counting: its parameter or -1
  int32_t parametres = 0;
  std::vector<std::pair<int32_t, double>> valeurs;  // count, eggs
  double oeufs = 0;
  Eigen::VectorXd beta;
  Eigen::LLT<Eigen::MatrixXd> llt;
};

// The log-likelihood in the means, at a fixed theta (kInfini: Poisson),
// without its terms that depend on neither.
double Vraisemblance(const Modele& m, double theta) {
  double l = 0;
  for (const Case& c : m.cases) {
    l += c.somme * c.eta;
    if (std::isinf(theta))
      l -= c.n * c.mu;
    else
      l -= (c.n * theta + c.somme) * std::log1p(c.mu / theta);
  }
  return l;
}

// The cases' log means and means from the parameters `beta`.
void Moyennes(Modele& m, const Eigen::VectorXd& beta) {
  for (Case& c : m.cases) {
    const int32_t k = m.parametre[size_t(c.comptage)];
    c.eta = beta(c.stade) + (k >= 0 ? beta(k) : 0.0);
    c.mu = std::exp(c.eta);
  }
}

// Factorises the weighted normal equations at the cases' current means
// into m.llt; their right-hand side, the working response's, into `b`.
bool Factoriser(Modele& m, double theta, Eigen::VectorXd& b) {
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m.parametres, m.parametres);
  b = Eigen::VectorXd::Zero(m.parametres);
  for (const Case& c : m.cases) {
    const double w =
        std::isinf(theta) ? c.n * c.mu : c.n * c.mu / (1 + c.mu / theta);
    const double z = c.eta + (c.somme / c.n - c.mu) / c.mu;
    const int32_t s = c.stade, k = m.parametre[size_t(c.comptage)];
    a(s, s) += w;
    b(s) += w * z;
    if (k >= 0) {
      a(k, k) += w;
      a(s, k) += w;
      a(k, s) += w;
      b(k) += w * z;
    }
  }
  m.llt.compute(a);
  return m.llt.info() == Eigen::Success;
}

// The means at a fixed theta, from the cases' current means; m.llt at the
// fit. False when the system is singular or the loop finds no fit.
bool Irls(Modele& m, double theta, bool depart) {
  Eigen::VectorXd b;
  double l = -kInfini;
  if (!depart) l = Vraisemblance(m, theta);
  for (int iteration = 0; iteration < 200; ++iteration) {
    if (!Factoriser(m, theta, b)) return false;
    Eigen::VectorXd nouveau = m.llt.solve(b);
    std::vector<double> avant(m.cases.size());
    for (size_t i = 0; i < m.cases.size(); ++i) avant[i] = m.cases[i].eta;
    Moyennes(m, nouveau);
    double ln = Vraisemblance(m, theta);
    // Step-halving while the likelihood falls (never at the start, whose
    // means are no model's).
    for (int moitie = 0;
         moitie < 60 && l > -kInfini && ln < l - 1e-13 * std::fabs(l);
         ++moitie) {
      nouveau = (nouveau + m.beta) / 2;
      Moyennes(m, nouveau);
      ln = Vraisemblance(m, theta);
    }
    if (!std::isfinite(ln)) return false;
    double ecart = 0;
    for (size_t i = 0; i < m.cases.size(); ++i)
      ecart = std::max(ecart, std::fabs(m.cases[i].eta - avant[i]));
    m.beta = nouveau;
    l = ln;
    if (ecart < 1e-12 && iteration > 0) return Factoriser(m, theta, b);
  }
  return Factoriser(m, theta, b);
}

// The derivative in theta of the log-likelihood at the cases' means, and
// its own derivative.
std::pair<double, double> Score(const Modele& m, double theta) {
  double s = 0, d = 0;
  for (const auto& [y, nombre] : m.valeurs) {
    // digamma(theta + y) - digamma(theta), and the trigamma difference.
    double psi = 0, psi1 = 0;
    if (y <= kSommeDirecte) {
      for (int32_t j = 0; j < y; ++j) {
        psi += 1 / (theta + j);
        psi1 -= 1 / ((theta + j) * (theta + j));
      }
    } else {
      psi = boost::math::digamma(theta + y) - boost::math::digamma(theta);
      psi1 = boost::math::trigamma(theta + y) - boost::math::trigamma(theta);
    }
    s += nombre * psi;
    d += nombre * psi1;
  }
  for (const Case& c : m.cases) {
    const double reste = c.n * c.mu - c.somme;
    s += -c.n * std::log1p(c.mu / theta) + reste / (c.mu + theta);
    d += c.n * c.mu / (theta * (theta + c.mu)) -
         reste / ((c.mu + theta) * (c.mu + theta));
  }
  return {s, d};
}

// theta at the cases' means as MASS::theta.ml finds it, whose figures are
// the definition: Newton's steps on the likelihood's derivative from the
// moment estimate n / sum((y / mu - 1)^2), until a step is under
// epsilon^(1/4) (1.2e-4) or after 99 steps. It stops short of the root by
// up to 1e-7 of theta or so; the means being R's, so is that shortfall.
// kInfini when the likelihood still grows at kThetaMax (the steps would
// run away), NaN when they lead below 0 (R truncates theta at 0).
double Theta(const Modele& m) {
  if (Score(m, kThetaMax).first > 0) return kInfini;
  double ecarts = 0;
  for (const Case& c : m.cases)
    ecarts +=
        (c.carres - 2 * c.mu * c.somme + c.n * c.mu * c.mu) / (c.mu * c.mu);
  double theta = m.oeufs / ecarts, pas = 1;
  const double precision =
      std::pow(std::numeric_limits<double>::epsilon(), 0.25);
  for (int iteration = 1; iteration < 100 && std::fabs(pas) > precision;
       ++iteration) {
    theta = std::fabs(theta);
    const std::pair<double, double> score = Score(m, theta);
    pas = -score.first / score.second;
    theta += pas;
    if (!std::isfinite(theta)) return kInfini;
  }
  if (theta < 0) return std::numeric_limits<double>::quiet_NaN();
  return theta;
}

}  // namespace

AjustementStade AjusterSurStade(const std::vector<OeufModele>& oeufs,
                                int32_t comptages) {
  AjustementStade r;
  if (comptages < 2) return r;
  r.effets.assign(size_t(comptages - 1), EffetComptage{});

  // The stages fitted: those where an egg has cells.
  std::map<int32_t, int64_t> cellules_du_stade;
  for (const OeufModele& o : oeufs)
    if (o.comptage >= 0 && o.comptage < comptages)
      cellules_du_stade[o.stade] += std::max(o.cellules, 0);
  std::map<int32_t, int32_t> indice_du_stade;
  for (const auto& [stade, cellules] : cellules_du_stade)
    if (cellules > 0) {
      const int32_t i = int32_t(indice_du_stade.size());
      indice_du_stade[stade] = i;
    }
  const int32_t stades = int32_t(indice_du_stade.size());
  const int32_t k_total = comptages;

  // The cases, and whether every egg fitted has the same count.
  std::vector<int32_t> case_de(size_t(stades) * size_t(k_total), -1);
  std::vector<Case> cases;
  int32_t premier = -1;
  bool tous_egaux = true;
  for (const OeufModele& o : oeufs) {
    if (o.comptage < 0 || o.comptage >= comptages) continue;
    const auto s = indice_du_stade.find(o.stade);
    if (s == indice_du_stade.end()) continue;
    ++r.oeufs;
    const int32_t y = std::max(o.cellules, 0);
    if (premier < 0) premier = y;
    tous_egaux = tous_egaux && y == premier;
    int32_t& i =
        case_de[size_t(s->second) * size_t(k_total) + size_t(o.comptage)];
    if (i < 0) {
      i = int32_t(cases.size());
      Case c;
      c.stade = s->second;
      c.comptage = o.comptage;
      cases.push_back(c);
    }
    cases[size_t(i)].n += 1;
    cases[size_t(i)].somme += y;
    cases[size_t(i)].carres += double(y) * y;
  }
  if (r.oeufs == 0 || tous_egaux) return r;

  // Nodes: the stages, then the countings. The groups the cases with cells
  // make; the constraints of the cases with none between two groups.
  const int noeuds = stades + k_total;
  Partition groupes(noeuds);
  for (const Case& c : cases)
    if (c.somme > 0) groupes.Unir(c.stade, stades + c.comptage);
  std::vector<std::vector<int>> arcs(static_cast<size_t>(noeuds));
  for (const Case& c : cases) {
    const int a = groupes.Racine(c.stade),
              b = groupes.Racine(stades + c.comptage);
    if (c.somme == 0 && a != b) arcs[size_t(a)].push_back(b);
  }
  const std::vector<int> composante = Composantes(noeuds, arcs);
  // The cases of a constraint on no cycle are left out (their limit), and
  // the parts of what remains found.
  Modele m;
  Partition parties(noeuds);
  for (const Case& c : cases) {
    const int a = groupes.Racine(c.stade),
              b = groupes.Racine(stades + c.comptage);
    if (composante[size_t(a)] != composante[size_t(b)]) continue;
    m.cases.push_back(c);
    parties.Unir(c.stade, stades + c.comptage);
  }
  const int reference = parties.Racine(stades);
  bool un_effet = false;
  for (int32_t k = 1; k < comptages; ++k)
    un_effet = un_effet || parties.Racine(stades + k) == reference;
  if (!un_effet) return r;

  // The parameters: every stage fitted; every counting but the first of
  // its part (the reference in its own).
  m.stades = stades;
  m.parametres = stades;
  m.parametre.assign(size_t(k_total), -1);
  std::vector<bool> premier_vu(size_t(noeuds), false);
  std::vector<bool> present(size_t(k_total), false);
  for (const Case& c : m.cases) present[size_t(c.comptage)] = true;
  for (int32_t k = 0; k < k_total; ++k) {
    if (!present[size_t(k)]) continue;
    const int partie = parties.Racine(stades + k);
    if (!premier_vu[size_t(partie)])
      premier_vu[size_t(partie)] = true;
    else
      m.parametre[size_t(k)] = m.parametres++;
  }
  // The eggs' counts, for theta.
  std::map<int32_t, double> valeurs;
  std::vector<bool> gardee(size_t(stades) * size_t(k_total), false);
  for (const Case& c : m.cases)
    gardee[size_t(c.stade) * size_t(k_total) + size_t(c.comptage)] = true;
  for (const OeufModele& o : oeufs) {
    if (o.comptage < 0 || o.comptage >= comptages) continue;
    const auto s = indice_du_stade.find(o.stade);
    if (s == indice_du_stade.end() ||
        !gardee[size_t(s->second) * size_t(k_total) + size_t(o.comptage)])
      continue;
    valeurs[std::max(o.cellules, 0)] += 1;
    m.oeufs += 1;
  }
  m.valeurs.assign(valeurs.begin(), valeurs.end());

  // The Poisson model, from means of the eggs' own cells.
  for (Case& c : m.cases) {
    c.mu = c.somme / c.n + 0.1;
    c.eta = std::log(c.mu);
  }
  m.beta = Eigen::VectorXd::Zero(m.parametres);
  if (!Irls(m, kInfini, true)) return r;
  Modele poisson = m;
  double theta = kInfini;
  bool converge = false;
  for (int alternance = 0; alternance < 500 && !converge; ++alternance) {
    const double nouveau = Theta(m);
    if (std::isnan(nouveau)) return r;
    if (std::isinf(nouveau)) {
      theta = kInfini;
      break;
    }
    if (!Irls(m, nouveau, false)) return r;
    converge = std::fabs(nouveau - theta) <= 1e-13 * nouveau;
    theta = nouveau;
  }
  r.theta = theta;
  if (theta > kThetaPoisson) {
    r.poisson = true;
    m = std::move(poisson);
  }

  // Each effect in the reference's part, its standard error.
  const double z = boost::math::quantile(boost::math::normal(), 0.975);
  for (int32_t k = 1; k < comptages; ++k) {
    const int32_t j = m.parametre[size_t(k)];
    if (j < 0 || parties.Racine(stades + k) != reference) continue;
    Eigen::VectorXd e = Eigen::VectorXd::Zero(m.parametres);
    e(j) = 1;
    const double variance = m.llt.solve(e)(j);
    const double b = m.beta(j), se = std::sqrt(variance);
    if (!std::isfinite(b) || !(se > 0) || !std::isfinite(se)) continue;
    EffetComptage& effet = r.effets[size_t(k - 1)];
    effet.estimable = true;
    effet.rapport = std::exp(b);
    effet.bas = std::exp(b - z * se);
    effet.haut = std::exp(b + z * se);
    effet.p = boost::math::erfc(std::fabs(b / se) / std::sqrt(2.0));
  }
  return r;
}

std::vector<EffetComptage> EffetsAjustesSurStade(
    const std::vector<OeufModele>& oeufs, int32_t comptages) {
  return AjusterSurStade(oeufs, comptages).effets;
}
