// Count tables from a list of eggs, for the tests.

#ifndef COMPTAGE_TESTS_OEUFS_H_
#define COMPTAGE_TESTS_OEUFS_H_

#include <cstdint>
#include <vector>

#include "entry/count_tables.h"

struct Oeuf {
  int32_t s, av, ar;  ///< stage, cells AV, cells AR
};

/// The tables holding `oeufs` as eggs 1, 2, ... in that order.
inline TablesComptage Tables(const std::vector<Oeuf>& oeufs) {
  TablesComptage t{};
  int32_t n = 0;
  for (const Oeuf& o : oeufs) StockerOeuf(t, ++n, o.s, o.av, o.ar);
  return t;
}

#endif  // COMPTAGE_TESTS_OEUFS_H_
