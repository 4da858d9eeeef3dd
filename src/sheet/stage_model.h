// The stage-adjusted model of a comparison: the cells of one pole per egg,
// with the stage and the counting as factors, a negative binomial of log
// link whose dispersion is estimated by maximum likelihood, fitted on
// every counting at once. Each counting's effect is its rate ratio against
// the reference (counting 0), with its 95 % Wald interval and Wald p: the
// figures of R's
//   MASS::glm.nb(Cellules ~ factor(Stade) + Comptage, data = d_stages,
//                control = glm.control(epsilon = 1e-12, maxit = 100))
// with exp(coef), exp(confint.default) and summary's p (z tests).

#ifndef COMPTAGE_SHEET_STAGE_MODEL_H_
#define COMPTAGE_SHEET_STAGE_MODEL_H_

#include <cstdint>
#include <vector>

/// One egg as the model sees it: the counting it belongs to (0 the
/// reference), its stage, and its cells at the pole fitted (0 or more).
struct OeufModele {
  int32_t comptage;
  int32_t stade;
  int32_t cellules;
};

/// One counting's effect against the reference.
struct EffetComptage {
  bool estimable = false;    ///< false: every figure "non estimable"
  double rapport = 0;        ///< the rate ratio, exp(coefficient)
  double bas = 0, haut = 0;  ///< its 95 % Wald interval
  double p = 0;              ///< the Wald test of ratio 1
};

/// The whole fit: the effects and what the model was.
struct AjustementStade {
  std::vector<EffetComptage> effets;  ///< countings 1 to comptages - 1
  int32_t oeufs = 0;     ///< eggs of the stages fitted (before any is left out)
  bool poisson = false;  ///< the Poisson model's figures (see below)
  /// The dispersion's estimate (the negative binomial's size, R's theta):
  /// infinite when the likelihood grows with it without bound; 0 when
  /// nothing was fitted.
  double theta = 0;
};

/// The fit of the eggs `oeufs` of `comptages` countings (2 or more). Only
/// the eggs of the stages where at least one egg, of any counting, has
/// cells are fitted (an egg of a counting outside 0 to comptages - 1 is
/// ignored). Returns comptages - 1 effects, for countings 1 to
/// comptages - 1 in order. A counting's effect is not estimable when every
/// egg fitted has the same count, when the counting (or the reference) has
/// no cells on the eggs fitted (or no egg fitted), when its effect is
/// aliased with the stages (no chain of stages shared by countings links it
/// to the reference), or more generally when its rate ratio's estimate is 0
/// or infinite (its eggs with no cells at a stage would have a mean of 0).
/// When the dispersion's estimate exceeds 1e6 (the eggs vary no more than
/// a Poisson law's) the figures are the Poisson model's, R's
/// glm(..., family = poisson). With one stage fitted the model is the
/// counting's alone (R's Cellules ~ Comptage: R refuses a factor of one
/// level). theta is found as MASS::theta.ml finds it, so that the figures
/// are R's where R's loops converge.
AjustementStade AjusterSurStade(const std::vector<OeufModele>& oeufs,
                                int32_t comptages);

/// AjusterSurStade's effects alone.
std::vector<EffetComptage> EffetsAjustesSurStade(
    const std::vector<OeufModele>& oeufs, int32_t comptages);

#endif  // COMPTAGE_SHEET_STAGE_MODEL_H_
