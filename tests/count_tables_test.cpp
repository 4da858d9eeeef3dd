/*
 * Checks the count tables without the dialogue: clearing them, storing eggs by their number from
 * 1, and counting the eggs of a stage, those above the last stage included.
 */
#include "entry/count_tables.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CountTables, PrepareClearsEveryStageWithOneDotEach) {
  TablesComptage t;
  // Starts from non-zero counts so that the zeros checked below can only come from
  // PreparerCompteurs.
  for (int32_t& v : t.NombreStade) v = 9;
  std::ostringstream out;
  PreparerCompteurs(t, out);
  EXPECT_EQ("............", out.str());
  for (int s = 1; s <= NombreStades; ++s) EXPECT_EQ(0, t.NombreStade[s]) << s;
}

TEST(CountTables, StoreKeepsValuesAsTypedAndCountsPerStage) {
  TablesComptage t{};
  StockerOeuf(t, 1, 4, 0, -3);
  StockerOeuf(t, 2, 4, 7, 0);
  StockerOeuf(t, 3, 12, 1, 1);
  StockerOeuf(t, 4, 13, 2, 2);  // above the last stage: kept, not indexed
  ASSERT_EQ(4, t.NombreOeufs);
  // Storing does not check the sign; the dialogue refuses negative counts before this point.
  EXPECT_EQ(-3, t.CellAR[1]);
  EXPECT_EQ(7, t.CellAV[2]);
  EXPECT_EQ(13, t.StadeOeuf[4]);
  EXPECT_EQ(2, t.NombreStade[4]);
  EXPECT_EQ(1, t.NombreStade[12]);
  EXPECT_EQ(2, EffectifStade(t, 4));
  // Stage 13 has no slot in NombreStade, yet its one egg must still be counted.
  EXPECT_EQ(1, EffectifStade(t, 13));
  EXPECT_EQ(0, EffectifStade(t, 99));
}

TEST(CountTables, HundredthEggIsTheLastEntry) {
  TablesComptage t{};
  // Numbers run from 1 to 100, so the arrays need an entry at index 100 itself.
  for (int n = 1; n <= NombreOeufsMax; ++n) StockerOeuf(t, n, 14, n, n);
  EXPECT_EQ(NombreOeufsMax, t.NombreOeufs);
  EXPECT_EQ(100, t.CellAV[100]);
  EXPECT_EQ(100, EffectifStade(t, 14));
}

}  // namespace
