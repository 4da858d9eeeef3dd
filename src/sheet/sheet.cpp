#include "sheet/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sheet/layout.h"

const char* const kEntetesOeufs[2][4] = {
    {"Oeuf", "Stade Oeuf", "Cellules AV", "Cellules AR"},
    {"Œuf", "Stade œuf", "Cellules AV", "Cellules AR"}};
const char* const kLigneMoyennes[2] = {"Moyennes pour les %d Oeufs",
                                       "Moyennes pour les %d œufs"};
const char kDebutDuComptage[] = "Début du comptage";
const char kReprisLe[] = "Repris le";

namespace {

const char kTildes15[] = "~~~~~~~~~~~~~~~";
const char kTildes40[] = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
static_assert(sizeof kTildes15 == 16 && sizeof kTildes40 == 41, "rules");

constexpr size_t kCellulesResumeLigne = 15;

}  // namespace

// The figures of the eggs s.liste[0..s.oeufs): per pole, the eggs with
// cells, the sums, and with `ecarts` the standard deviations.
void Compter(const TablesComptage& t, Stade& s, bool ecarts) {
  for (int p = 0; p < 2; ++p) {
    const int32_t* cellules = p == 0 ? t.CellAV : t.CellAR;
    for (int32_t j = 0; j < s.oeufs; ++j) {
      const int32_t c = cellules[s.liste[j]];
      s.poles[p] += c != 0;
      s.sommes[p] += c;
    }
    if (!ecarts || s.poles[p] < 2) continue;
    const double moyenne = static_cast<double>(s.sommes[p]) / s.poles[p];
    double carres = 0;
    for (int32_t j = 0; j < s.oeufs; ++j) {
      const int32_t c = cellules[s.liste[j]];
      if (c != 0) carres += (c - moyenne) * (c - moyenne);
    }
    s.ecarts[p] = std::sqrt(carres / (s.poles[p] - 1));
  }
}

// Every stage that has eggs, in increasing order, counted once. `ordre`
// receives the egg numbers sorted by stage, then number.
int32_t CompterStades(const TablesComptage& t, int32_t* ordre, Stade* stades,
                      bool ecarts) {
  const int32_t n = t.NombreOeufs;
  for (int32_t i = 0; i < n; ++i) ordre[i] = i + 1;
  std::stable_sort(ordre, ordre + n, [&t](int32_t a, int32_t b) {
    return t.StadeOeuf[a] < t.StadeOeuf[b];
  });
  int32_t k = 0;
  for (int32_t i = 0; i < n;) {
    Stade& s = stades[k++];
    s = Stade{};
    s.stade = t.StadeOeuf[ordre[i]];
    s.liste = ordre + i;
    for (; i < n && t.StadeOeuf[ordre[i]] == s.stade; ++i) ++s.oeufs;
    Compter(t, s, ecarts);
  }
  return k;
}

Zone Plage(Colonne col, int32_t debut, int32_t fin, uint8_t feuille) {
  return {col, true, feuille, debut, fin};
}

Zone Adresse(Colonne col, int32_t ligne, uint8_t feuille) {
  Zone z = Plage(col, ligne, ligne, feuille);
  z.plage = false;
  return z;
}

Formule Calcul(Fonction fonction, const Zone& a, double valeur) {
  Formule f{};
  f.fonction = fonction;
  f.a = a;
  f.valeur = valeur;
  return f;
}

void Chiffrer(Formule& f, const Stade& s, int p) {
  const bool ecart = f.fonction == Fonction::EcartType ||
                     f.fonction == Fonction::EcartTypeStade ||
                     f.fonction == Fonction::EcartTypeCompare ||
                     f.fonction == Fonction::EcartTypeStadeCompare;
  f.valeur = 0;
  f.resultat = Resultat::Nombre;
  if (s.oeufs == 0)
    f.resultat = Resultat::AucunOeuf;
  else if (s.poles[p] < (ecart ? 2 : 1))
    f.resultat = ecart ? Resultat::MoinsDeDeux : Resultat::Absent;
  else
    f.valeur =
        ecart ? s.ecarts[p] : static_cast<double>(s.sommes[p]) / s.poles[p];
}

