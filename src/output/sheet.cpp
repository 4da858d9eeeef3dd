/*
 * Lays the counting out as two lists of cells, then turns single cells into characters.
 * DisposerFeuille fills the "Comptage" sheet first, because each stage's block records there the
 * rows that the summary sheet and its chart refer to. Every formula carries its computed value
 * beside its references, so the sums made in the loops must agree with the ranges written. The
 * character writers at the end append at a pointer and return the new end; they add no NUL and
 * check no room, so the caller's buffer must be large enough.
 */
#include "output/sheet.h"

#include <cstring>

namespace {

// The two text constants of the formulas, quotes included, so that the
// spreadsheet reads them as texts.
const char TexteDifferentDeZero[10] = "\"<>0\"";
const char TexteAbsent[10] = "\"Absent\"";

const char kTildes15[] = "~~~~~~~~~~~~~~~";
const char kTildes40[] = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
// The sizes count the closing NUL: 15 + 1 and 40 + 1.
static_assert(sizeof kTildes15 == 16 && sizeof kTildes40 == 41, "rules");

// Most cells a sheet holds: the fixed rows, four per egg and its averages,
// and per stage its block (18 cells and three per egg of the stage).
constexpr size_t kCellulesComptageMax =
    26 + 7 * NombreOeufsMax + 18 * NombreStades;
// Eight cells for the row of titles and for each stage that can have a row.
constexpr size_t kCellulesResumeMax = 8 * (NombreStades + 1);

// Appends cells to one sheet, row after row.
class Ecrivain {
 public:
  // Starts from an empty sheet, so an Onglet can be filled again. Only a reference is held: the
  // Onglet must outlive the writer.
  explicit Ecrivain(Onglet& onglet) : o_(onglet) {
    o_.cellules.clear();
    o_.lignes = 0;
  }

  // Starts the next row and returns its number.
  int32_t Ligne() { return ++o_.lignes; }

