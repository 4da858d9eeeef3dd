// The count tables: the whole memory of one counting.

#ifndef COMPTAGE_ENTRY_COUNT_TABLES_H_
#define COMPTAGE_ENTRY_COUNT_TABLES_H_

#include <cstdint>
#include <ostream>
#include <vector>

/// Most eggs one run holds.
constexpr int32_t NombreOeufsMax = 100;
/// Stages with a counter of their own and a block in the export: 1 to 12.
constexpr int32_t NombreStades = 12;

/// Every table counts from 1: entry 0 is never used. Per-egg entries
/// 1..NombreOeufs hold confirmed records; the entries after them are never
/// read. A stage above NombreStades is kept as typed in StadeOeuf and has no
/// entry in NombreStade.
struct TablesComptage {
  int32_t StadeOeuf[NombreOeufsMax + 1];  ///< stage of egg n
  int32_t CellAV[NombreOeufsMax + 1];     ///< cells at the anterior pole
  int32_t CellAR[NombreOeufsMax + 1];     ///< cells at the posterior pole
  int32_t NombreStade[NombreStades + 1];  ///< confirmed eggs of stage s
  int32_t NombreOeufs;                    ///< records stored so far
};

/// Clears the per-stage counters, printing one "." for each stage.
void PreparerCompteurs(TablesComptage& tables, std::ostream& out);

/// Stores a confirmed record at egg number n, which must be
/// tables.NombreOeufs + 1 and at most NombreOeufsMax, with stage s >= 1.
/// Counts the egg in NombreStade when s is at most NombreStades; the egg
/// then becomes the last valid one (NombreOeufs = n).
void StockerOeuf(TablesComptage& tables, int32_t n, int32_t s, int32_t av,
                 int32_t ar);

/// Takes the last record (there must be one) out of the tables, as if it
/// had never been stored: its stage's count goes down with it.
void RetirerDernierOeuf(TablesComptage& tables);

/// Number of stored eggs whose stage is s: NombreStade[s] for stages 1 to
/// NombreStades, counted from StadeOeuf for a stage above them.
int32_t EffectifStade(const TablesComptage& tables, int32_t s);

/// The numbers, from 1 to `jusqua`, of the eggs that `a` and `b` do not
/// hold alike: other values, or an egg one of them lacks.
std::vector<int32_t> OeufsDifferents(const TablesComptage& a,
                                     const TablesComptage& b, int32_t jusqua);

/// True when the eggs of `a` are the first eggs of `b` (all of them, when
/// both have as many).
bool CommencePar(const TablesComptage& a, const TablesComptage& b);

#endif  // COMPTAGE_ENTRY_COUNT_TABLES_H_
