#include "sheet/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sheet/comparison.h"
#include "sheet/sheet.h"
#include "system/names.h"

using std::string;

namespace {

// The formats of the cells, per style, without and with a thin rule above.
constexpr int kStyles = static_cast<int>(Style::DateMinute) + 1;
struct Formats {
  lxw_format* formats[kStyles][2];

  lxw_format* De(Style style, bool filet) const {
    return formats[static_cast<int>(style)][filet ? 1 : 0];
  }
};

// Gives `f` the look of `style`.
void Former(lxw_format* f, Style style) {
  switch (style) {
    case Style::Gras:
      format_set_bold(f);
      break;
    case Style::Entete:
    case Style::EnteteNombres:
    case Style::EnteteCentre:
      format_set_bold(f);
      format_set_text_wrap(f);
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      if (style == Style::EnteteNombres) format_set_align(f, LXW_ALIGN_RIGHT);
      if (style == Style::EnteteCentre) format_set_align(f, LXW_ALIGN_CENTER);
      break;
    case Style::Centre:
      format_set_align(f, LXW_ALIGN_CENTER);
      break;
    case Style::ValeurP:
      // The decimal point is the spreadsheet's own (a comma in French).
      format_set_num_format(f, "[<0.0001]\"< 0,0001\";0.0000");
      format_set_align(f, LXW_ALIGN_RIGHT);
      break;
    case Style::Decimales:
      format_set_num_format(f, "0.00");
      // "Absent" in place of a mean stands where the numbers beside it do.
      format_set_align(f, LXW_ALIGN_RIGHT);
      break;
    case Style::Pourcentage:
      format_set_num_format(f, "0 %");
      format_set_align(f, LXW_ALIGN_RIGHT);
      break;
    case Style::Droite:
      format_set_align(f, LXW_ALIGN_RIGHT);
      break;
    case Style::Note:
      format_set_text_wrap(f);
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      break;
    case Style::Date:
      format_set_num_format(f, "dd/mm/yyyy hh:mm:ss");
      break;
    case Style::DateMinute:
      format_set_num_format(f, "dd/mm/yyyy hh:mm");
      break;
    case Style::Normal:
      break;
  }
}

// The note under a table: five lines across its columns, in points.
const double kHauteurNote = 75;

// The height of a note's row, in points: at least `hauteur_note`, and its
// text's lines across columns `largeur` characters wide in all, each of
// 15 points (a character of French text taken as 1.1 of a column's unit,
// the width of a digit).
double HauteurDeNote(const char* texte, double largeur, double hauteur_note) {
  size_t caracteres = 0;
  for (const char* c = texte; *c != '\0'; ++c)
    caracteres += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
  const double lignes = std::ceil(caracteres / (largeur * 1.1));
  return std::max(hauteur_note, lignes * 15 + 3);
}

// Writes the cells of one sheet of the layout that the workbook shows, a
// note's row `hauteur_note` points high or as high as its text across
// columns `largeur_note` characters wide takes; returns the first failure.
lxw_error Rendre(lxw_worksheet* ws, const Onglet& onglet, const Formats& fm,
                 const DateHeure& debut, const std::string* comparees,
                 double hauteur_note, double largeur_note) {
  lxw_error erreur = LXW_NO_ERROR;
  char texte[kLongueurCelluleMax + 1];
  for (const Cellule& c : onglet.cellules) {
    if (c.rendu == Rendu::CsvSeul) continue;
    const lxw_row_t ligne = static_cast<lxw_row_t>(c.ligne - 1);
    const lxw_col_t col = static_cast<lxw_col_t>(c.colonne - 'A');
    lxw_format* f = fm.De(c.style, c.filet);
    lxw_error e = LXW_NO_ERROR;
    switch (c.genre) {
      case Genre::Texte: {
        // A name of any length is written as it is; a text of the
        // program's own with its number, through the buffer.
        const char* t = c.accentue != nullptr ? c.accentue : c.texte;
        if (c.avec_nombre) {
          *EcrireTexte(texte, c, true) = '\0';
          t = texte;
        }
        if (c.style == Style::Note) {
          // Calc and Excel fit no row to a merged cell: it is given its
          // lines.
          e = worksheet_merge_range(ws, ligne, col, ligne,
                                    col + kColonnesNote - 1, t, f);
          if (e == LXW_NO_ERROR)
            e = worksheet_set_row(ws, ligne,
                                  HauteurDeNote(t, largeur_note, hauteur_note),
                                  nullptr);
        } else {
          e = worksheet_write_string(ws, ligne, col, t, f);
        }
        break;
      }
      case Genre::Nombre:
        e = worksheet_write_number(ws, ligne, col, c.nombre, f);
        break;
      case Genre::Reel:
        e = worksheet_write_number(ws, ligne, col, c.formule.valeur, f);
        break;
      case Genre::Calcul:
        // Every formula carries its value: LibreOffice does not recompute
        // an .xlsx on opening, and viewers never do.
        *EcrireFormule(texte, c.formule, Syntaxe::Classeur, comparees) = '\0';
        // An array formula stores a number alone: its callers show its
        // texts through a plain formula over it.
        if (EstMatricielle(c.formule.fonction))
          e = worksheet_write_array_formula_num(ws, ligne, col, ligne, col,
                                                texte, f, c.formule.valeur);
        else
          e = c.formule.resultat != Resultat::Nombre
                  ? worksheet_write_formula_str(
                        ws, ligne, col, texte, f,
                        TexteResultat(c.formule.resultat))
                  : worksheet_write_formula_num(ws, ligne, col, texte, f,
                                                c.formule.valeur);
        break;
      case Genre::Date: {
        lxw_datetime quand = {debut.annee, debut.mois,   debut.jour,
                              debut.heure, debut.minute, double(debut.seconde)};
        e = worksheet_write_datetime(ws, ligne, col, &quand, f);
        break;
      }
    }
    if (erreur == LXW_NO_ERROR) erreur = e;
  }
  return erreur;
}

// Column widths: {first column, last column, width}, from 0 for A.
struct Largeur {
  lxw_col_t premiere, derniere;
  double largeur;
};
// Wide enough for the start date and every text, bold, in Excel's, Calc's
// and Gnumeric's default fonts; the summary's headers on three lines at
// most.
const std::vector<Largeur> kLargeursComptage = {
    {0, 0, 28}, {1, 1, 22}, {2, 3, 18}};
const std::vector<Largeur> kLargeursResume = {
    {0, 0, 16}, {1, 1, 11},  {2, 3, 15},   {4, 5, 10},
    {6, 9, 17}, {10, 10, 3}, {11, 11, 10}, {12, 15, 12}};
const std::vector<Largeur> kLargeursDonnees = {
    {0, 0, 24}, {1, 4, 12}, {5, 5, 17}};

// The labels of a chart's bars, which the workbook holds until it is
// written: their texts, and per series their array.
struct Etiquettes {
  std::deque<std::string> textes;
  std::deque<std::vector<lxw_chart_data_label>> labels;
  std::deque<std::vector<lxw_chart_data_label*>> tableaux;
};

// Shows the texts `labels` (one a point, each hidden or holding its
// text) at `position` by each point of `serie`; their list is kept in
// `etiquettes` until the workbook is written.
lxw_error Etiqueter(lxw_chart_series* serie,
                    std::vector<lxw_chart_data_label>& labels, uint8_t position,
                    Etiquettes& etiquettes) {
  std::vector<lxw_chart_data_label*>& tableau =
      etiquettes.tableaux.emplace_back();
  for (lxw_chart_data_label& l : labels) tableau.push_back(&l);
  tableau.push_back(nullptr);
  chart_series_set_labels(serie);
  chart_series_set_labels_position(serie, position);
  return chart_series_set_labels_custom(serie, tableau.data());
}

// Names the series `serie` of chart `g` as `s` says: by the cell that holds
// its name, never read as a formula whatever it is, or by its text.
void Nommer(lxw_chart_series* serie, const Graphique& g, const Serie& s) {
  if (s.nom_ligne > 0)
    chart_series_set_name_range(serie, g.feuille,
                                static_cast<lxw_row_t>(s.nom_ligne - 1),
                                static_cast<lxw_col_t>(s.nom_colonne - 'A'));
  else
    chart_series_set_name(serie, s.nom);
}

// A chart of points on sheet `onglet`: each series its x and y over its
// own rows, marked by a dot, a diamond or a cross, its texts above its
// points.
lxw_error Pointer(lxw_workbook* wb, lxw_worksheet* ws, const Graphique& g,
                  const Onglet& onglet, Etiquettes& etiquettes) {
  lxw_chart* graphique = workbook_add_chart(wb, LXW_CHART_SCATTER);
  if (graphique == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  // The texts of the cells, by row and column.
  std::map<std::pair<int32_t, Colonne>, const Cellule*> cellules;
  for (const Cellule& c : onglet.cellules)
    if (c.genre == Genre::Texte) cellules[{c.ligne, c.colonne}] = &c;
  std::vector<int16_t> hors_legende;
  for (int i = 0; i < g.series; ++i) {
    const Serie& s = g.serie[i];
    lxw_chart_series* serie = chart_add_series(graphique, nullptr, nullptr);
    if (serie == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const lxw_row_t premiere = static_cast<lxw_row_t>(s.premiere - 1);
    const lxw_row_t derniere = static_cast<lxw_row_t>(s.derniere - 1);
    const lxw_col_t x = static_cast<lxw_col_t>(s.x - 'A');
    const lxw_col_t y = static_cast<lxw_col_t>(s.valeurs - 'A');
    chart_series_set_categories(serie, g.feuille, premiere, x, derniere, x);
    chart_series_set_values(serie, g.feuille, premiere, y, derniere, y);
    Nommer(serie, g, s);
    chart_series_set_marker_type(
        serie, s.marque == Marque::Rond      ? LXW_CHART_MARKER_CIRCLE
               : s.marque == Marque::Losange ? LXW_CHART_MARKER_DIAMOND
                                             : LXW_CHART_MARKER_X);
    chart_series_set_marker_size(serie, s.marque == Marque::Rond ? 4 : 8);
    if (s.couleur >= 0) {
      // Told apart at a glance, and in grey print: ten colours of unlike
      // hue and lightness, then again.
      static const lxw_color_t kPalette[] = {
          0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD,
          0x8C564B, 0xE377C2, 0x7F7F7F, 0xBCBD22, 0x17BECF};
      lxw_chart_fill remplissage = {};
      remplissage.color = kPalette[s.couleur % 10];
      lxw_chart_line bord = {};
      bord.color = remplissage.color;
      chart_series_set_marker_fill(serie, &remplissage);
      chart_series_set_marker_line(serie, &bord);
    }
    if (!s.legende) hors_legende.push_back(static_cast<int16_t>(i));
    if (s.textes == 0) continue;
    // Each point's text above it, as a text: LibreOffice shows no label
    // that points at a cell.
    std::vector<lxw_chart_data_label>& labels = etiquettes.labels.emplace_back(
        static_cast<size_t>(s.derniere - s.premiere + 1),
        lxw_chart_data_label{});
    for (int32_t ligne = s.premiere; ligne <= s.derniere; ++ligne) {
      lxw_chart_data_label& l = labels[static_cast<size_t>(ligne - s.premiere)];
      const auto t = cellules.find({ligne, s.textes});
      if (t == cellules.end()) {
        l.hide = 1;
        continue;
      }
      etiquettes.textes.push_back(t->second->texte);
      l.value = &etiquettes.textes.back()[0];
    }
    if (Etiqueter(serie, labels, LXW_CHART_LABEL_POSITION_ABOVE, etiquettes) !=
        LXW_NO_ERROR)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
  }
  chart_title_set_name(graphique, g.titre);
  chart_axis_set_name(graphique->x_axis, g.axe_x);
  chart_axis_set_name(graphique->y_axis, g.axe_y);
  chart_axis_set_min(graphique->x_axis, g.x_min);
  chart_axis_set_max(graphique->x_axis, g.x_max);
  chart_axis_set_major_unit(graphique->x_axis, 1);
  chart_axis_set_min(graphique->y_axis, 0);
  if (g.pourcentages) {
    chart_axis_set_max(graphique->y_axis, 1);
    chart_axis_set_num_format(graphique->y_axis, "0 %");
  }
  chart_legend_set_position(graphique, LXW_CHART_LEGEND_BOTTOM);
  if (!hors_legende.empty()) {
    hors_legende.push_back(-1);
    chart_legend_delete_series(graphique, hors_legende.data());
  }
  lxw_chart_options options = {};
  options.x_scale = g.largeur;
  options.y_scale = g.hauteur;
  return worksheet_insert_chart_opt(ws, static_cast<lxw_row_t>(g.ligne - 1), 0,
                                    graphique, &options);
}

// A column chart of means on sheet `onglet`, each bar labelled "n = K".
lxw_error Dessiner(lxw_workbook* wb, lxw_worksheet* ws, const Graphique& g,
                   const Onglet& onglet, Etiquettes& etiquettes) {
  if (!g.present) return LXW_NO_ERROR;
  if (g.points) return Pointer(wb, ws, g, onglet, etiquettes);
  lxw_chart* graphique = workbook_add_chart(wb, LXW_CHART_COLUMN);
  if (graphique == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const lxw_row_t premiere = static_cast<lxw_row_t>(g.premiere - 1);
  const lxw_row_t derniere = static_cast<lxw_row_t>(g.derniere - 1);
  const lxw_col_t categories = static_cast<lxw_col_t>(g.categories - 'A');
  // The cells of the rows drawn, by row and column.
  std::map<std::pair<int32_t, Colonne>, const Cellule*> cellules;
  for (const Cellule& c : onglet.cellules)
    if (c.ligne >= g.premiere && c.ligne <= g.derniere)
      cellules[{c.ligne, c.colonne}] = &c;
  for (int i = 0; i < g.series; ++i) {
    const Serie& s = g.serie[i];
    lxw_chart_series* serie = chart_add_series(graphique, nullptr, nullptr);
    if (serie == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const lxw_col_t col = static_cast<lxw_col_t>(s.valeurs - 'A');
    chart_series_set_categories(serie, g.feuille, premiere, categories,
                                derniere, categories);
    chart_series_set_values(serie, g.feuille, premiere, col, derniere, col);
    Nommer(serie, g, s);
    // Each bar's eggs with cells above it, as texts: LibreOffice shows no
    // label that points at a cell. A stage without a bar has none.
    std::vector<lxw_chart_data_label>& labels = etiquettes.labels.emplace_back(
        static_cast<size_t>(g.derniere - g.premiere + 1),
        lxw_chart_data_label{});
    for (int32_t ligne = g.premiere; ligne <= g.derniere; ++ligne) {
      lxw_chart_data_label& l = labels[static_cast<size_t>(ligne - g.premiere)];
      const auto n = cellules.find({ligne, s.effectifs});
      if (cellules.count({ligne, s.valeurs}) == 0 || n == cellules.end()) {
        l.hide = 1;
        continue;
      }
      etiquettes.textes.push_back("n = " + std::to_string(n->second->nombre));
      l.value = &etiquettes.textes.back()[0];
    }
    if (Etiqueter(serie, labels, LXW_CHART_LABEL_POSITION_OUTSIDE_END,
                  etiquettes) != LXW_NO_ERROR)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
  }
  chart_title_set_name(graphique, g.titre);
  chart_axis_set_name(graphique->x_axis, g.axe_x);
  chart_axis_set_name(graphique->y_axis, g.axe_y);
  if (g.legende_en_bas)
    chart_legend_set_position(graphique, LXW_CHART_LEGEND_BOTTOM);
  lxw_chart_options options = {};
  options.x_scale = g.largeur;
  options.y_scale = g.hauteur;
  return worksheet_insert_chart_opt(ws, static_cast<lxw_row_t>(g.ligne - 1), 0,
                                    graphique, &options);
}

// One sheet of a workbook: its cells, its columns' widths, the height of
// its headers' row (from 1) and its charts.
struct Page {
  const char* nom;
  const Onglet* onglet;
  const std::string* comparees;  // the sheets its formulas name
  std::vector<Largeur> largeurs;
  int32_t ligne_entete;  // 0: none
  std::vector<const Graphique*> graphiques;
  double hauteur_entete = 48;  // three lines, in points
  double hauteur_note = kHauteurNote;
  // Frozen: the rows and columns before these, from 0; hidden columns.
  lxw_row_t lignes_figees = 0;
  lxw_col_t colonnes_figees = 0, cachee = 0, cachee_fin = 0;
  bool cacher = false;
  // Printed: on pages so many wide (0: as many as it takes) and tall, the
  // columns from A to `imprimee` (0: every one), a page from each chart.
  uint16_t pages_large = 1, pages_haut = 0;
  lxw_col_t imprimee = 0;
};

// Makes the workbook of `pages` in the file `chemin`; `debut` is the start
// of a counting that a page dates.
bool Produire(const string& chemin, const std::vector<Page>& pages,
              const DateHeure& debut) {
  // libxlsxwriter builds its parts in scratch files: in the folder the
  // disk module made for the workbook, not in a system folder that may
  // refuse this user. "sous/." or "D:." name that folder itself; the
  // library adds its own separator and file name. (On Windows it opens
  // them by ANSI name: in a folder that code page cannot spell, it falls
  // back on %TMP%.)
  string dossier = DossierDe(chemin) + ".";
  lxw_workbook_options options = {};
  options.tmpdir = &dossier[0];
  lxw_workbook* wb = workbook_new_opt(chemin.c_str(), &options);
  if (wb == nullptr) return false;
  Formats fm;
  bool fait = true;
  for (int style = 0; style < kStyles; ++style)
    for (int filet = 0; filet < 2; ++filet) {
      lxw_format* f = workbook_add_format(wb);
      fm.formats[style][filet] = f;
      fait = fait && f != nullptr;
      if (f == nullptr) continue;
      Former(f, static_cast<Style>(style));
      if (filet == 1) format_set_top(f, LXW_BORDER_THIN);
    }
  // A style without a look writes no format.
  fm.formats[static_cast<int>(Style::Normal)][0] = nullptr;
  Etiquettes etiquettes;
  for (const Page& page : pages) {
    if (!fait) break;
    lxw_worksheet* ws = workbook_add_worksheet(wb, page.nom);
    // A note spans the first kColonnesNote columns.
    double largeur_note = 0;
    for (lxw_col_t c = 0; c < kColonnesNote; ++c) {
      double l = 8.43;  // a spreadsheet's default
      for (const Largeur& w : page.largeurs)
        if (c >= w.premiere && c <= w.derniere) l = w.largeur;
      largeur_note += l;
    }
    fait = ws != nullptr &&
           Rendre(ws, *page.onglet, fm, debut, page.comparees,
                  page.hauteur_note, largeur_note) == LXW_NO_ERROR;
    for (const Largeur& l : page.largeurs)
      fait = fait && worksheet_set_column(ws, l.premiere, l.derniere, l.largeur,
                                          nullptr) == LXW_NO_ERROR;
    if (fait && page.cacher) {
      lxw_row_col_options cachee = {};
      cachee.hidden = 1;
      fait = worksheet_set_column_opt(ws, page.cachee, page.cachee_fin, 12,
                                      nullptr, &cachee) == LXW_NO_ERROR;
    }
    if (fait && page.ligne_entete > 0)
      fait =
          worksheet_set_row(ws, static_cast<lxw_row_t>(page.ligne_entete - 1),
                            page.hauteur_entete, nullptr) == LXW_NO_ERROR;
    if (fait && (page.lignes_figees > 0 || page.colonnes_figees > 0))
      worksheet_freeze_panes(ws, page.lignes_figees, page.colonnes_figees);
    for (const Graphique* g : page.graphiques)
      fait = fait &&
             Dessiner(wb, ws, *g, *page.onglet, etiquettes) == LXW_NO_ERROR;
    // The page setup: A4 landscape, as wide as the page; the charts from
    // the top of a page of their own, so that none is cut in two.
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    worksheet_fit_to_pages(ws, page.pages_large, page.pages_haut);
    std::vector<lxw_row_t> sauts;
    lxw_row_t fin = static_cast<lxw_row_t>(page.onglet->lignes);
    for (const Graphique* g : page.graphiques)
      if (g->present) {
        if (sauts.empty())
          sauts.push_back(static_cast<lxw_row_t>(g->ligne - 1));
        fin = std::max(fin, static_cast<lxw_row_t>(g->ligne + 20));
      }
    if (fait && !sauts.empty()) {
      sauts.push_back(0);  // the end of the list
      fait = worksheet_set_h_pagebreaks(ws, sauts.data()) == LXW_NO_ERROR;
    }
    if (fait && page.imprimee > 0 && fin > 0)
      fait = worksheet_print_area(ws, 0, 0, fin - 1, page.imprimee) ==
             LXW_NO_ERROR;
  }
  // Closing writes the file, and frees the workbook in every case.
  return workbook_close(wb) == LXW_NO_ERROR && fait;
}

// The widths of sheet "Comparaison": the stage, the counting, its eggs and
// figures (the p values wide enough for their texts), the helpers, then the
// charts' copies.
std::vector<Largeur> LargeursComparaison(const Comparaison& c) {
  const auto col = [](Colonne colonne) {
    return static_cast<lxw_col_t>(colonne - 'A');
  };
  std::vector<Largeur> largeurs = {{0, 0, 22}, {1, 1, 20}, {2, 2, 10}};
  for (int p = 0; p < 2; ++p) {
    const lxw_col_t debut = col(Decaler(kColonneAV, kFiguresPole * p));
    // Its p values wide enough for the texts that say why there is none;
    // the first pole's four columns hold the effects' « non estimable ».
    largeurs.push_back(
        {debut, static_cast<lxw_col_t>(debut + 3), p == 0 ? 13.0 : 11.0});
    largeurs.push_back({static_cast<lxw_col_t>(debut + 4),
                        static_cast<lxw_col_t>(debut + 4), 26});
    largeurs.push_back({static_cast<lxw_col_t>(debut + 5),
                        static_cast<lxw_col_t>(debut + 10), 11});
    largeurs.push_back({static_cast<lxw_col_t>(debut + 11),
                        static_cast<lxw_col_t>(debut + 11), 26});
  }
  largeurs.push_back({static_cast<lxw_col_t>(col(c.copie) - 1),
                      static_cast<lxw_col_t>(col(c.copie) - 1), 3});
  largeurs.push_back({col(c.copie), col(c.derniere), 12});
  return largeurs;
}

}  // namespace

string MessageEchecClasseur(const string& nom) {
  return "Le classeur " + NomAffiche(nom) +
         " n'a pas pu etre ecrit ; le fichier .csv est complet.\n";
}

bool EcrireClasseur(Disque& disque, const string& nom,
                    const TablesComptage& tables, const Commencement& debut) {
  // Sheet "Données" names the counting by its .csv, without its folder and
  // its ".csv", as text whatever bytes names are read in: as a comparison
  // names it.
  const string csv = NomCsv(nom);
  string base = csv.substr(DossierDe(csv).size());
  if (base.size() > 4 && Cle(base.substr(base.size() - 4)) == ".csv")
    base.resize(base.size() - 4);
  const string fichier = TexteDeNom(disque.NomEnTexte(base));
  Feuille feuille;
  DisposerFeuille(tables, feuille, Onglets::Tous, debut.repris,
                  fichier.c_str());
  std::vector<Page> pages(3);
  pages[0] = {Feuille::kNomComptage,
              &feuille.comptage,
              nullptr,
              kLargeursComptage,
              0,
              {}};
  pages[1] = {Feuille::kNomResume, &feuille.resume, nullptr, kLargeursResume, 1,
              {&feuille.graphique}};
  pages[2] = {
      Feuille::kNomDonnees, &feuille.donnees, nullptr, kLargeursDonnees, 0, {}};
  return EcrireEntierPar(
      disque, nom,
      [&](const string& chemin) {
        return Produire(chemin, pages, debut.quand);
      },
      SiPresent::Remplacer);
}

bool EcrireComparaison(Disque& disque, const string& nom,
                       const std::vector<ComptageCompare>& comptages) {
  Comparaison comparaison;
  DisposerComparaison(comptages, comparaison);
  Page tableau = {Comparaison::kNomComparaison,
                  &comparaison.comparaison,
                  comparaison.noms.data(),
                  LargeursComparaison(comparaison),
                  comparaison.premiere - 1,
                  {&comparaison.graphiques[0], &comparaison.graphiques[1],
                   &comparaison.graphiques[2], &comparaison.graphiques[3]}};
  // The per-stage table's headers on four lines; the countings stay in
  // sight, the tests' helpers out of it.
  tableau.hauteur_entete = 64;
  tableau.hauteur_note = 48;  // a paragraph a note, on three lines
  tableau.colonnes_figees = 2;
  tableau.cacher = true;
  tableau.cachee = static_cast<lxw_col_t>(comparaison.cachee - 'A');
  tableau.cachee_fin = static_cast<lxw_col_t>(comparaison.cachee_fin - 'A');
  // Printed: the table's columns, not its helpers nor the charts' copy.
  tableau.imprimee = static_cast<lxw_col_t>(comparaison.cachee - 'A' - 1);
  std::vector<Page> pages = {tableau};
  for (size_t i = 0; i < comptages.size(); ++i) {
    pages.push_back({comparaison.noms[i].c_str(),
                     &comparaison.feuilles[i],
                     nullptr,
                     kLargeursComptage,
                     0,
                     {}});
    pages.back().pages_haut = 1;  // each counting's sheet on a page
  }
  pages.push_back({Feuille::kNomDonnees,
                   &comparaison.donnees,
                   comparaison.noms.data(),
                   kLargeursDonnees,
                   0,
                   {}});
  // Sixty eggs a page.
  pages.back().pages_haut =
      static_cast<uint16_t>((comparaison.donnees.lignes + 59) / 60);
  return EcrireEntierPar(
      disque, nom,
      [&](const string& chemin) {
        return Produire(chemin, pages, DateHeure{});
      },
      SiPresent::Remplacer);
}
