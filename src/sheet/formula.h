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
  /// Welch's test against the reference as a comparison's row shows it:
  /// a its p value (a TestWelch), b the cell of the row's eggs with cells
  /// at the pole, cle the reference's on its row of the stage; each row's
  /// eggs in column C, the mean over eggs with cells kDecalageMoyenne
  /// columns right of its eggs with cells, their standard deviation
  /// kDecalageEcart right. SI / IF(OU / OR(Cb=0;Ccle=0);"non testé : aucun
  /// œuf";SI / IF(a<0;SI / IF(a=-1;"non testé : moins de 3 œufs avec
  /// cellules d'un côté";"non testé (écart type nul)");figure)), the figure
  /// being: the p value a,
  TexteP,
  /// the difference of the means, the row's less the reference's,
  DifferenceWelch,
  /// and the bounds of its 95 % interval, difference -/+ q SQRT(v), v =
  /// sb^2/b + scle^2/cle, q the t quantile of Welch's degrees of freedom
  /// d = v^2/((sb^2/b)^2/(b-1) + (scle^2/cle)^2/(cle-1)) written through
  /// BETA.INVERSE.N / BETA.INV(1/20;d/2;1/2) = d/(d+q^2) (a spreadsheet's
  /// own t quantile may truncate d).
  BasWelch,
  HautWelch,
  /// The exact 95 % interval of a proportion (Clopper-Pearson) of a eggs
  /// with cells among b: SI / IF(b=0;"Aucun œuf";SI / IF(a=0;0;
  /// BETA.INVERSE.N / BETA.INV(1/40;a;b-a+1))),
  BorneBasse,
  /// SI / IF(b=0;"Aucun œuf";SI / IF(a=b;1;BETA.INVERSE.N / BETA.INV(39/40;
  /// a+1;b-a))).
  BorneHaute,
  /// An array formula: Fisher's exact two-sided p value of the b eggs with
  /// cells of the reference against the a of the row, among their eggs in
  /// column C of each one's row, over the tables of the helper column cle
  /// (0 to NombreOeufsMax), those of hypergeometric probability
  /// LOI.HYPERGEOMETRIQUE / HYPGEOMDIST at most (1+1E-7) times the one
  /// seen: -1 when a side has no egg, 1 when every egg or none has cells.
  TestFisher,
  /// SI / IF(a<0;"non testé : aucun œuf";a): Fisher's p value a as a row
  /// shows it.
  TexteFisher,
  /// The EcartType and EcartTypeStade of a comparison, "Absent" where no
  /// egg has cells, as the mean beside it.
  EcartTypeCompare,
  EcartTypeStadeCompare,
  /// SI / IF(a=0;"non testé : aucun œuf";"référence"): the tests' cells
  /// of the reference's row, whose eggs are in a.
  TexteReference,
  /// An array formula: one of the Mantel-Haenszel sums of a comparison's
  /// counting against the reference over the stages where both have eggs
  /// (`terme`, 0 to 6: R = sum a d / n, S = sum b c / n, the sums of P R,
  /// P S + Q R and Q S of Robins, Breslow and Greenland, the sum of a less
  /// its expectation, the sum of its variance; a, b the reference's eggs
  /// with and without cells, c, d the counting's, n = a + b + c + d). The
  /// zone a: the reference's eggs with cells on the per-stage table's rows
  /// from its first; b: the counting's, the same number of rows lower, so
  /// that each stage's first row (a number in column A) pairs them; their
  /// eggs in column C. SOMME / SUM(SI / IF(ESTNUM / ISNUMBER(A)*(C>0)*(C'>0);
  /// term;0)).
  SommeMH,
  /// The odds ratio from the sums R, S... in the cells from a, right: SI /
  /// IF(R+S=0;"non estimable";SI / IF(R=0;"infini";S/R)).
  RapportMH,
  /// Its 95 % interval's bounds: SI / IF(OU / OR(R=0;S=0);"non estimable";
  /// EXP(LN(S/R)-/+LOI.NORMALE.STANDARD.INVERSE / NORMSINV(39/40)*RACINE /
  /// SQRT(PR/(2*R^2)+(PS+QR)/(2*R*S)+QS/(2*S^2)))).
  BasMH,
  HautMH,
  /// Cochran-Mantel-Haenszel's p: SI / IF(R+S=0;"non estimable";
  /// LOI.KHIDEUX / CHIDIST((ABS(D)-SI / IF(ABS(D)>=1/2;1/2;0))^2/V;1)).
  PMH,
  /// What a counting's table of eggs sums to, so that any change of an
  /// egg's stage, counts or row changes it: `terme` (the counting's place
  /// from 1) times SOMMEPROD / SUMPRODUCT(LIGNE / ROW(a)*(a+997*b+994009*c)),
  /// a the stages, b and c the cells AV and AR one and two columns right:
  /// each egg's code is one number for each stage, AV and AR below 997,
  /// weighted by its row and its counting's place.
  Controle,
  /// SI / IF(a=b;cle;"à recalculer : comparer à nouveau"): a figure the
  /// save computed, cle, while the tables' check a is the one saved, b.
  Recalculer,
  /// NB / COUNT(a;b;a';b'): the numbers of two ranges of a comparison's
  /// first pole and of the same two of its second, a' and b', kFiguresPole
  /// columns right.
  NombreDeux,
};

/// The columns of each pole on a comparison's rows.
constexpr int kFiguresPole = 12;

/// Where a comparison's row holds a pole's mean over the eggs with cells
/// and its standard deviation, from its eggs with cells.
constexpr int kDecalageMoyenne = 5;
constexpr int kDecalageEcart = 6;

/// Whether a formula computing `fonction` is an array formula.
bool EstMatricielle(Fonction fonction);

/// What a formula computes in place of a number: a text that says why.
enum class Resultat : uint8_t {
  Nombre,       ///< `valeur`
  Absent,       ///< "Absent": no egg with cells at the pole
  AucunOeuf,    ///< "Aucun œuf": no egg of the stage
  MoinsDeDeux,  ///< "n < 2": fewer than two eggs with cells at the pole
  /// "non testé : moins de 3 œufs avec cellules d'un côté": a side of a
  /// test is too small
  MoinsDeTrois,
  SansEcart,     ///< "non testé (écart type nul)": neither side varies
  SansOeuf,      ///< "non testé : aucun œuf": a side of a test has no egg
  Reference,     ///< "référence": the reference's own row
  NonEstimable,  ///< "non estimable": no figure the eggs can give
  Infini,        ///< "infini": an odds ratio of no odds against
  ARecalculer,   ///< "à recalculer : comparer à nouveau": the eggs changed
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
  uint8_t terme;      ///< SommeMH's sum, Controle's weight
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
