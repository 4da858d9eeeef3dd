// The text of a formula, in the .csv's syntax (French names, ";") or the
// workbook's (English names, ","), from what it computes and the cells it
// reads.

#ifndef COMPTAGE_SHEET_FORMULA_H_
#define COMPTAGE_SHEET_FORMULA_H_

#include <cstddef>
#include <cstdint>
#include <string>

/// What a formula computes. Each is written in the .csv with its French name
/// and ";" between arguments, in the workbook with its English name and ",".
/// `a`, `b` and `cle` are the formula's operands (see Formule).
enum class Fonction : uint8_t {
  Moyenne,   ///< MOYENNE / AVERAGE(a)
  NbNonNul,  ///< NB.SI / COUNTIF(a;"<>0")
  Somme,     ///< SOMME / SUM(a)
  Nombre,    ///< NB / COUNT(a): the numbers in a
  Quotient,  ///< SI / IF(a=0;"Absent";b/a): a sum b over a count a
  /// SI / IF(cle=0;"Aucun œuf";SI / IF(a=0;"Absent";b/a)): the same, of a
  /// stage whose eggs are counted in cell cle
  QuotientStade,
  Renvoi,         ///< the cell a
  EffectifStade,  ///< NB.SI / COUNTIF(a;cle): the stages a equal to cle
  NonNulsStade,   ///< SOMMEPROD / SUMPRODUCT((a=cle)*(b<>0))
  SommeStade,     ///< SOMME.SI / SUMIF(a;cle;b)
  /// The sample standard deviation of the nonzero values of a, "n < 2"
  /// for fewer than two: SI / IF(NB.SI / COUNTIF(a;"<>0")<2;"n < 2";
  /// RACINE / SQRT(MAX(0;(SOMME.CARRES / SUMSQ(a)-SOMME / SUM(a)^2/n)/
  /// (n-1)))), n that count: a plain formula, so that its text is stored.
  EcartType,
  /// The same over the nonzero values b of the stage cle, "Aucun œuf" when
  /// the stage has no egg: SOMMEPROD / SUMPRODUCT((a=cle)*b^2) for the
  /// squares, SOMME.SI / SUMIF(a;cle;b) for the sum.
  EcartTypeStade,
  /// SI / IF(n=0;"Absent";SOMME / SUM(a)/n), n = NB.SI / COUNTIF(a;"<>0")
  MoyenneNonNuls,
  /// SI / IF(NB.SI / COUNTIF(a;cle)=0;"Aucun œuf";SI / IF(n=0;"Absent";
  /// SOMME.SI / SUMIF(a;cle;b)/n)), n = SOMMEPROD / SUMPRODUCT((a=cle)*
  /// (b<>0))
  MoyenneNonNulsStade,
  /// SI / IF(NB.SI / COUNTIF(a;cle)=0;"Aucun œuf";SOMME.SI / SUMIF(a;cle;b)/
  /// NB.SI / COUNTIF(a;cle)): the mean of b over every egg of the stage cle
  MoyenneStade,
  /// SI / IF(a=0;"Aucun œuf";b/a): the part b of the a eggs of a stage
  Part,
  /// An array formula: the p value of Welch's two-sided t test between the
  /// nonzero values of a and of b whose stage is cle, -1 when either has
  /// fewer than three, -2 when each has a single value (no spread):
  /// T.TEST(SI / IF((sa=cle)*(a<>0);a);SI / IF((sb=cle)*(b<>0);b);2;3),
  /// sa and sb the stages of a's and b's rows, column B of their sheets.
  TestWelch,
  /// Holm's factor of the p value a among those of the ranges b and cle
  /// (-1 and -2: no test): SI / IF(a<0;-1;(m-k)*a), m the tests, k those
  /// whose p is below a (by more than kEcartP of it).
  FacteurHolm,
  /// An array formula: Holm's adjusted p of the p value a, MIN(1;MAX over
  /// the p of b and cle up to a (and kEcartP of it) of their factors, each
  /// one column right of its p); -1 where a is no test.
  AjusteHolm,
  /// SI / IF(a<0;SI / IF(a=-1;"non testé (n < 3)";"non testé (écart type
  /// nul)");b): the p value a, or the adjusted one b, as a test gave it.
  TexteP,
};

/// Two p values closer than this part of the greater are the same to
/// Holm's adjustment: one test computed two ways differs in its last bits.
constexpr double kEcartP = 1e-12;

/// Whether a formula computing `fonction` is an array formula.
bool EstMatricielle(Fonction fonction);

/// What a formula computes in place of a number: a text that says why.
enum class Resultat : uint8_t {
  Nombre,        ///< `valeur`
  Absent,        ///< "Absent": no egg with cells at the pole
  AucunOeuf,     ///< "Aucun œuf": no egg of the stage
  MoinsDeDeux,   ///< "n < 2": fewer than two eggs with cells at the pole
  MoinsDeTrois,  ///< "non testé (n < 3)": a side of a test is too small
  SansEcart,     ///< "non testé (écart type nul)": neither side varies
};

/// The text of `resultat` as the workbook shows it (UTF-8); "" for Nombre.
const char* TexteResultat(Resultat resultat);

/// A column: 'A' to 'Z', then 'Z' + 1 for AA, 'Z' + 2 for AB, and so on.
using Colonne = int16_t;

/// The column `n` places right of `col`.
constexpr Colonne Decaler(Colonne col, int n) {
  return static_cast<Colonne>(col + n);
}

/// The letters of a column: "A", ..., "Z", "AA", ...
std::string NomColonne(Colonne col);

/// The sheet a Zone lies on: the formula's own, sheet "Comptage", or the
/// sheet of counting i of a comparison (kFeuilleComparee + i).
constexpr uint8_t kFeuilleIci = 0;
constexpr uint8_t kFeuilleComptage = 1;
constexpr uint8_t kFeuilleComparee = 2;

/// A cell or a range of one column, on the formula's own sheet or on
/// another one.
struct Zone {
  Colonne colonne;
  bool plage;       ///< the range debut..fin, even of one row; else cell debut
  uint8_t feuille;  ///< kFeuilleIci, kFeuilleComptage, ...
  /// Rows, from 1: a comparison of 20 countings whose eggs are each at a
  /// stage of their own has over 40,000.
  int32_t debut, fin;
};

struct Formule {
  Fonction fonction;
  Resultat resultat;  ///< a number, or the text it computes
  Zone a, b, cle;
  double valeur;  ///< the number it computes
};

/// The two ways a formula is written.
enum class Syntaxe { Csv, Classeur };

/// Most bytes that the functions below write for one formula (a sheet's
/// name, in quotes, is at most 31 characters), or for a text of the
/// program's own with its number; for a cell of sheet "Comptage" in the
/// .csv's syntax, kLongueurCelluleCsvMax.
constexpr size_t kLongueurCelluleMax = 4096;
constexpr size_t kLongueurCelluleCsvMax = 64;

/// Writes formula `f` at `p` in syntax `syntaxe`, "=" first; returns the
/// end of what it wrote. `comparees` are the names of a comparison's
/// countings' sheets, which its formulas name.
char* EcrireFormule(char* p, const Formule& f, Syntaxe syntaxe,
                    const std::string* comparees = nullptr);

/// Writes the decimal digits of `valeur` at `p`, a "-" before a negative
/// one; returns the end of what it wrote.
char* EcrireDecimal(char* p, int64_t valeur);

/// Writes `texte` at `p`, its NUL left out; returns the end.
char* Copier(char* p, const char* texte);

#endif  // COMPTAGE_SHEET_FORMULA_H_