  // Stores the pointers and not the characters, so the texts must live as long as the sheet; the
  // callers here pass literals. The returned reference is for immediate use, since a later append
  // may move the cells.
  Cellule& Texte(char col, const char* texte, const char* accentue = nullptr,
                 Style style = Style::Normal, Rendu rendu = Rendu::Partout) {
    Cellule& c = Ajouter(col, Genre::Texte, rendu, style);
    c.texte = texte;
    c.accentue = accentue;
    return c;
  }
  void Gras(char col, const char* texte, const char* accentue = nullptr) {
    Texte(col, texte, accentue, Style::Gras);
  }
  void Nombre(char col, int32_t nombre, Style style = Style::Normal) {
    Ajouter(col, Genre::Nombre, Rendu::Partout, style).nombre = nombre;
  }
  void Calcul(char col, const Formule& f, Style style = Style::Normal,
              Rendu rendu = Rendu::Partout) {
    Ajouter(col, Genre::Calcul, rendu, style).formule = f;
  }
  // The cell goes in the current row, so Ligne() must have been called at least once before. The
  // text starts as "" rather than null, whatever the genre.
  Cellule& Ajouter(char col, Genre genre, Rendu rendu, Style style) {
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

// The figures of one stage's block and the rows of "Comptage" that hold
// them, for the summary.
struct Bloc {
  int32_t stade;
  int32_t oeufs;
  int32_t poles[2];  // eggs with cells at AV, at AR
  int64_t sommes[2];
  int32_t ligne_stade, ligne_nombres, ligne_sommes, ligne_moyennes;
};

// Both ends are included. The value is the caller's own result for the same cells; nothing is
// computed from the range here.
Formule Plage(Fonction fonction, char col, int32_t debut, int32_t fin,
              double valeur) {
  return {fonction, col, debut, fin, valeur, false};
}

// SI(count=0;"Absent";sum/count) over the cells of column `col`.
Formule Quotient(char col, int32_t ligne_nombres, int32_t ligne_sommes,
                 int64_t somme, int32_t nombre) {
  // Here `debut` holds the row of the count and `fin` the row of the sum, not the ends of a range.
  // A sum of 7 over 2 poles gives 3.5; with no pole the value is 0 and `absent` is set, which
  // avoids the division by zero.
  const double valeur = nombre == 0 ? 0 : static_cast<double>(somme) / nombre;
  return {Fonction::Quotient, col,    ligne_nombres,
          ligne_sommes,       valeur, nombre == 0};
}

// A reference to one cell: both row fields hold the same row, and EcrireFormule reads the first.
Formule Renvoi(char col, int32_t ligne, double valeur, bool absent = false) {
  return {Fonction::Renvoi, col, ligne, ligne, valeur, absent};
}

// One stage's block: its eggs (`oeufs`, in increasing number), then the
// counts, sums and means per pole.
Bloc EcrireBloc(Ecrivain& e, const TablesComptage& t, int32_t s,
                const int32_t* oeufs, int32_t nombre) {
  // The braces zero the totals that the loop below adds to. As an example of the rows, with 2 eggs
  // in all, both of one stage, the rule is row 10, "Stade" 11, the titles 12, the eggs 13 and 14,
  // the count titles 15, the counts 16, the sums 17, the means 18 and the empty row 19.
  Bloc b{};
  b.stade = s;
  b.oeufs = nombre;
  e.Ligne();
  e.Texte('A', kTildes40);
  b.ligne_stade = e.Ligne();
  e.Gras('A', "Stade");
  e.Nombre('B', s, Style::Gras);
  e.Ligne();
  e.Gras('A', "Oeuf", "Œuf");
  e.Gras('B', "Cellules Avant", "Cellules avant");
  e.Gras('C', "Cellules Arriere", "Cellules arrière");
  // Both are set by the loop only if there is an egg; EcrireComptage calls this for stages that
  // have at least one.
  int32_t premiere = 0, derniere = 0;
  for (int32_t i = 0; i < nombre; ++i) {
    const int32_t n = oeufs[i];
    derniere = e.Ligne();
    if (i == 0) premiere = derniere;
    const int32_t cellules[2] = {t.CellAV[n], t.CellAR[n]};
    e.Nombre('A', n);
    e.Nombre('B', cellules[0]);
    e.Nombre('C', cellules[1]);
    for (int p = 0; p < 2; ++p) {
      // Adds 1 for a pole with a count other than zero, the same test as the "<>0" of the NbNonNul
      // formula.
      b.poles[p] += cellules[p] != 0;
      b.sommes[p] += cellules[p];
    }
  }
  e.Ligne();
  e.Gras('A', "Nbre d oeufs", "Nbre d'œufs");
  e.Gras('B', "Nbre de poles AV", "Nbre de pôles AV");
  e.Gras('C', "Nbre de poles AR", "Nbre de pôles AR");
  b.ligne_nombres = e.Ligne();
  e.Nombre('A', nombre);
  for (int p = 0; p < 2; ++p)
    e.Calcul(static_cast<char>('B' + p),
             Plage(Fonction::NbNonNul, static_cast<char>('B' + p), premiere,
                   derniere, b.poles[p]));
  b.ligne_sommes = e.Ligne();
  e.Texte('A', "Sommes");
  for (int p = 0; p < 2; ++p)
    e.Calcul(static_cast<char>('B' + p),
             Plage(Fonction::Somme, static_cast<char>('B' + p), premiere,
                   derniere, static_cast<double>(b.sommes[p])));
  b.ligne_moyennes = e.Ligne();
  e.Texte('A', "Moyennes pour les poles", "Moyennes pour les pôles");
  for (int p = 0; p < 2; ++p) {
    const char col = static_cast<char>('B' + p);
    e.Calcul(
        col,
        Quotient(col, b.ligne_nombres, b.ligne_sommes, b.sommes[p], b.poles[p]),
        Style::Decimales);
  }
  e.Ligne();  // the block ends with an empty row
  return b;
}

// Sheet "Comptage": the rows of the .csv.
int32_t EcrireComptage(Ecrivain& e, const TablesComptage& t, Bloc* blocs) {
  const int32_t n = t.NombreOeufs;
  e.Ligne();
  e.Gras('A', "Comptage");
  e.Gras('B', "et");
  e.Gras('C', "Statistiques");
  e.Gras('D', "QZ");
  // Row 2 of the .csv tells how to split its lines into columns; the
  // workbook has no use for that, and says when the counting started.
  e.Ligne();
  // Two cells share this place, and likewise the next column: `rendu` decides which output shows
  // which.
  e.Texte('A', "SELECTIONNER", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Texte('A', "Début du comptage", nullptr, Style::Normal,
          Rendu::ClasseurSeul);
  e.Texte('B', "COL A", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Ajouter('B', Genre::Date, Rendu::ClasseurSeul, Style::Date);
  e.Texte('C', "DONNEES", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Texte('D', "CONVERTIR > DELIMITE > TABULATION > TERMINER", nullptr,
          Style::Normal, Rendu::CsvSeul);
  e.Ligne();
  e.Texte('A', "*******");
  e.Texte('B', "******");
  e.Texte('C', "*************");
  e.Texte('D', "*******************************");
  e.Ligne();
  e.Gras('A', "Oeuf", "Œuf");
  e.Gras('B', "Stade Oeuf", "Stade œuf");
  e.Gras('C', "Cellules AV");
  e.Gras('D', "Cellules AR");

  // The egg table; the eggs of each stage 1..NombreStades, counted once.
  int64_t sommes[3] = {};  // stages, AV, AR
  int32_t effectif[NombreStades + 1] = {};
  // Eggs sorted by stage in a single pass. If eggs 2 and 5 are of stage 3, du_stade[3] starts with
  // 2, 5 and effectif[3] is 2; what lies beyond that count is not initialised and must not be
  // read.
  int32_t du_stade[NombreStades + 1][NombreOeufsMax];
  for (int32_t oeuf = 1; oeuf <= n; ++oeuf) {
    e.Ligne();
    const int32_t s = t.StadeOeuf[oeuf];
    e.Nombre('A', oeuf);
    e.Nombre('B', s);
    e.Nombre('C', t.CellAV[oeuf]);
    e.Nombre('D', t.CellAR[oeuf]);
    sommes[0] += s;
    sommes[1] += t.CellAV[oeuf];
    sommes[2] += t.CellAR[oeuf];
    // The test keeps the index inside the arrays. An egg of another stage still has its row and
    // its part in the averages, but no block.
    if (s >= 1 && s <= NombreStades) du_stade[s][effectif[s]++] = oeuf;
  }

  // The averages over every egg. With no eggs the range is empty (5 to 4):
  // the .csv keeps its formulas, the workbook leaves the cells empty.
  e.Ligne();
  // The "%d" stays in the stored text; EcrireTexte puts the number in its place.
  Cellule& intitule = e.Texte('A', "Moyennes pour les %d Oeufs",
                              "Moyennes pour les %d œufs", Style::Gras);
  intitule.avec_nombre = true;
  intitule.nombre = n;
  for (int c = 0; c < 3; ++c) {
    const char col = static_cast<char>('B' + c);
    const double moyenne = n == 0 ? 0 : static_cast<double>(sommes[c]) / n;
    // The eggs start at row 5, so 3 eggs give the range 5 to 7.
    e.Calcul(col, Plage(Fonction::Moyenne, col, 5, 4 + n, moyenne),
             Style::Decimales, n == 0 ? Rendu::CsvSeul : Rendu::Partout);
  }
  e.Ligne();
  e.Texte('A', " ");
  e.Texte('B', kTildes15);
  e.Ligne();
  e.Texte('A', "", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Gras('B', "Tableaux par stades");

  // `blocs` needs room for NombreStades entries. Stages without eggs are skipped, so the entries
  // are packed and their index is not the stage.
  int32_t nombre_blocs = 0;
  for (int32_t s = 1; s <= NombreStades; ++s)
    if (effectif[s] > 0)
      blocs[nombre_blocs++] = EcrireBloc(e, t, s, du_stade[s], effectif[s]);
  return nombre_blocs;
}

// Sheet "Résumé par stade": one row per block, each figure a reference to
// the block's cell; the chart of the means under it.
void EcrireResume(Ecrivain& e, const Bloc* blocs, int32_t nombre_blocs,
                  Graphique& g) {
  static const char* const kTitres[] = {"Stade",
                                        "Nbre d'œufs",
                                        "Pôles AV avec cellules",
                                        "Pôles AR avec cellules",
                                        "Somme AV",
                                        "Somme AR",
                                        "Moyenne AV",
                                        "Moyenne AR"};
  e.Ligne();
  for (int c = 0; c < 8; ++c)
    e.Texte(static_cast<char>('A' + c), kTitres[c], nullptr, Style::Gras,
            Rendu::ClasseurSeul);
  for (int32_t i = 0; i < nombre_blocs; ++i) {
    const Bloc& b = blocs[i];
    e.Ligne();
    auto renvoi = [&](char col, const Formule& f, Style style) {
      e.Calcul(col, f, style, Rendu::ClasseurSeul);
    };
    // These two columns cross over: a block has its stage number in column B and its number of
    // eggs in column A.
    renvoi('A', Renvoi('B', b.ligne_stade, b.stade), Style::Normal);
    renvoi('B', Renvoi('A', b.ligne_nombres, b.oeufs), Style::Normal);
    for (int p = 0; p < 2; ++p) {
      const char col = static_cast<char>('B' + p);
      // Built only for its value and its `absent` flag; the cell itself gets a reference to the
      // block's mean.
      const Formule moyenne = Quotient(col, b.ligne_nombres, b.ligne_sommes,
                                       b.sommes[p], b.poles[p]);
      // For AV, columns C, E and G read the block's column B; for AR, columns D, F and H read its
      // column C.
      renvoi(static_cast<char>('C' + p),
             Renvoi(col, b.ligne_nombres, b.poles[p]), Style::Normal);
      renvoi(static_cast<char>('E' + p),
             Renvoi(col, b.ligne_sommes, static_cast<double>(b.sommes[p])),
             Style::Normal);
      renvoi(static_cast<char>('G' + p),
             Renvoi(col, b.ligne_moyennes, moyenne.valeur, moyenne.absent),
             Style::Decimales);
    }
  }
  // Row 1 holds the titles, so two blocks take rows 2 to 3 and the chart starts at row 5. With no
  // block the last row would come before the first, and `present` is false.
  g.present = nombre_blocs > 0;
  g.premiere = 2;
  g.derniere = 1 + nombre_blocs;
  g.categories = 'A';
  g.valeurs[0] = 'G';
  g.valeurs[1] = 'H';
  g.noms[0] = kTitres[6];
  g.noms[1] = kTitres[7];
  g.ligne = g.derniere + 2;  // one empty row between
}

}  // namespace

void DisposerFeuille(const TablesComptage& tables, Feuille& feuille) {
  // The 26 fixed cells are 4, 6, 4, 4, 4, 2 and 2 over the seven rows outside the egg table and
  // the blocks. A cell added to the layout must be added to the bound too, or the list may have to
  // grow while it is filled.
  feuille.comptage.cellules.reserve(kCellulesComptageMax);
  feuille.resume.cellules.reserve(kCellulesResumeMax);
  Bloc blocs[NombreStades];
  Ecrivain comptage(feuille.comptage);
  const int32_t nombre_blocs = EcrireComptage(comptage, tables, blocs);
  Ecrivain resume(feuille.resume);
  EcrireResume(resume, blocs, nombre_blocs, feuille.graphique);
}

char* EcrireEntier(char* p, int64_t valeur) {
  uint64_t reste = static_cast<uint64_t>(valeur);
  if (valeur < 0) {
    *p++ = '-';
    // The sign is changed on the unsigned value, where wrapping is defined; negating the lowest
    // int64_t directly would overflow.
    reste = 0 - reste;
  }
  // Filled from the end, lowest digit first. Twenty characters hold any uint64_t; the sign has
  // already gone to the output.
  char chiffres[20];
  char* q = chiffres + sizeof chiffres;
  // The body runs before the test so that 0 gives "0" and not an empty text.
  do {
    *--q = static_cast<char>('0' + reste % 10);
    reste /= 10;
  } while (reste != 0);
  const size_t n = static_cast<size_t>(chiffres + sizeof chiffres - q);
  std::memcpy(p, q, n);
  return p + n;
}

namespace {

char* Copier(char* p, const char* texte) {
  const size_t n = std::strlen(texte);
  std::memcpy(p, texte, n);
  return p + n;
}

char* EcrireCellule(char* p, char col, int32_t ligne) {
  *p++ = col;
  return EcrireEntier(p, ligne);
}

}  // namespace

// A sum over column B, rows 13 to 14, becomes =SOMME(B13:B14) for Syntaxe::Csv and =SUM(B13:B14)
// otherwise. The function names and the separator change together, as one set.
char* EcrireFormule(char* p, const Formule& f, Syntaxe syntaxe) {
  struct Noms {
    const char *moyenne, *nb_si, *somme, *si;
    char separateur;
  };
  static const Noms kCsv = {"MOYENNE(", "NB.SI(", "SOMME(", "SI(", ';'};
  static const Noms kClasseur = {"AVERAGE(", "COUNTIF(", "SUM(", "IF(", ','};
  const Noms& noms = syntaxe == Syntaxe::Csv ? kCsv : kClasseur;
  *p++ = '=';
  const char* fonction = nullptr;
  switch (f.fonction) {
    case Fonction::Moyenne:
      fonction = noms.moyenne;
      break;
    case Fonction::NbNonNul:
      fonction = noms.nb_si;
      break;
    case Fonction::Somme:
      fonction = noms.somme;
      break;
    case Fonction::Quotient:
      // SI(B20=0;"Absent";B21/B20)
      p = Copier(p, noms.si);
      p = EcrireCellule(p, f.colonne, f.debut);
      p = Copier(p, "=0");
      *p++ = noms.separateur;
      p = Copier(p, TexteAbsent);
      *p++ = noms.separateur;
      p = EcrireCellule(p, f.colonne, f.fin);
      *p++ = '/';
      p = EcrireCellule(p, f.colonne, f.debut);
      *p++ = ')';
      return p;
    case Fonction::Renvoi:
      p = Copier(p, Feuille::kNomComptage);
      *p++ = '!';
      return EcrireCellule(p, f.colonne, f.debut);
  }
  // Only the three functions over a range come this far; Quotient and Renvoi have returned from
  // the switch.
  p = Copier(p, fonction);
  p = EcrireCellule(p, f.colonne, f.debut);
  *p++ = ':';
  p = EcrireCellule(p, f.colonne, f.fin);
  if (f.fonction == Fonction::NbNonNul) {
    *p++ = noms.separateur;
    p = Copier(p, TexteDifferentDeZero);
  }
  *p++ = ')';
  return p;
}

char* EcrireTexte(char* p, const Cellule& c, bool accentue) {
  // A cell without an accented form falls back to its plain text.
  const char* t = accentue && c.accentue != nullptr ? c.accentue : c.texte;
  const char* nombre = c.avec_nombre ? std::strstr(t, "%d") : nullptr;
  if (nombre == nullptr) return Copier(p, t);
  const size_t avant = static_cast<size_t>(nombre - t);
  std::memcpy(p, t, avant);
  // With 12 eggs, "Moyennes pour les %d Oeufs" becomes "Moyennes pour les 12 Oeufs"; the + 2 below
  // skips the "%d". Only the first one is replaced.
  p = EcrireEntier(p + avant, c.nombre);
  return Copier(p, nombre + 2);
}
