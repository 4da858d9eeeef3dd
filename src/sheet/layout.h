// What the layouts of one counting (sheet.cpp) and of a comparison
// (comparison.cpp) share: the writer of a sheet's cells, a stage's figures,
// sheet "Comptage" and the cells a formula reads.

#ifndef COMPTAGE_SHEET_LAYOUT_H_
#define COMPTAGE_SHEET_LAYOUT_H_

#include <cstddef>
#include <cstdint>

#include "entry/count_tables.h"
#include "sheet/formula.h"
#include "sheet/sheet.h"
#include "system/date.h"

// Most cells a sheet holds: the fixed rows, four per egg and its averages,
// and per stage its block (18 cells and five per egg of the stage, its
// counts for the .csv and their references for the workbook); on the
// summary, at most 13 a row.
constexpr size_t kCellulesComptageMax =
    26 + 9 * NombreOeufsMax + 18 * NombreStades;

// Appends cells to one sheet, row after row.
class Ecrivain {
 public:
  explicit Ecrivain(Onglet& onglet) : o_(onglet) {
    o_.cellules.clear();
    o_.lignes = 0;
  }

  // Starts the next row and returns its number.
  int32_t Ligne() { return ++o_.lignes; }
  // The row being written.
  int32_t Courante() const { return o_.lignes; }

  Cellule& Texte(Colonne col, const char* texte, const char* accentue = nullptr,
                 Style style = Style::Normal, Rendu rendu = Rendu::Partout) {
    Cellule& c = Ajouter(col, Genre::Texte, rendu, style);
    c.texte = texte;
    c.accentue = accentue;
    return c;
  }
  void Gras(Colonne col, const char* texte, const char* accentue = nullptr) {
    Texte(col, texte, accentue, Style::Gras);
  }
  void Nombre(Colonne col, int32_t nombre, Style style = Style::Normal) {
    Ajouter(col, Genre::Nombre, Rendu::Partout, style).nombre = nombre;
  }
  void Calcul(Colonne col, const Formule& f, Style style = Style::Normal,
              Rendu rendu = Rendu::Partout) {
    Ajouter(col, Genre::Calcul, rendu, style).formule = f;
  }
  Cellule& Ajouter(Colonne col, Genre genre, Rendu rendu, Style style) {
    Cellule c{};
    c.ligne = o_.lignes;
    c.colonne = col;
    c.genre = genre;
    c.rendu = rendu;
    c.style = style;
    c.texte = "";
    o_.cellules.push_back(c);
    return o_.cellules.back();
  }

 private:
  Onglet& o_;
};

// The figures of one stage over its eggs, and, for a stage that has a block
// on "Comptage", the rows of the block (0 for the others).
struct Stade {
  int32_t stade;
  int32_t oeufs;         // eggs of the stage
  const int32_t* liste;  // their numbers, in increasing order
  int32_t poles[2];      // eggs with cells at AV, at AR
  int64_t sommes[2];     // cells at AV, at AR
  double ecarts[2];      // sample standard deviations over the eggs with
                         // cells, with two of them or more
  int32_t ligne_stade, premiere, derniere;
  int32_t ligne_nombres, ligne_sommes, ligne_moyennes;
};

/// The figures of the eggs s.liste[0..s.oeufs).
void Compter(const TablesComptage& t, Stade& s, bool ecarts);

/// Every stage of `t` that has eggs, in increasing order, into `stades`;
/// returns how many.
int32_t CompterStades(const TablesComptage& t, int32_t* ordre, Stade* stades,
                      bool ecarts);

/// The range of column `col` from row `debut` to `fin`.
Zone Plage(Colonne col, int32_t debut, int32_t fin,
           uint8_t feuille = kFeuilleIci);

/// The cell of column `col`, row `ligne`.
Zone Adresse(Colonne col, int32_t ligne, uint8_t feuille = kFeuilleIci);

/// Formula `fonction` over `a`, computing `valeur`.
Formule Calcul(Fonction fonction, const Zone& a, double valeur);

/// Gives `f`, a mean or a standard deviation over the eggs of `s` with
/// cells at pole `p`, what it computes: its number, or the text that says
/// why there is none ("Aucun œuf", "Absent", "n < 2").
void Chiffrer(Formule& f, const Stade& s, int p);

/// Sheet "Comptage" of `t`, whose stages are `stades`: with
/// Onglets::Comptage the .csv's cells alone, else the workbook's as well.
/// In a comparison, `fichier` is the counting's file, which row 2 gives
/// instead of the start; `repris`: row 2 says "Repris le", not "Début du
/// comptage".
void EcrireComptage(Ecrivain& e, const TablesComptage& t, Stade* stades,
                    int32_t nombre_stades, Onglets onglets,
                    const char* fichier = nullptr, bool repris = false);

/// Sheet "Données"'s rows of the eggs of `t`, whose counting is named
/// `comptage` and whose table of eggs lies on sheet `feuille`: its name,
/// then each egg's number, stage and cells, each a formula over that
/// table; its header row first with `entete`; with `debut`, the start of
/// the counting, which the workbook is handed, a date and time to the
/// minute; with `quand`, that date instead (a comparison's counting).
void EcrireDonnees(Ecrivain& e, const TablesComptage& t, const char* comptage,
                   uint8_t feuille, bool entete, bool debut,
                   const DateHeure* quand = nullptr);

/// The date `d` as a spreadsheet's number: days since 30 December 1899,
/// the time of day their fraction.
double SerieDeDate(const DateHeure& d);

/// The value axis of the charts of means.
extern const char kAxeMoyennes[];

#endif  // COMPTAGE_SHEET_LAYOUT_H_
