#include "output/workbook.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <string>
#include <vector>

#include "output/export.h"

using std::string;
using std::to_string;

namespace {

const char kFeuille[] = "Comptage";
const char kResume[] = "Résumé par stade";

// The figures of one stage's block, as its formulas compute them, and the
// rows that hold them on sheet "Comptage" (numbered from 1, as in the
// export).
struct Bloc {
  int32_t stade;
  int32_t oeufs = 0;        // eggs of the stage
  int32_t poles[2] = {};    // eggs with cells at AV, at AR
  int64_t sommes[2] = {};   // cells at AV, at AR
  int32_t ligne_stade = 0;  // row of "Stade"
  int32_t ligne_nombres = 0, ligne_sommes = 0, ligne_moyennes = 0;
};

struct Formats {
  lxw_format* gras;
  lxw_format* date;
  lxw_format* moyenne;
};

// Writes to a sheet by the export's row numbers (from 1) and column letters,
// remembering the first failure.
struct Feuille {
  lxw_worksheet* ws;
  lxw_error erreur = LXW_NO_ERROR;

  void Garder(lxw_error e) {
    if (erreur == LXW_NO_ERROR) erreur = e;
  }
  void Texte(int32_t ligne, char col, const string& texte,
             lxw_format* f = nullptr) {
    Garder(worksheet_write_string(ws, ligne - 1, col - 'A', texte.c_str(), f));
  }
  void Nombre(int32_t ligne, char col, double valeur, lxw_format* f = nullptr) {
    Garder(worksheet_write_number(ws, ligne - 1, col - 'A', valeur, f));
  }
  void Formule(int32_t ligne, char col, const string& formule, double valeur,
               lxw_format* f = nullptr) {
    Garder(worksheet_write_formula_num(ws, ligne - 1, col - 'A',
                                       formule.c_str(), f, valeur));
  }
  // A mean: the formula's value is the mean, or the text "Absent" when no
  // egg has cells at the pole.
  void Moyenne(int32_t ligne, char col, const string& formule, int64_t somme,
               int32_t nombre, lxw_format* f) {
    if (nombre == 0)
      Garder(worksheet_write_formula_str(ws, ligne - 1, col - 'A',
                                         formule.c_str(), f, "Absent"));
    else
      Formule(ligne, col, formule, static_cast<double>(somme) / nombre, f);
  }
};

string Cellule(char col, int32_t ligne) { return col + to_string(ligne); }

// Sheet "Comptage": the export's rows, row for row; returns the blocks.
std::vector<Bloc> EcrireComptage(Feuille& f, const Formats& fm,
                                 const TablesComptage& t,
                                 const DateHeure& debut) {
  const int32_t n = t.NombreOeufs;
  f.Texte(1, 'A', "Comptage", fm.gras);
  f.Texte(1, 'B', "et", fm.gras);
  f.Texte(1, 'C', "Statistiques", fm.gras);
  f.Texte(1, 'D', "QZ", fm.gras);
  // Row 2 of the export tells how to split its lines: a workbook has no
  // use for it, and says when the counting started instead.
  f.Texte(2, 'A', "Début du comptage");
  lxw_datetime quand = {debut.annee, debut.mois,   debut.jour,
                        debut.heure, debut.minute, double(debut.seconde)};
  f.Garder(worksheet_write_datetime(f.ws, 1, 1, &quand, fm.date));
  f.Texte(3, 'A', string(7, '*'));
  f.Texte(3, 'B', string(6, '*'));
  f.Texte(3, 'C', string(13, '*'));
  f.Texte(3, 'D', string(31, '*'));
  f.Texte(4, 'A', "Œuf", fm.gras);
  f.Texte(4, 'B', "Stade œuf", fm.gras);
  f.Texte(4, 'C', "Cellules AV", fm.gras);
  f.Texte(4, 'D', "Cellules AR", fm.gras);

  int64_t sommes[3] = {};  // stages, AV, AR
  for (int32_t e = 1; e <= n; ++e) {
    f.Nombre(4 + e, 'A', e);
    f.Nombre(4 + e, 'B', t.StadeOeuf[e]);
    f.Nombre(4 + e, 'C', t.CellAV[e]);
    f.Nombre(4 + e, 'D', t.CellAR[e]);
    sommes[0] += t.StadeOeuf[e];
    sommes[1] += t.CellAV[e];
    sommes[2] += t.CellAR[e];
  }
  int32_t ligne = 5 + n;
  f.Texte(ligne, 'A', "Moyennes pour les " + to_string(n) + " œufs", fm.gras);
  // With no eggs the range would be empty: the averages are left out.
  if (n > 0)
    for (int c = 0; c < 3; ++c) {
      const char col = static_cast<char>('B' + c);
      f.Formule(ligne, col, "=AVERAGE(" + Plage(col, 5, 4 + n) + ")",
                static_cast<double>(sommes[c]) / n, fm.moyenne);
    }
  f.Texte(++ligne, 'A', " ");
  f.Texte(ligne, 'B', string(15, '~'));
  f.Texte(++ligne, 'B', "Tableaux par stades", fm.gras);

  std::vector<Bloc> blocs;
  for (int32_t s = 1; s <= NombreStades; ++s) {
    Bloc b;
    b.stade = s;
    for (int32_t e = 1; e <= n; ++e)
      if (t.StadeOeuf[e] == s) ++b.oeufs;
    if (b.oeufs == 0) continue;
    f.Texte(++ligne, 'A', string(40, '~'));
    b.ligne_stade = ++ligne;
    f.Texte(ligne, 'A', "Stade", fm.gras);
    f.Nombre(ligne, 'B', s, fm.gras);
    f.Texte(++ligne, 'A', "Œuf", fm.gras);
    f.Texte(ligne, 'B', "Cellules avant", fm.gras);
    f.Texte(ligne, 'C', "Cellules arrière", fm.gras);
    const int32_t premiere = ligne + 1;
    for (int32_t e = 1; e <= n; ++e) {
      if (t.StadeOeuf[e] != s) continue;
      f.Nombre(++ligne, 'A', e);
      f.Nombre(ligne, 'B', t.CellAV[e]);
      f.Nombre(ligne, 'C', t.CellAR[e]);
      const int32_t cellules[2] = {t.CellAV[e], t.CellAR[e]};
      for (int p = 0; p < 2; ++p) {
        b.poles[p] += cellules[p] != 0;
        b.sommes[p] += cellules[p];
      }
    }
    const int32_t derniere = ligne;
    f.Texte(++ligne, 'A', "Nbre d'œufs", fm.gras);
    f.Texte(ligne, 'B', "Nbre de pôles AV", fm.gras);
    f.Texte(ligne, 'C', "Nbre de pôles AR", fm.gras);
    b.ligne_nombres = ++ligne;
    b.ligne_sommes = ligne + 1;
    b.ligne_moyennes = ligne + 2;
    f.Nombre(b.ligne_nombres, 'A', b.oeufs);
    f.Texte(b.ligne_sommes, 'A', "Sommes");
    f.Texte(b.ligne_moyennes, 'A', "Moyennes pour les pôles");
    for (int p = 0; p < 2; ++p) {
      const char col = static_cast<char>('B' + p);
      const string plage = Plage(col, premiere, derniere);
      f.Formule(b.ligne_nombres, col, "=COUNTIF(" + plage + ",\"<>0\")",
                b.poles[p]);
      f.Formule(b.ligne_sommes, col, "=SUM(" + plage + ")",
                static_cast<double>(b.sommes[p]));
      f.Moyenne(b.ligne_moyennes, col,
                "=IF(" + Cellule(col, b.ligne_nombres) + "=0,\"Absent\"," +
                    Cellule(col, b.ligne_sommes) + "/" +
                    Cellule(col, b.ligne_nombres) + ")",
                b.sommes[p], b.poles[p], fm.moyenne);
    }
    ligne = b.ligne_moyennes + 1;  // the block's empty row
    blocs.push_back(b);
  }
  f.Garder(worksheet_set_column(f.ws, 0, 0, 25, nullptr));
  f.Garder(worksheet_set_column(f.ws, 1, 1, 20, nullptr));
  f.Garder(worksheet_set_column(f.ws, 2, 3, 17, nullptr));
  return blocs;
}

// Sheet "Résumé par stade": one row per block, each figure a formula that
// points at the block's cell; a chart of the means under it.
void EcrireResume(lxw_workbook* wb, Feuille& f, const Formats& fm,
                  const std::vector<Bloc>& blocs) {
  const char* titres[] = {"Stade",
                          "Nbre d'œufs",
                          "Pôles AV avec cellules",
                          "Pôles AR avec cellules",
                          "Somme AV",
                          "Somme AR",
                          "Moyenne AV",
                          "Moyenne AR"};
  for (int c = 0; c < 8; ++c)
    f.Texte(1, static_cast<char>('A' + c), titres[c], fm.gras);
  int32_t ligne = 1;
  for (const Bloc& b : blocs) {
    ++ligne;
    auto vers = [](char col, int32_t l) {
      return string("=") + kFeuille + "!" + Cellule(col, l);
    };
    f.Formule(ligne, 'A', vers('B', b.ligne_stade), b.stade);
    f.Formule(ligne, 'B', vers('A', b.ligne_nombres), b.oeufs);
    for (int p = 0; p < 2; ++p) {
      const char col = static_cast<char>('B' + p);
      f.Formule(ligne, static_cast<char>('C' + p), vers(col, b.ligne_nombres),
                b.poles[p]);
      f.Formule(ligne, static_cast<char>('E' + p), vers(col, b.ligne_sommes),
                static_cast<double>(b.sommes[p]));
      f.Moyenne(ligne, static_cast<char>('G' + p), vers(col, b.ligne_moyennes),
                b.sommes[p], b.poles[p], fm.moyenne);
    }
  }
  f.Garder(worksheet_set_column(f.ws, 0, 0, 10, nullptr));
  f.Garder(worksheet_set_column(f.ws, 1, 1, 14, nullptr));
  f.Garder(worksheet_set_column(f.ws, 2, 3, 23, nullptr));
  f.Garder(worksheet_set_column(f.ws, 4, 7, 12, nullptr));
  if (blocs.empty()) return;  // nothing to draw

  lxw_chart* graphique = workbook_add_chart(wb, LXW_CHART_COLUMN);
  if (graphique == nullptr) {
    f.Garder(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return;
  }
  const lxw_row_t derniere = static_cast<lxw_row_t>(ligne - 1);
  const char* noms[] = {"Moyenne AV", "Moyenne AR"};
  for (int p = 0; p < 2; ++p) {
    lxw_chart_series* serie = chart_add_series(graphique, nullptr, nullptr);
    if (serie == nullptr) {
      f.Garder(LXW_ERROR_MEMORY_MALLOC_FAILED);
      return;
    }
    chart_series_set_categories(serie, kResume, 1, 0, derniere, 0);
    chart_series_set_values(serie, kResume, 1, static_cast<lxw_col_t>(6 + p),
                            derniere, static_cast<lxw_col_t>(6 + p));
    chart_series_set_name(serie, noms[p]);
  }
  chart_title_set_name(graphique, "Moyenne des cellules par pôle et par stade");
  chart_axis_set_name(graphique->x_axis, "Stade");
  chart_axis_set_name(graphique->y_axis, "Cellules par œuf (moyenne)");
  f.Garder(worksheet_insert_chart(f.ws, static_cast<lxw_row_t>(ligne + 1), 0,
                                  graphique));
}

// Makes the whole workbook in the file `chemin`.
bool Produire(const string& chemin, const TablesComptage& tables,
              const DateHeure& debut) {
  // libxlsxwriter builds its parts in scratch files: beside the workbook,
  // where the disk module could already create one, not in a system
  // folder that may refuse this user. "sous/.", "." or "D:." name that
  // folder itself; the library adds its own separator and file name.
  string dossier = DossierDe(chemin) + ".";
  lxw_workbook_options options = {};
  options.tmpdir = &dossier[0];
  lxw_workbook* wb = workbook_new_opt(chemin.c_str(), &options);
  if (wb == nullptr) return false;
  Formats fm;
  fm.gras = workbook_add_format(wb);
  fm.date = workbook_add_format(wb);
  fm.moyenne = workbook_add_format(wb);
  lxw_worksheet* comptage = workbook_add_worksheet(wb, kFeuille);
  lxw_worksheet* resume = workbook_add_worksheet(wb, kResume);
  bool fait = fm.gras && fm.date && fm.moyenne && comptage && resume;
  if (fait) {
    format_set_bold(fm.gras);
    format_set_num_format(fm.date, "dd/mm/yyyy hh:mm:ss");
    format_set_num_format(fm.moyenne, "0.00");
    Feuille f{comptage};
    const std::vector<Bloc> blocs = EcrireComptage(f, fm, tables, debut);
    Feuille r{resume};
    EcrireResume(wb, r, fm, blocs);
    fait = f.erreur == LXW_NO_ERROR && r.erreur == LXW_NO_ERROR;
  }
  // Closing writes the file, and frees the workbook in every case.
  return workbook_close(wb) == LXW_NO_ERROR && fait;
}

}  // namespace

string NomClasseur(const string& NomFichier) {
  const size_t n = NomFichier.size();
  if (n >= 4 && NomFichier[n - 4] == '.') {
    string fin = NomFichier.substr(n - 3);
    for (char& c : fin) c = static_cast<char>(c | 0x20);
    if (fin == "csv") return NomFichier.substr(0, n - 4) + ".xlsx";
  }
  return NomFichier + ".xlsx";
}

string MessageEchecClasseur(const string& nom) {
  return "Le classeur " + nom +
         " n'a pas pu etre ecrit ; le fichier .csv est complet.\n";
}

bool EcrireClasseur(Disque& disque, const string& nom,
                    const TablesComptage& tables, const DateHeure& debut) {
  return EcrireEntierPar(
      disque, nom,
      [&](const string& chemin) { return Produire(chemin, tables, debut); },
      SiPresent::Remplacer);
}
