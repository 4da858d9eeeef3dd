// The stage-adjusted model alone, for the benchmark's line 5: the eggs of
// line 4's countings (K of them, 100 eggs each), both poles fitted FOIS
// times. Run as: modele K FOIS
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sheet/stage_model.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int comptages = std::atoi(argv[1]), fois = std::atoi(argv[2]);
  std::vector<OeufModele> av, ar;
  for (int g = 1; g <= comptages; ++g)
    for (int n = 1; n <= 100; ++n) {
      const int stade = (n * g) % 14 + 1;
      av.push_back({g - 1, stade, (n + g) % 40});
      ar.push_back({g - 1, stade, (n * 7 + g) % 9});
    }
  int estimables = 0;
  for (int i = 0; i < fois; ++i)
    for (const auto* oeufs : {&av, &ar})
      for (const EffetComptage& e : EffetsAjustesSurStade(*oeufs, comptages))
        estimables += e.estimable;
  std::printf("%d\n", estimables);
  return 0;
}
