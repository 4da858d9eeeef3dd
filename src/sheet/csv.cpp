#include "sheet/csv.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Reads a decimal integer, an optional "-" then digits, from `p` up to the
// byte `fin` that must follow it; moves `p` past that byte. Whether it is
// written as the program writes it (no "+", no leading zero, no "-0") is
// left to the byte comparison of RelireExport. At most 10 digits are read:
// more would overflow `v`.
bool LireChamp(const char*& p, const char* bout, char fin, int32_t& valeur) {
  const bool negatif = p < bout && *p == '-';
  if (negatif) ++p;
  int64_t v = 0;
  const char* chiffres = p;
  while (p < bout && *p >= '0' && *p <= '9' && p - chiffres < 10)
    v = v * 10 + (*p++ - '0');
  if (p == chiffres || p == bout || *p != fin) return false;
  v = negatif ? -v : v;
  // The tables hold 32-bit integers.
  if (v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    return false;
  valeur = static_cast<int32_t>(v);
  ++p;
  return true;
}

}  // namespace

void RendreCsv(const Onglet& comptage, std::string& texte) {
  // Room for the longest cell after every tab, and every line's CR LF,
  // left uninitialised; what was written is then copied into `texte`.
  const size_t place = comptage.cellules.size() * (kLongueurCelluleCsvMax + 1) +
                       2 * static_cast<size_t>(comptage.lignes);
  const std::unique_ptr<char[]> tampon(new char[place]);
  char* const debut = tampon.get();
  char* p = debut;
  int32_t ligne = 1;  // the row being written
  bool premiere = true;
  for (const Cellule& c : comptage.cellules) {
    if (c.rendu == Rendu::ClasseurSeul) continue;
    for (; ligne < c.ligne; ++ligne, premiere = true) {
      *p++ = '\r';
      *p++ = '\n';
    }
    if (!premiere) *p++ = '\t';
    premiere = false;
    switch (c.genre) {
      case Genre::Texte:
        p = EcrireTexte(p, c, false);
        break;
      case Genre::Nombre:
        p = EcrireDecimal(p, c.nombre);
        break;
      case Genre::Calcul:
        p = EcrireFormule(p, c.formule, Syntaxe::Csv);
        break;
      case Genre::Reel:  // the workbook's alone, as the date
      case Genre::Date:
        break;
    }
  }
  for (; ligne <= comptage.lignes; ++ligne) {
    *p++ = '\r';
    *p++ = '\n';
  }
  texte.assign(debut, static_cast<size_t>(p - debut));
}

std::string TexteExport(const TablesComptage& tables) {
  Feuille feuille;
  DisposerFeuille(tables, feuille, Onglets::Comptage);
  std::string texte;
  RendreCsv(feuille.comptage, texte);
  return texte;
}

bool RelireExport(const std::string& octets, TablesComptage& tables) {
  if (octets.size() > kTailleExportMax) return false;
  const char* p = octets.data();
  const char* const bout = p + octets.size();
  // To the first egg's row.
  for (int32_t ligne = 1; ligne < kLigneOeuf1; ++ligne) {
    while (p < bout && *p != '\n') ++p;
    if (p == bout) return false;
    ++p;
  }
  TablesComptage lu{};
  // At most NombreOeufsMax rows are read, the tables' size: a file with
  // more eggs then differs from its rendering.
  for (int32_t n = 1; n <= NombreOeufsMax; ++n) {
    int32_t numero, stade, av, ar;
    const char* ici = p;
    // A stage below 1 would index NombreStade below its first entry.
    if (!LireChamp(ici, bout, '\t', numero) || numero != n ||
        !LireChamp(ici, bout, '\t', stade) || stade < 1 ||
        !LireChamp(ici, bout, '\t', av) || !LireChamp(ici, bout, '\r', ar) ||
        ici == bout || *ici != '\n')
      break;
    StockerOeuf(lu, n, stade, av, ar);
    p = ici + 1;
  }
  if (TexteExport(lu) != octets) return false;
  tables = lu;
  return true;
}