namespace {

// SI(a=0;"Absent";b/a): a sum `somme` in cell b over a count `nombre` in a.
Formule Quotient(const Zone& a, const Zone& b, int64_t somme, int32_t nombre) {
  Formule f = Calcul(Fonction::Quotient, a,
                     nombre == 0 ? 0 : static_cast<double>(somme) / nombre);
  f.b = b;
  if (nombre == 0) f.resultat = Resultat::Absent;
  return f;
}

// One stage's block: its eggs, then the counts, sums and means per pole;
// its rows go into `s`.
void EcrireBloc(Ecrivain& e, const TablesComptage& t, Stade& s,
                Onglets onglets) {
  e.Ligne();
  e.Texte('A', kTildes40);
  s.ligne_stade = e.Ligne();
  e.Gras('A', "Stade");
  e.Nombre('B', s.stade, Style::Gras);
  e.Ligne();
  e.Gras('A', "Oeuf", "Œuf");
  e.Gras('B', "Cellules Avant", "Cellules avant");
  e.Gras('C', "Cellules Arriere", "Cellules arrière");
  s.premiere = e.Courante() + 1;
  for (int32_t i = 0; i < s.oeufs; ++i) {
    const int32_t n = s.liste[i];
    s.derniere = e.Ligne();
    e.Nombre('A', n);
    // The .csv holds the counts; the workbook, its egg's cells in the
    // table of eggs, so that a count corrected there reaches the block.
    for (int p = 0; p < 2; ++p) {
      const char col = static_cast<char>('B' + p);
      const int32_t cellules = (p == 0 ? t.CellAV : t.CellAR)[n];
      if (onglets == Onglets::Comptage) {
        e.Nombre(col, cellules);
        continue;
      }
      e.Ajouter(col, Genre::Nombre, Rendu::CsvSeul, Style::Normal).nombre =
          cellules;
      e.Calcul(col,
               Calcul(Fonction::Renvoi,
                      Adresse(static_cast<char>('C' + p), kLigneOeuf1 - 1 + n),
                      cellules),
               Style::Normal, Rendu::ClasseurSeul);
    }
  }
  e.Ligne();
  e.Gras('A', "Nbre d oeufs", "Nbre d'œufs");
  e.Gras('B', "Nbre de poles AV", "Nbre de pôles AV");
  e.Gras('C', "Nbre de poles AR", "Nbre de pôles AR");
  s.ligne_nombres = e.Ligne();
  e.Nombre('A', s.oeufs);
  for (int p = 0; p < 2; ++p) {
    const char col = static_cast<char>('B' + p);
    e.Calcul(col, Calcul(Fonction::NbNonNul, Plage(col, s.premiere, s.derniere),
                         s.poles[p]));
  }
  s.ligne_sommes = e.Ligne();
  e.Texte('A', "Sommes");
  for (int p = 0; p < 2; ++p) {
    const char col = static_cast<char>('B' + p);
    e.Calcul(col, Calcul(Fonction::Somme, Plage(col, s.premiere, s.derniere),
                         static_cast<double>(s.sommes[p])));
  }
  s.ligne_moyennes = e.Ligne();
  e.Texte('A', "Moyennes pour les poles", "Moyennes pour les pôles");
  for (int p = 0; p < 2; ++p) {
    const char col = static_cast<char>('B' + p);
    e.Calcul(col,
             Quotient(Adresse(col, s.ligne_nombres),
                      Adresse(col, s.ligne_sommes), s.sommes[p], s.poles[p]),
             Style::Decimales);
  }
  e.Ligne();  // the block ends with an empty row
}

}  // namespace

