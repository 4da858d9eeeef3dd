/*
 * Keeps the per-egg tables and the per-stage counters in step as eggs are added and taken back,
 * and compares two countings. Storing and removing work at the end of the list, through
 * NombreOeufs. PreparerCompteurs resets the counters alone, so NombreOeufs must be set elsewhere.
 */
#include "entry/count_tables.h"

void PreparerCompteurs(TablesComptage& tables, std::ostream& out) {
  for (int32_t s = 1; s <= NombreStades; ++s) {
    tables.NombreStade[s] = 0;
    out << '.';
  }
}

void StockerOeuf(TablesComptage& tables, int32_t n, int32_t s, int32_t av,
                 int32_t ar) {
  tables.StadeOeuf[n] = s;
  tables.CellAV[n] = av;
  tables.CellAR[n] = ar;
  if (s <= NombreStades) ++tables.NombreStade[s];
  tables.NombreOeufs = n;
}

void RetirerDernierOeuf(TablesComptage& tables) {
  // Both numbers are read before the entries are cleared, since the stage tells which counter to
  // lower.
  const int32_t n = tables.NombreOeufs;
  const int32_t s = tables.StadeOeuf[n];
  if (s <= NombreStades) --tables.NombreStade[s];
  tables.StadeOeuf[n] = 0;
  tables.CellAV[n] = 0;
  tables.CellAR[n] = 0;
  tables.NombreOeufs = n - 1;
}

int32_t EffectifStade(const TablesComptage& tables, int32_t s) {
  if (s >= 1 && s <= NombreStades) return tables.NombreStade[s];
  int32_t effectif = 0;
  for (int32_t n = 1; n <= tables.NombreOeufs; ++n)
    if (tables.StadeOeuf[n] == s) ++effectif;
  return effectif;
}

std::vector<int32_t> OeufsDifferents(const TablesComptage& a,
                                     const TablesComptage& b, int32_t jusqua) {
  std::vector<int32_t> differents;
  // The counts are tested first, so entries past either counting's end are not compared.
  for (int32_t n = 1; n <= jusqua; ++n)
    if (n > a.NombreOeufs || n > b.NombreOeufs ||
        a.StadeOeuf[n] != b.StadeOeuf[n] || a.CellAV[n] != b.CellAV[n] ||
        a.CellAR[n] != b.CellAR[n])
      differents.push_back(n);
  return differents;
}

bool CommencePar(const TablesComptage& a, const TablesComptage& b) {
  return a.NombreOeufs <= b.NombreOeufs &&
         OeufsDifferents(a, b, a.NombreOeufs).empty();
}
