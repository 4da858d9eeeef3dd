#include "sheet/workbook.h"

#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "sheet/sheet.h"
#include "system/names.h"

using std::string;

namespace {

struct Formats {
  lxw_format* gras;
  lxw_format* entete;
  lxw_format* decimales;
  lxw_format* date;
  lxw_format* note;

  lxw_format* De(Style style) const {
    switch (style) {
      case Style::Gras:
        return gras;
      case Style::Entete:
        return entete;
      case Style::Decimales:
        return decimales;
      case Style::Date:
        return date;
      case Style::Note:
        return note;
      case Style::Normal:
        break;
    }
    return nullptr;
  }
};

// The note under a table: five lines across its columns, in points.
const double kHauteurNote = 75;

// Writes the cells of one sheet of the layout that the workbook shows;
// returns the first failure.
lxw_error Rendre(lxw_worksheet* ws, const Onglet& onglet, const Formats& fm,
                 const DateHeure& debut, const std::string* comparees) {
  lxw_error erreur = LXW_NO_ERROR;
  char texte[kLongueurCelluleMax + 1];
  for (const Cellule& c : onglet.cellules) {
    if (c.rendu == Rendu::CsvSeul) continue;
    const lxw_row_t ligne = static_cast<lxw_row_t>(c.ligne - 1);
    const lxw_col_t col = static_cast<lxw_col_t>(c.colonne - 'A');
    lxw_format* f = fm.De(c.style);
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
            e = worksheet_set_row(ws, ligne, kHauteurNote, nullptr);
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
        e = c.formule.resultat != Resultat::Nombre
                ? worksheet_write_formula_str(ws, ligne, col, texte, f,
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
    {6, 9, 17}, {10, 10, 3}, {11, 11, 10}, {12, 13, 12}};
const double kHauteurEntete = 48;  // three lines, in points

// A column chart of means.
lxw_error Dessiner(lxw_workbook* wb, lxw_worksheet* ws, const Graphique& g) {
  if (!g.present) return LXW_NO_ERROR;
  lxw_chart* graphique = workbook_add_chart(wb, LXW_CHART_COLUMN);
  if (graphique == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const lxw_row_t premiere = static_cast<lxw_row_t>(g.premiere - 1);
  const lxw_row_t derniere = static_cast<lxw_row_t>(g.derniere - 1);
  const lxw_col_t categories = static_cast<lxw_col_t>(g.categories - 'A');
  for (int i = 0; i < g.series; ++i) {
    const Serie& s = g.serie[i];
    lxw_chart_series* serie = chart_add_series(graphique, nullptr, nullptr);
    if (serie == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const lxw_col_t col = static_cast<lxw_col_t>(s.valeurs - 'A');
    chart_series_set_categories(serie, g.feuille, premiere, categories,
                                derniere, categories);
    chart_series_set_values(serie, g.feuille, premiere, col, derniere, col);
    // A name held in a cell is never read as a formula, whatever it is.
    if (s.nom_ligne > 0)
      chart_series_set_name_range(serie, g.feuille,
                                  static_cast<lxw_row_t>(s.nom_ligne - 1),
                                  static_cast<lxw_col_t>(s.nom_colonne - 'A'));
    else
      chart_series_set_name(serie, s.nom);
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
  fm.gras = workbook_add_format(wb);
  fm.entete = workbook_add_format(wb);
  fm.decimales = workbook_add_format(wb);
  fm.date = workbook_add_format(wb);
  fm.note = workbook_add_format(wb);
  bool fait = fm.gras && fm.entete && fm.decimales && fm.date && fm.note;
  if (fait) {
    format_set_bold(fm.gras);
    format_set_bold(fm.entete);
    format_set_text_wrap(fm.entete);
    format_set_align(fm.entete, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(fm.decimales, "0.00");
    // "Absent" in place of a mean stands where the numbers beside it do.
    format_set_align(fm.decimales, LXW_ALIGN_RIGHT);
    format_set_text_wrap(fm.note);
    format_set_align(fm.note, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(fm.date, "dd/mm/yyyy hh:mm:ss");
  }
  for (const Page& page : pages) {
    if (!fait) break;
    lxw_worksheet* ws = workbook_add_worksheet(wb, page.nom);
    fait = ws != nullptr &&
           Rendre(ws, *page.onglet, fm, debut, page.comparees) == LXW_NO_ERROR;
    for (const Largeur& l : page.largeurs)
      fait = fait && worksheet_set_column(ws, l.premiere, l.derniere, l.largeur,
                                          nullptr) == LXW_NO_ERROR;
    if (fait && page.ligne_entete > 0)
      fait =
          worksheet_set_row(ws, static_cast<lxw_row_t>(page.ligne_entete - 1),
                            kHauteurEntete, nullptr) == LXW_NO_ERROR;
    for (const Graphique* g : page.graphiques)
      fait = fait && Dessiner(wb, ws, *g) == LXW_NO_ERROR;
  }
  // Closing writes the file, and frees the workbook in every case.
  return workbook_close(wb) == LXW_NO_ERROR && fait;
}

// The widths of sheet "Comparaison": the stages, each counting's columns,
// then the charts' copies.
std::vector<Largeur> LargeursComparaison(const Comparaison& c) {
  const lxw_col_t tableau = static_cast<lxw_col_t>(c.tableau - 'A');
  const lxw_col_t copie = static_cast<lxw_col_t>(c.copie - 'A');
  return {
      {0, 0, 14},
      {tableau, static_cast<lxw_col_t>(copie - 2), 12},
      {static_cast<lxw_col_t>(copie - 1), static_cast<lxw_col_t>(copie - 1), 3},
      {copie, static_cast<lxw_col_t>(c.derniere - 'A'), 12}};
}

}  // namespace

string MessageEchecClasseur(const string& nom) {
  return "Le classeur " + nom +
         " n'a pas pu etre ecrit ; le fichier .csv est complet.\n";
}

bool EcrireClasseur(Disque& disque, const string& nom,
                    const TablesComptage& tables, const Commencement& debut) {
  Feuille feuille;
  DisposerFeuille(tables, feuille, Onglets::Tous, debut.repris);
  const std::vector<Page> pages = {{Feuille::kNomComptage,
                                    &feuille.comptage,
                                    nullptr,
                                    kLargeursComptage,
                                    0,
                                    {}},
                                   {Feuille::kNomResume,
                                    &feuille.resume,
                                    nullptr,
                                    kLargeursResume,
                                    1,
                                    {&feuille.graphique}}};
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
  std::vector<Page> pages = {
      {Comparaison::kNomComparaison,
       &comparaison.comparaison,
       comparaison.noms.data(),
       LargeursComparaison(comparaison),
       2,
       {&comparaison.graphiques[0], &comparaison.graphiques[1]}}};
  for (size_t i = 0; i < comptages.size(); ++i)
    pages.push_back({comparaison.noms[i].c_str(),
                     &comparaison.feuilles[i],
                     nullptr,
                     kLargeursComptage,
                     0,
                     {}});
  return EcrireEntierPar(
      disque, nom,
      [&](const string& chemin) {
        return Produire(chemin, pages, DateHeure{});
      },
      SiPresent::Remplacer);
}