// Sheet "Comptage": the rows of the .csv. In a comparison, `fichier` is the
// counting's file, which row 2 gives instead of the start.
void EcrireComptage(Ecrivain& e, const TablesComptage& t, Stade* stades,
                    int32_t nombre_stades, Onglets onglets, const char* fichier,
                    bool repris) {
  const int32_t n = t.NombreOeufs;
  e.Ligne();
  e.Gras('A', "Comptage");
  e.Gras('B', "et");
  e.Gras('C', "Statistiques");
  e.Gras('D', "QZ");
  // Row 2 of the .csv tells how to split its lines into columns; the
  // workbook has no use for that, and says when the counting started (in a
  // comparison, which file it is).
  e.Ligne();
  e.Texte('A', "SELECTIONNER", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Texte('A',
          fichier  ? "Fichier du comptage"
          : repris ? kReprisLe
                   : kDebutDuComptage,
          nullptr, Style::Normal, Rendu::ClasseurSeul);
  e.Texte('B', "COL A", nullptr, Style::Normal, Rendu::CsvSeul);
  if (fichier)
    e.Texte('B', fichier, nullptr, Style::Normal, Rendu::ClasseurSeul);
  else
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
  for (int c = 0; c < 4; ++c)
    e.Gras(static_cast<char>('A' + c), kEntetesOeufs[0][c],
           std::strcmp(kEntetesOeufs[0][c], kEntetesOeufs[1][c]) != 0
               ? kEntetesOeufs[1][c]
               : nullptr);

  int64_t sommes[3] = {};  // stages, AV, AR
  for (int32_t oeuf = 1; oeuf <= n; ++oeuf) {
    e.Ligne();  // kLigneOeuf1 + oeuf - 1
    e.Nombre('A', oeuf);
    e.Nombre('B', t.StadeOeuf[oeuf]);
    e.Nombre('C', t.CellAV[oeuf]);
    e.Nombre('D', t.CellAR[oeuf]);
    sommes[0] += t.StadeOeuf[oeuf];
    sommes[1] += t.CellAV[oeuf];
    sommes[2] += t.CellAR[oeuf];
  }

  // The averages over every egg. With no eggs, no formula: its range would
  // be empty and hold the formula's own cell.
  e.Ligne();
  Cellule& intitule =
      e.Texte('A', kLigneMoyennes[0], kLigneMoyennes[1], Style::Gras);
  intitule.avec_nombre = true;
  intitule.nombre = n;
  for (int c = 0; c < 3; ++c) {
    const char col = static_cast<char>('B' + c);
    if (n == 0) {
      e.Texte(col, "", nullptr, Style::Normal, Rendu::CsvSeul);
      continue;
    }
    e.Calcul(
        col,
        Calcul(Fonction::Moyenne, Plage(col, kLigneOeuf1, kLigneOeuf1 - 1 + n),
               static_cast<double>(sommes[c]) / n),
        Style::Decimales);
  }
  e.Ligne();
  e.Texte('A', " ");
  e.Texte('B', kTildes15);
  e.Ligne();
  e.Texte('A', "", nullptr, Style::Normal, Rendu::CsvSeul);
  e.Gras('B', "Tableaux par stades");

  for (int32_t i = 0; i < nombre_stades; ++i)
    if (stades[i].stade >= 1 && stades[i].stade <= NombreStades)
      EcrireBloc(e, t, stades[i], onglets);
}

// The value axis of the charts of means.
const char kAxeMoyennes[] = "Cellules par œuf avec cellules (moyenne)";

namespace {

// Under the summary's table, across its columns.
const char kNoteResume[] =
    "Les moyennes de ce résumé portent sur les œufs qui ont des cellules au "
    "pôle ; la ligne « Moyennes pour les %d œufs » de la feuille Comptage "
    "porte sur tous les œufs. Les chiffres suivent une correction faite dans "
    "le tableau des œufs ; le graphique garde les valeurs de "
    "l'enregistrement.";

// The summary's headers, its columns A to J.
const char* const kTitres[kColonnesResume] = {
    "Stade",
    "Nbre d'œufs",
    "Œufs avec cellules AV",
    "Œufs avec cellules AR",
    "Somme AV",
    "Somme AR",
    "Moyenne AV (œufs avec cellules)",
    "Moyenne AR (œufs avec cellules)",
    "Écart type AV (œufs avec cellules)",
    "Écart type AR (œufs avec cellules)"};

// One row of the summary: a stage's figures (its number in column A), or
// those of every egg (`tous`), each a formula over the table of eggs of
// "Comptage", so that a count or a stage corrected there is followed.
void EcrireLigneResume(Ecrivain& e, int32_t ligne, const Stade& s, bool tous,
                       int32_t n) {
  const Zone stades =
      Plage('B', kLigneOeuf1, kLigneOeuf1 - 1 + n, kFeuilleComptage);
  const Zone cle = Adresse('A', ligne);
  if (tous)
    e.Texte('A', "Tous les œufs", nullptr, Style::Gras, Rendu::ClasseurSeul);
  else
    e.Ajouter('A', Genre::Nombre, Rendu::ClasseurSeul, Style::Normal).nombre =
        s.stade;
  Formule f = Calcul(tous ? Fonction::Nombre : Fonction::EffectifStade, stades,
                     s.oeufs);
  if (!tous) f.cle = cle;
  e.Calcul('B', f, Style::Normal, Rendu::ClasseurSeul);
  for (int figure = 0; figure < 4; ++figure)
    for (int p = 0; p < 2; ++p) {
      const char col = static_cast<char>('C' + 2 * figure + p);
      const Zone cellules = Plage(static_cast<char>('C' + p), kLigneOeuf1,
                                  kLigneOeuf1 - 1 + n, kFeuilleComptage);
      Style style = figure >= 2 ? Style::Decimales : Style::Normal;
      // Over the egg table: the cells at the pole of every egg, or of the
      // eggs whose stage is the row's.
      auto sur_table = [&](Fonction sur_tous, Fonction sur_stade,
                           double valeur) {
        if (tous) return Calcul(sur_tous, cellules, valeur);
        Formule g = Calcul(sur_stade, stades, valeur);
        g.b = cellules;
        g.cle = cle;
        return g;
      };
      switch (figure) {
        case 0:  // eggs with cells at the pole
          f = sur_table(Fonction::NbNonNul, Fonction::NonNulsStade, s.poles[p]);
          break;
        case 1:  // sums
          f = sur_table(Fonction::Somme, Fonction::SommeStade,
                        static_cast<double>(s.sommes[p]));
          break;
        case 2:  // means over the eggs with cells, from the row's figures
          f = Calcul(Fonction::QuotientStade,
                     Adresse(static_cast<char>('C' + p), ligne), 0);
          f.b = Adresse(static_cast<char>('E' + p), ligne);
          f.cle = Adresse('B', ligne);
          Chiffrer(f, s, p);
          break;
        default:  // standard deviations over the eggs with cells
          f = sur_table(Fonction::EcartType, Fonction::EcartTypeStade, 0);
          Chiffrer(f, s, p);
          break;
      }
      e.Calcul(col, f, style, Rendu::ClasseurSeul);
    }
}

// The plain copy of one stage's means and of their eggs with cells, for the
// chart, on row `ligne`.
void EcrireCopie(Ecrivain& e, const Stade& s) {
  e.Ajouter('L', Genre::Nombre, Rendu::ClasseurSeul, Style::Normal).nombre =
      s.stade;
  for (int p = 0; p < 2; ++p)
    if (s.poles[p] > 0)
      e.Ajouter(static_cast<char>('M' + p), Genre::Reel, Rendu::ClasseurSeul,
                Style::Decimales)
          .formule.valeur = static_cast<double>(s.sommes[p]) / s.poles[p];
  for (int p = 0; p < 2; ++p)
    e.Ajouter(static_cast<char>('O' + p), Genre::Nombre, Rendu::ClasseurSeul,
              Style::Normal)
        .nombre = s.poles[p];
}

// Sheet "Résumé par stade": one row per stage from 1 to NombreStades and
// per other stage that has eggs, then one for every egg, then a note on
// what the means are over; to the right, under its title and its headers,
// the chart's values as plain numbers (a chart keeps a copy of what it
// draws, taken from number cells alone): the stages that have eggs.
void EcrireResume(Ecrivain& e, const TablesComptage& t, const Stade* stades,
                  int32_t nombre_stades, Graphique& g) {
  e.Ligne();
  for (int c = 0; c < kColonnesResume; ++c)
    e.Texte(static_cast<char>('A' + c), kTitres[c], nullptr, Style::Entete,
            Rendu::ClasseurSeul);
  e.Texte('L', "Valeurs du graphique (figées à l'enregistrement)", nullptr,
          Style::Gras, Rendu::ClasseurSeul);
  g = Graphique{};
  g.present = nombre_stades > 0;
  if (!g.present) return;  // no eggs: the headers alone
  // The rows' stages: every one a correction may give, and those beyond.
  Stade vides[NombreStades];
  const Stade* lignes[NombreStades + NombreOeufsMax];
  int32_t nombre_lignes = 0, j = 0;
  for (int32_t stade = 1; stade <= NombreStades; ++stade) {
    if (j < nombre_stades && stades[j].stade == stade) {
      lignes[nombre_lignes++] = &stades[j++];
      continue;
    }
    vides[stade - 1] = Stade{};
    vides[stade - 1].stade = stade;
    lignes[nombre_lignes++] = &vides[stade - 1];
  }
  for (; j < nombre_stades; ++j) lignes[nombre_lignes++] = &stades[j];
  Stade tous{};
  tous.liste = stades[0].liste;  // every egg, by stage
  tous.oeufs = t.NombreOeufs;
  Compter(t, tous, true);
  const int32_t premiere = e.Courante() + 1;  // the first stage's row
  for (int32_t i = 0; i <= nombre_lignes; ++i) {
    const int32_t ligne = e.Ligne();
    const bool derniere = i == nombre_lignes;
    EcrireLigneResume(e, ligne, derniere ? tous : *lignes[i], derniere,
                      t.NombreOeufs);
    if (i == 0) {
      e.Gras('L', "Stade");
      e.Gras('M', "Moyenne AV");
      e.Gras('N', "Moyenne AR");
      e.Gras('O', "n AV");
      e.Gras('P', "n AR");
    } else if (i <= nombre_stades) {
      EcrireCopie(e, stades[i - 1]);
    }
  }
  e.Ligne();
  Cellule& note =
      e.Texte('A', kNoteResume, nullptr, Style::Note, Rendu::ClasseurSeul);
  note.avec_nombre = true;
  note.nombre = t.NombreOeufs;
  g.premiere = premiere + 1;
  g.derniere = premiere + nombre_stades;
  g.feuille = Feuille::kNomResume;
  g.categories = 'L';
  g.series = 2;
  g.serie[0] = Serie{'M', 'O', "Moyenne AV", 0, 0};
  g.serie[1] = Serie{'N', 'P', "Moyenne AR", 0, 0};
  g.titre = "Moyenne des cellules par pôle et par stade";
  g.axe_x = "Stade";
  g.axe_y = kAxeMoyennes;
  g.ligne = e.Courante() + 2;  // one empty row between
  g.largeur = g.hauteur = 1;
}

}  // namespace

double SerieDeDate(const DateHeure& d) {
  // The days since 1 March 0000 by the Gregorian calendar's cycles of 400
  // years (146097 days), as DateDeSerie reads them back; 1 January 1970
  // is day 719468 of them and a spreadsheet's day 25569.
  const int64_t annee = d.annee - (d.mois <= 2 ? 1 : 0);
  const int64_t cycle = (annee >= 0 ? annee : annee - 399) / 400;
  const int64_t dans_cycle = annee - cycle * 400;
  const int64_t mois = d.mois > 2 ? d.mois - 3 : d.mois + 9;  // 0 for March
  const int64_t dans_an = (153 * mois + 2) / 5 + d.jour - 1;
  const int64_t jour = cycle * 146097 + dans_cycle * 365 + dans_cycle / 4 -
                       dans_cycle / 100 + dans_an;
  return static_cast<double>(jour - 719468 + 25569) +
         (d.heure * 3600 + d.minute * 60 + d.seconde) / 86400.0;
}

void EcrireDonnees(Ecrivain& e, const TablesComptage& t, const char* comptage,
                   uint8_t feuille, bool entete, bool debut,
                   const DateHeure* quand) {
  // Names R and pandas take as they are: no space, no accent.
  static const char* const kTitres[6] = {"Comptage",    "Oeuf",        "Stade",
                                         "Cellules_AV", "Cellules_AR", "Debut"};
  if (entete) {
    e.Ligne();
    for (int c = 0; c < 6; ++c)
      e.Texte(static_cast<char>('A' + c), kTitres[c], nullptr, Style::Gras,
              Rendu::ClasseurSeul);
  }
  for (int32_t n = 1; n <= t.NombreOeufs; ++n) {
    const int32_t ligne = kLigneOeuf1 - 1 + n;
    e.Ligne();
    e.Texte('A', comptage, nullptr, Style::Normal, Rendu::ClasseurSeul);
    const int32_t valeurs[4] = {n, t.StadeOeuf[n], t.CellAV[n], t.CellAR[n]};
    for (int c = 0; c < 4; ++c)
      e.Calcul(static_cast<char>('B' + c),
               Calcul(Fonction::Renvoi,
                      Adresse(static_cast<char>('A' + c), ligne, feuille),
                      valeurs[c]),
               Style::Normal, Rendu::ClasseurSeul);
    if (quand != nullptr)
      e.Ajouter('F', Genre::Reel, Rendu::ClasseurSeul, Style::DateMinute)
          .formule.valeur = SerieDeDate(*quand);
    else if (debut)
      e.Ajouter('F', Genre::Date, Rendu::ClasseurSeul, Style::DateMinute);
  }
}

void DisposerFeuille(const TablesComptage& tables, Feuille& feuille,
                     Onglets onglets, bool repris, const char* nom) {
  const bool resume = onglets == Onglets::Tous;
  feuille.comptage.cellules.reserve(kCellulesComptageMax);
  int32_t ordre[NombreOeufsMax];
  Stade stades[NombreOeufsMax];
  const int32_t nombre_stades = CompterStades(tables, ordre, stades, resume);
  Ecrivain comptage(feuille.comptage);
  EcrireComptage(comptage, tables, stades, nombre_stades, onglets, nullptr,
                 repris);
  Ecrivain ecrivain_resume(feuille.resume);
  Ecrivain donnees(feuille.donnees);
  feuille.graphique = Graphique{};
  if (!resume) return;
  feuille.resume.cellules.reserve(kCellulesResumeLigne *
                                  (NombreStades + nombre_stades + 2));
  EcrireResume(ecrivain_resume, tables, stades, nombre_stades,
               feuille.graphique);
  feuille.donnees.cellules.reserve(5 * (tables.NombreOeufs + 1));
  // A counting taken up from a .csv does not know when it began.
  EcrireDonnees(donnees, tables, nom, kFeuilleComptage, true, !repris);
}

char* EcrireTexte(char* p, const Cellule& c, bool accentue) {
  const char* t = accentue && c.accentue != nullptr ? c.accentue : c.texte;
  const char* nombre = c.avec_nombre ? std::strstr(t, "%d") : nullptr;
  if (nombre == nullptr) return Copier(p, t);
  const size_t avant = static_cast<size_t>(nombre - t);
  std::memcpy(p, t, avant);
  p = EcrireDecimal(p + avant, c.nombre);
  return Copier(p, nombre + 2);
}
