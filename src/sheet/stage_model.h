// The stage-adjusted model of a comparison: the cells of one pole per egg,
// with the stage and the counting as factors, a negative binomial of log
// link whose dispersion is estimated by maximum likelihood, fitted on
// every counting at once. Each counting's effect is its rate ratio against
// the reference (counting 0), with its 95 % Wald interval and Wald p.

#ifndef COMPTAGE_SHEET_STAGE_MODEL_H_
#define COMPTAGE_SHEET_STAGE_MODEL_H_

#include <cstdint>
#include <vector>

/// One egg as the model sees it: the counting it belongs to (0 the
/// reference), its stage, and its cells at the pole fitted.
struct OeufModele {
  int32_t comptage;
  int32_t stade;
  int32_t cellules;
};

/// One counting's effect against the reference.
struct EffetComptage {
  bool estimable = false;  ///< false: every figure "non estimable"
  double rapport = 0;      ///< the rate ratio, exp(coefficient)
  double bas = 0, haut = 0;  ///< its 95 % Wald interval
  double p = 0;            ///< the Wald test of ratio 1
};

/// The fit of the eggs `oeufs` of `comptages` countings (2 or more). Only
/// the eggs of the stages where at least one egg, of any counting, has
/// cells are fitted. Returns comptages - 1 effects, for countings 1 to
/// comptages - 1 in order. A counting's effect is not estimable when every
/// egg fitted has the same count, when the counting has no cells on the
/// eggs fitted (or no egg fitted), or when its effect is aliased with the
/// stages. When the dispersion's estimate exceeds 1e6 the figures are the
/// Poisson model's.
std::vector<EffetComptage> EffetsAjustesSurStade(
    const std::vector<OeufModele>& oeufs, int32_t comptages);

#endif  // COMPTAGE_SHEET_STAGE_MODEL_H_
