#include "sheet/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sheet/exact_tests.h"
#include "sheet/layout.h"
#include "sheet/stage_model.h"
#include "system/names.h"

namespace {

// Most characters of a sheet's name, as spreadsheets count them (UTF-16
// units: a character beyond U+FFFF counts two).
constexpr int kLongueurFeuilleMax = 31;

// A file's name without its folder and a final ".csv" or ".xlsx", in any
// case of its letters.
std::string Base(const std::string& fichier) {
  std::string base = fichier.substr(DossierDe(fichier).size());
  for (const char* fin : {".csv", ".xlsx"})
    if (FinitPar(base, fin))
      return base.substr(0, base.size() - std::strlen(fin));
  return base;
}

// The last folder of the absolute path `chemin`: "" at the root.
std::string DernierDossier(const std::string& chemin) {
  std::string dossier = DossierDe(chemin);
  if (!dossier.empty()) dossier.pop_back();  // its separator
  return dossier.substr(DossierDe(dossier).size());
}

// `texte` as a sheet's name may hold it: a byte of another code page, a
// control, what a sheet's name may not hold, and an apostrophe (a name
// quoted in a formula as 'l''oeuf' is refused by some spreadsheets:
// Gnumeric) made "_".
std::string Nettoyer(const std::string& texte) {
  std::string nom;
  for (size_t i = 0; i < texte.size();) {
    const Caractere c = LireCaractere(texte, i);
    const bool interdit =
        !c.valide || c.point < 0x20 || c.point == 0x7F ||
        (c.point < 0x80 &&
         std::strchr("[]:*?/\\'", static_cast<int>(c.point)) != nullptr);
    if (interdit)
      nom.push_back('_');
    else
      nom.append(texte, i, c.octets);
    i += c.octets;
  }
  return nom;
}

// Whether the strings `a` and `b` differ in more than the case of their
// letters.
bool Autre(const std::string& a, const std::string& b) {
  return Cle(a) != Cle(b);
}

}  // namespace

std::string TexteDeNom(const std::string& nom) {
  std::string texte;
  for (size_t i = 0; i < nom.size();) {
    const Caractere c = LireCaractere(nom, i);
    if (!c.valide || c.point < 0x20 || c.point == 0x7F)
      texte += "\xEF\xBF\xBD";  // U+FFFD
    else
      texte.append(nom, i, c.octets);
    i += c.octets;
  }
  return texte;
}

std::vector<std::string> NomsDeFeuilles(
    const std::vector<std::string>& fichiers,
    const std::vector<std::string>& chemins) {
  // "History" is Excel's own; the comparison's sheets come first and last.
  std::vector<std::string> pris = {Cle(Comparaison::kNomComparaison),
                                   Cle(Feuille::kNomDonnees), "history"};
  std::vector<std::string> noms;
  for (size_t i = 0; i < fichiers.size(); ++i) {
    const std::string base = Nettoyer(Base(fichiers[i]));
    // Another file of that name in another folder: each says its folder.
    std::string dossier;
    for (size_t j = 0; j < fichiers.size() && chemins.size() == fichiers.size();
         ++j)
      if (j != i && !Autre(Base(fichiers[j]), Base(fichiers[i])) &&
          Autre(DossierDe(chemins[j]), DossierDe(chemins[i])))
        dossier = Nettoyer(DernierDossier(chemins[i]));
    std::string nom = Couper(base, kLongueurFeuilleMax);
    if (!dossier.empty()) {
      const int reste = kLongueurFeuilleMax - 1 - Unites(nom);
      if (reste > 0) nom = Couper(dossier, reste) + " " + nom;
    }
    if (nom.empty()) nom = "_";
    const std::string avant = nom;
    for (int k = 2; std::find(pris.begin(), pris.end(), Cle(nom)) != pris.end();
         ++k) {
      const std::string suffixe = " (" + std::to_string(k) + ")";
      nom = Couper(avant,
                   kLongueurFeuilleMax - static_cast<int>(suffixe.size())) +
            suffixe;
    }
    pris.push_back(Cle(nom));
    noms.push_back(nom);
  }
  return noms;
}

namespace {

// The headers of a row's columns, from A: the stage, the counting, its
// eggs, then each pole's twelve.
const char* const kTitresCommuns[3] = {"Stade", "Comptage", "Œufs"};
const char* const kTitresPoles[2][kFiguresPole] = {
    {"Œufs avec cellules AV", "% avec cellules AV", "% AV : IC 95 % bas",
     "% AV : IC 95 % haut", "% AV : p (par stade, non ajusté)",
     "Moyenne AV (œufs avec cellules)", "Écart type AV (œufs avec cellules)",
     "Moyenne AV (tous les œufs)", "Moyenne AV : différence",
     "Différence AV : IC 95 % bas", "Différence AV : IC 95 % haut",
     "Moyenne AV : p (par stade, non ajusté)"},
    {"Œufs avec cellules AR", "% avec cellules AR", "% AR : IC 95 % bas",
     "% AR : IC 95 % haut", "% AR : p (par stade, non ajusté)",
     "Moyenne AR (œufs avec cellules)", "Écart type AR (œufs avec cellules)",
     "Moyenne AR (tous les œufs)", "Moyenne AR : différence",
     "Différence AR : IC 95 % bas", "Différence AR : IC 95 % haut",
     "Moyenne AR : p (par stade, non ajusté)"}};

// Where a pole's figures lie from its first column.
constexpr int kPart = 1, kBasPart = 2, kFisher = 4, kMoyenne = 5, kEcart = 6,
              kMoyenneTous = 7, kDifference = 8, kWelch = 11;
static_assert(kMoyenne == kDecalageMoyenne && kEcart == kDecalageEcart,
              "Welch's formulas find the means where the rows hold them");

// The note under the table, a paragraph a row.
const char* const kNotes[4] = {
    "Œufs avec cellules, moyennes et écarts types « œufs avec cellules » : "
    "les œufs du stade dont le pôle a au moins une cellule ; « tous les "
    "œufs » compte aussi ceux qui n'en ont pas.",
    "Par stade, chaque comptage est comparé à la référence : la part des "
    "œufs avec cellules par le test exact de Fisher bilatéral (l'intervalle "
    "de chaque part est l'intervalle exact de Clopper-Pearson) ; la moyenne "
    "des œufs avec cellules par le test t de Welch bilatéral, avec la "
    "différence des moyennes (comptage moins référence) et son intervalle. "
    "Ces p ne sont pas ajustés : ils décrivent les stades, ils ne "
    "concluent pas.",
    "Les lignes « Tous stades confondus » mêlent des stades différents : "
    "elles ne se comparent pas d'un comptage à l'autre.",
    "Les chiffres suivent une correction faite dans le tableau des œufs ; "
    "un stade qu'aucun comptage n'avait n'a pas de ligne ; les graphiques "
    "gardent les valeurs de l'enregistrement, leurs stades décalés d'un "
    "comptage à l'autre pour que les points se voient côte à côte."};
// The row under the note that counts the per-stage tests, a formula.
const char kNombreDeTests[] = "p par stade calculés (non ajustés) :";

const char kStadesMeles[] = "non testé (stades mêlés)";
const char kTousStades[] = "Tous stades confondus";

// A p value's helper where there is no test: fewer than three eggs with
// cells on a side, or (kSansEcart) every count of both sides the same.
constexpr int32_t kSansTest = -1;
constexpr int32_t kSansEcart = -2;

// One counting as the comparison sees it: its stages' figures, and over
// every egg.
struct Compte {
  const TablesComptage* tables;
  uint8_t feuille;
  int32_t ordre[NombreOeufsMax];
  Stade stades[NombreOeufsMax];
  int32_t nombre_stades;
  Stade tous;
};

// The figures of stage `stade` in `c`, or nullptr when it has no egg.
const Stade* DuStade(const Compte& c, int32_t stade) {
  for (int32_t i = 0; i < c.nombre_stades; ++i)
    if (c.stades[i].stade == stade) return &c.stades[i];
  return nullptr;
}

// The count, sum and squares of the cells at pole `p` of the eggs of `s`
// that have some.
Echantillon AvecCellules(const Compte& c, const Stade* s, int p) {
  Echantillon x{0, 0, 0};
  if (s == nullptr) return x;
  const int32_t* cellules = p == 0 ? c.tables->CellAV : c.tables->CellAR;
  for (int32_t j = 0; j < s->oeufs; ++j) {
    const double v = cellules[s->liste[j]];
    if (v == 0) continue;
    x.n += 1;
    x.somme += v;
    x.carres += v * v;
  }
  return x;
}

// Welch's test of `x` against the reference's `ref`, as the sheet's
// formulas give it: kSansTest when either has fewer than three values
// (`difference` 0), kSansEcart when neither varies.
Welch Comparer(const Echantillon& x, const Echantillon& ref) {
  Welch w{};
  if (x.n < 3 || ref.n < 3) {
    w.p = kSansTest;
    return w;
  }
  // A side without spread: its squares are n times its mean's.
  const auto constant = [](const Echantillon& e) {
    return e.carres * e.n == e.somme * e.somme;
  };
  if (constant(x) && constant(ref)) {
    w.p = kSansEcart;
    return w;
  }
  try {
    return TestDeWelch(x, ref);
  } catch (const std::exception&) {
    w.p = kSansTest;  // no distribution: the spreadsheet says so too
    return w;
  }
}

// Writes the figures of one row of "Comparaison" for counting `c` from
// column C: the eggs of the stage in cell `cle` (`tous`: of every egg),
// whose figures are `f`, and per pole its twelve; on its row of the stage
// the reference's are on row `ligne_ref`. `aides` are the columns of
// Welch's p values, per pole, then Fisher's; `tirages` the helper column of
// Fisher's tables.
void EcrireRangee(Ecrivain& e, const Compte& c, const Compte& ref,
                  const Stade& f, bool tous, const Zone& cle, int32_t ligne_ref,
                  const Colonne aides[4], const Zone& tirages) {
  const int32_t n = c.tables->NombreOeufs;
  const int32_t n_ref = ref.tables->NombreOeufs;
  const int32_t ligne = e.Courante();
  const bool reference = &c == &ref;
  // Tests for a stage's row of another counting than the reference, both
  // with eggs somewhere.
  const bool teste = !tous && !reference && n > 0 && n_ref > 0;
  const Stade* du_ref = DuStade(ref, f.stade);
  const Zone stades = Plage('B', kLigneOeuf1, kLigneOeuf1 - 1 + n, c.feuille);
  Formule helpers[4];  // Welch's p value per pole, then Fisher's
  const auto texte = [&](Colonne ou, const char* t) {
    e.Texte(ou, t, nullptr, Style::Droite);
  };
  // A counting without eggs has no range to compute over: its figures are
  // written as they are.
  const char* aucun = TexteResultat(Resultat::AucunOeuf);
  if (n == 0) {
    e.Nombre('C', 0);
  } else {
    Formule g = Calcul(tous ? Fonction::Nombre : Fonction::EffectifStade,
                       stades, f.oeufs);
    if (!tous) g.cle = cle;
    e.Calcul('C', g);
  }
  for (int p = 0; p < 2; ++p) {
    const Colonne col = Decaler(kColonneAV, kFiguresPole * p);
    const Zone cellules = Plage(static_cast<char>('C' + p), kLigneOeuf1,
                                kLigneOeuf1 - 1 + n, c.feuille);
    // Over the row's eggs: a stage's (its stages, their cells, the stage's
    // cell), or every egg's (their cells).
    const auto sur = [&](Fonction sur_tous, Fonction sur_stade, double valeur) {
      if (tous) return Calcul(sur_tous, cellules, valeur);
      Formule g = Calcul(sur_stade, stades, valeur);
      g.b = cellules;
      g.cle = cle;
      return g;
    };
    const Zone k = Adresse(col, ligne);
    const Zone k_ref = Adresse(col, ligne_ref);
    const bool des_deux = f.oeufs > 0 && du_ref != nullptr;
    // Where there is no test: why, in its p's column and (a stage's row
    // of another counting) in the difference's.
    const char* pourquoi =
        tous ? kStadesMeles : TexteResultat(Resultat::SansOeuf);
    // The figures of columns [de, a) of the pole, in their order.
    const auto figures = [&](int de, int a) {
      for (int t = de; t < a; ++t) {
        const Colonne ou = Decaler(col, t);
        // The reference's own row: the test's cells say so, or that it
        // has no egg there.
        const bool sienne = reference && !tous && n > 0;
        const auto referente = [&] {
          Formule g = Calcul(Fonction::TexteReference, Adresse('C', ligne), 0);
          g.resultat = f.oeufs > 0 ? Resultat::Reference : Resultat::SansOeuf;
          e.Calcul(ou, g, Style::Droite);
        };
        if (t == kFisher) {
          if (sienne) {
            referente();
            continue;
          }
          if (!teste) {
            texte(ou, pourquoi);
            continue;
          }
          // Fisher's p value, in its helper, -1 where a side has no egg.
          Formule g = Calcul(Fonction::TestFisher, k,
                             des_deux ? Fisher(du_ref->poles[p], du_ref->oeufs,
                                               f.poles[p], f.oeufs)
                                      : kSansTest);
          g.b = k_ref;
          g.cle = tirages;
          helpers[2 + p] = g;
          g = Calcul(Fonction::TexteFisher, Adresse(aides[2 + p], ligne),
                     des_deux ? helpers[2 + p].valeur : 0);
          if (!des_deux) g.resultat = Resultat::SansOeuf;
          e.Calcul(ou, g, Style::ValeurP);
          continue;
        }
        if (t >= kDifference) {
          if (sienne && t == kWelch) referente();
          if (!teste && !sienne && (t == kWelch || (!tous && !reference)))
            texte(ou, pourquoi);
          if (!teste) continue;
          // Welch's figures, from its p value's helper.
          const Welch w =
              Comparer(AvecCellules(c, f.oeufs > 0 ? &f : nullptr, p),
                       AvecCellules(ref, du_ref, p));
          const Fonction welch[4] = {Fonction::DifferenceWelch,
                                     Fonction::BasWelch, Fonction::HautWelch,
                                     Fonction::TexteP};
          const double valeurs[4] = {w.difference, w.bas, w.haut, w.p};
          Formule g = Calcul(welch[t - kDifference], Adresse(aides[p], ligne),
                             valeurs[t - kDifference]);
          g.b = k;
          g.cle = k_ref;
          if (!des_deux)
            g.resultat = Resultat::SansOeuf;
          else if (w.p == kSansTest)
            g.resultat = Resultat::MoinsDeTrois;
          else if (w.p == kSansEcart)
            g.resultat = Resultat::SansEcart;
          if (g.resultat != Resultat::Nombre) g.valeur = 0;
          e.Calcul(ou, g, t == kWelch ? Style::ValeurP : Style::Decimales);
          if (t == kWelch) {
            // The helper: Welch's p value, -1 or -2 where there is none.
            g = Calcul(Fonction::TestWelch,
                       Plage(static_cast<char>('C' + p), kLigneOeuf1,
                             kLigneOeuf1 - 1 + n_ref, ref.feuille),
                       w.p);
            g.b = cellules;
            g.cle = cle;
            helpers[p] = g;
          }
          continue;
        }
        if (n == 0) {
          texte(ou, aucun);
          continue;
        }
        Formule g{};
        switch (t) {
          case kPart:
            g = Calcul(Fonction::Part, Adresse('C', ligne), 0);
            g.b = k;
            if (f.oeufs == 0)
              g.resultat = Resultat::AucunOeuf;
            else
              g.valeur = static_cast<double>(f.poles[p]) / f.oeufs;
            e.Calcul(ou, g, Style::Pourcentage);
            break;
          case kBasPart:
          case kBasPart + 1: {
            // The exact interval of the part.
            const Intervalle i = f.oeufs > 0
                                     ? ClopperPearson(f.poles[p], f.oeufs)
                                     : Intervalle{0, 0};
            g = Calcul(
                t == kBasPart ? Fonction::BorneBasse : Fonction::BorneHaute, k,
                t == kBasPart ? i.bas : i.haut);
            g.b = Adresse('C', ligne);
            if (f.oeufs == 0) g.resultat = Resultat::AucunOeuf;
            e.Calcul(ou, g, Style::Pourcentage);
            break;
          }
          case kMoyenne:
            g = sur(Fonction::MoyenneNonNuls, Fonction::MoyenneNonNulsStade, 0);
            Chiffrer(g, f, p);
            e.Calcul(ou, g, Style::Decimales);
            break;
          case kEcart:
            g = sur(Fonction::EcartTypeCompare, Fonction::EcartTypeStadeCompare,
                    0);
            Chiffrer(g, f, p);
            if (f.oeufs > 0 && f.poles[p] == 0) g.resultat = Resultat::Absent;
            e.Calcul(ou, g, Style::Decimales);
            break;
          default:  // kMoyenneTous
            g = sur(Fonction::Moyenne, Fonction::MoyenneStade, 0);
            if (f.oeufs == 0)
              g.resultat = Resultat::AucunOeuf;
            else
              g.valeur = static_cast<double>(f.sommes[p]) / f.oeufs;
            e.Calcul(ou, g, Style::Decimales);
        }
      }
    };
    if (n == 0)
      e.Nombre(col, 0);
    else
      e.Calcul(col,
               sur(Fonction::NbNonNul, Fonction::NonNulsStade, f.poles[p]));
    figures(1, kFiguresPole);
  }
  // The helpers right of the table, in the order of their columns.
  if (teste)
    for (int h = 0; h < 4; ++h) e.Calcul(aides[h], helpers[h]);
}

// The block of the stage-adjusted effects: its title, headers, then per
// counting against the reference and per pole two rows, the presence of
// cells (Mantel-Haenszel) and the number of cells (the model), then its
// notes.
const char* const kTitresEffets[6] = {
    "Comptage",    "Pôle et mesure", "Rapport (comptage / référence)",
    "IC 95 % bas", "IC 95 % haut",   "p"};
const char kTitreHolm[] = "p ajusté (Holm)";
const char* const kMesures[2][2] = {
    {"AV : présence de cellules", "AV : nombre de cellules"},
    {"AR : présence de cellules", "AR : nombre de cellules"}};
const char* const kNotesEffets[3] = {
    "Présence de cellules : le rapport des cotes de Mantel-Haenszel d'un "
    "œuf avec cellules au pôle dans le comptage sur celle de la référence, "
    "sur les stades où les deux ont des œufs, son intervalle à 95 % "
    "(Robins-Breslow-Greenland) et le test de Cochran-Mantel-Haenszel. "
    "Nombre de cellules : le rapport des taux d'un modèle binomial négatif "
    "des cellules par œuf (le stade et le comptage comme facteurs, tous les "
    "comptages ensemble, sur les stades où un œuf a des cellules au pôle), "
    "son intervalle de Wald à 95 % et son p.",
    "Les p ajustés le sont par la méthode de Holm sur les %d tests de ce "
    "bloc (quatre par comptage comparé à la référence, quels que soient les "
    "œufs) ; un test non estimable y compte pour un p de 1.",
    "Le modèle ne se recalcule pas dans le tableur : après une correction du "
    "tableau des œufs, ses chiffres et les p ajustés disent « à recalculer : "
    "comparer à nouveau ». Le contrôle qui le voit est la somme, sur le "
    "tableau des œufs de chaque comptage, de la ligne de chaque œuf fois "
    "(stade + 997 × AV + 994009 × AR), fois la place du comptage."};

// The rows the block takes, from its title to its last note.
int32_t LignesEffets(int k) { return 2 + 4 * (k - 1) + 3; }

// Where the block's hidden cells lie from the first hidden column: the
// seven Mantel-Haenszel sums on a presence row, the model's four figures
// on a number row; Holm's adjusted p on both; each counting's check, the
// check of every table, and its value at the save.
constexpr int kSommes = 0, kModele = 0, kHolm = 7, kControle = 8,
              kControles = 9, kSauve = 10;

void EcrireEffets(Ecrivain& e, const std::vector<Compte>& comptes,
                  const Comparaison& cmp, int32_t premiere,
                  int32_t derniere_stade, Colonne cachee) {
  const int k = static_cast<int>(comptes.size());
  e.Ligne();
  e.Gras('A', cmp.effets.c_str());
  e.Ligne();
  const Colonne entetes[6] = {'A', 'B', 'D', 'E', 'F', 'G'};
  for (int i = 0; i < 6; ++i)
    e.Texte(entetes[i], kTitresEffets[i], nullptr,
            i < 2 ? Style::Entete : Style::EnteteNombres);
  e.Texte('H', kTitreHolm, nullptr, Style::EnteteNombres);
  const int32_t premiere_effet = e.Courante() + 1;
  const Zone controle = Adresse(Decaler(cachee, kControles), premiere_effet);
  const Zone sauve = Adresse(Decaler(cachee, kSauve), premiere_effet);

  // The model's fits, a pole each, over every counting's eggs.
  AjustementStade ajustements[2];
  for (int p = 0; p < 2; ++p) {
    std::vector<OeufModele> oeufs;
    for (int i = 0; i < k; ++i) {
      const TablesComptage& t = *comptes[i].tables;
      const int32_t* cellules = p == 0 ? t.CellAV : t.CellAR;
      for (int32_t n = 1; n <= t.NombreOeufs; ++n)
        oeufs.push_back({i, t.StadeOeuf[n], cellules[n]});
    }
    ajustements[p] = AjusterSurStade(oeufs, k);
  }
  // Each counting's Mantel-Haenszel effects, a pole each, from its stages
  // that the reference has too.
  std::vector<EffetMH> mh[2];
  std::vector<SommesMH> sommes[2];
  for (int p = 0; p < 2; ++p)
    for (int i = 1; i < k; ++i) {
      std::vector<Strate> strates;
      for (int32_t j = 0; j < comptes[i].nombre_stades; ++j) {
        const Stade& s = comptes[i].stades[j];
        const Stade* r = DuStade(comptes[0], s.stade);
        if (r == nullptr) continue;
        strates.push_back({double(r->poles[p]), double(r->oeufs - r->poles[p]),
                           double(s.poles[p]), double(s.oeufs - s.poles[p])});
      }
      sommes[p].push_back(Sommer(strates));
      mh[p].push_back(MantelHaenszel(sommes[p].back()));
    }
  // Holm's family: the 4 (k - 1) tests of the block, a test not estimable
  // counting as a p of 1.
  std::vector<double> p_values;
  for (int i = 1; i < k; ++i)
    for (int p = 0; p < 2; ++p) {
      const EffetMH& m = mh[p][i - 1];
      const EffetComptage& f = ajustements[p].effets[i - 1];
      p_values.push_back(m.estimable ? m.p : 1);
      p_values.push_back(f.estimable ? f.p : 1);
    }
  const std::vector<double> ajustes = Holm(p_values);

  // Every table's check: each counting's, then their sum, then its value.
  std::vector<double> controles(k, 0);
  for (int i = 0; i < k; ++i) {
    const TablesComptage& t = *comptes[i].tables;
    double somme = 0;
    for (int32_t n = 1; n <= t.NombreOeufs; ++n)
      somme += double(kLigneOeuf1 + n - 1) *
               (double(t.StadeOeuf[n]) + 997.0 * t.CellAV[n] +
                994009.0 * t.CellAR[n]);
    controles[i] = (i + 1) * somme;
  }
  double total = 0;
  for (double c : controles) total += c;

  int32_t rang = 0;  // the block's row, from 0
  size_t test = 0;
  for (int i = 1; i < k; ++i)
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 2; ++q) {
        const int32_t ligne = e.Ligne();
        if (p == 0 && q == 0) e.Texte('A', cmp.noms[i].c_str());
        e.Texte('B', kMesures[p][q]);
        const Colonne col = Decaler(kColonneAV, kFiguresPole * p);
        const double ajuste = ajustes[test];
        const bool estimable = q == 0 ? mh[p][i - 1].estimable
                                      : ajustements[p].effets[i - 1].estimable;
        ++test;
        if (q == 0) {
          // Mantel-Haenszel's figures, over its sums' hidden cells.
          const EffetMH& m = mh[p][i - 1];
          const Zone sommes_ici = Adresse(Decaler(cachee, kSommes), ligne);
          const Fonction f[4] = {Fonction::RapportMH, Fonction::BasMH,
                                 Fonction::HautMH, Fonction::PMH};
          const double v[4] = {m.rapport, m.bas, m.haut, m.p};
          for (int c = 0; c < 4; ++c) {
            Formule g = Calcul(f[c], sommes_ici, v[c]);
            if (!m.estimable || (c > 0 && c < 3 && !m.intervalle))
              g.resultat = Resultat::NonEstimable;
            else if (c == 0 && std::isinf(m.rapport))
              g.resultat = Resultat::Infini;
            if (g.resultat != Resultat::Nombre) g.valeur = 0;
            e.Calcul(Decaler('D', c), g,
                     c == 3 ? Style::ValeurP : Style::Decimales);
          }
        } else {
          // The model's figures, kept while the tables are as saved.
          const EffetComptage& f = ajustements[p].effets[i - 1];
          const double v[4] = {f.rapport, f.bas, f.haut, f.p};
          for (int c = 0; c < 4; ++c) {
            Formule g = Calcul(Fonction::Recalculer, controle, v[c]);
            g.b = sauve;
            g.cle = Adresse(Decaler(cachee, kModele + c), ligne);
            if (!f.estimable) {
              g.resultat = Resultat::NonEstimable;
              g.valeur = 0;
            }
            e.Calcul(Decaler('D', c), g,
                     c == 3 ? Style::ValeurP : Style::Decimales);
          }
        }
        {
          Formule g = Calcul(Fonction::Recalculer, controle, ajuste);
          g.b = sauve;
          g.cle = Adresse(Decaler(cachee, kHolm), ligne);
          if (!estimable) {
            g.resultat = Resultat::NonEstimable;
            g.valeur = 0;
          }
          e.Calcul('H', g, Style::ValeurP);
        }
        // The hidden cells, in their columns' order.
        if (q == 0) {
          const SommesMH& m = sommes[p][i - 1];
          const double v[7] = {m.r,  m.s,     m.pr,      m.ps_qr,
                               m.qs, m.delta, m.variance};
          const int32_t derniere_ref = derniere_stade - i;
          for (int c = 0; c < 7; ++c) {
            // No stage at all: no rows to sum over.
            if (derniere_ref < premiere) {
              e.Nombre(Decaler(cachee, kSommes + c), 0);
              continue;
            }
            Formule g = Calcul(Fonction::SommeMH,
                               Plage(col, premiere, derniere_ref), v[c]);
            g.b = Plage(col, premiere + i, derniere_stade);
            g.terme = static_cast<uint8_t>(c);
            e.Calcul(Decaler(cachee, kSommes + c), g);
          }
        } else {
          const EffetComptage& f = ajustements[p].effets[i - 1];
          const double v[4] = {f.rapport, f.bas, f.haut, f.p};
          for (int c = 0; c < 4; ++c) {
            if (f.estimable)
              e.Ajouter(Decaler(cachee, kModele + c), Genre::Reel,
                        Rendu::Partout, Style::Normal)
                  .formule.valeur = v[c];
            else
              e.Texte(Decaler(cachee, kModele + c),
                      TexteResultat(Resultat::NonEstimable));
          }
        }
        if (estimable)
          e.Ajouter(Decaler(cachee, kHolm), Genre::Reel, Rendu::Partout,
                    Style::Normal)
              .formule.valeur = ajuste;
        else
          e.Texte(Decaler(cachee, kHolm),
                  TexteResultat(Resultat::NonEstimable));
        // The checks, on the block's first rows.
        if (rang < k) {
          const Compte& c = comptes[rang];
          const int32_t n = c.tables->NombreOeufs;
          if (n == 0) {
            e.Nombre(Decaler(cachee, kControle), 0);
          } else {
            Formule g =
                Calcul(Fonction::Controle,
                       Plage('B', kLigneOeuf1, kLigneOeuf1 - 1 + n, c.feuille),
                       controles[rang]);
            g.terme = static_cast<uint8_t>(rang + 1);
            e.Calcul(Decaler(cachee, kControle), g);
          }
        }
        if (rang == 0) {
          e.Calcul(Decaler(cachee, kControles),
                   Calcul(Fonction::Somme,
                          Plage(Decaler(cachee, kControle), premiere_effet,
                                premiere_effet + k - 1),
                          total));
          e.Ajouter(Decaler(cachee, kSauve), Genre::Reel, Rendu::Partout,
                    Style::Normal)
              .formule.valeur = total;
        }
        ++rang;
      }
  for (const char* note : kNotesEffets) {
    e.Ligne();
    Cellule& c = e.Texte('A', note, nullptr, Style::Note);
    c.avec_nombre = std::strstr(note, "%d") != nullptr;
    c.nombre = 4 * (k - 1);
  }
}

// The most rows of "Comparaison": its two headers, a row per counting for
// each stage 1 to 12, each other stage (every egg at a stage of its own)
// and every egg's, then the note and the charts under it. Rows are 32-bit
// throughout; this is what a workbook holds.
constexpr int32_t kLignesMax =
    2 + (NombreStades + kComptagesMax * NombreOeufsMax + 1) * kComptagesMax +
    5 + 2 + 2 * 20;
static_assert(kLignesMax <= 1048576, "a comparison's rows fit a workbook");

}  // namespace

void DisposerComparaison(const std::vector<ComptageCompare>& comptages,
                         Comparaison& cmp) {
  const int k = static_cast<int>(comptages.size());
  std::vector<std::string> fichiers, chemins;
  for (const ComptageCompare& c : comptages) {
    fichiers.push_back(c.fichier);
    chemins.push_back(c.chemin);
  }
  cmp.noms = NomsDeFeuilles(fichiers, chemins);
  // Filled whole before a cell points into it.
  cmp.fichiers.clear();
  for (const std::string& f : fichiers) cmp.fichiers.push_back(TexteDeNom(f));
  cmp.feuilles.assign(comptages.size(), Onglet{});
  cmp.reference = "Référence : " + cmp.noms[0] + " (le premier fichier donné)";

  // Each counting's figures, its own sheet, its rows of "Données".
  std::vector<Compte> comptes(comptages.size());
  std::vector<int32_t> avec_oeufs;
  Ecrivain donnees(cmp.donnees);
  for (int i = 0; i < k; ++i) {
    Compte& c = comptes[i];
    c.tables = &comptages[i].tables;
    c.feuille = static_cast<uint8_t>(kFeuilleComparee + i);
    c.nombre_stades = CompterStades(*c.tables, c.ordre, c.stades, true);
    for (int32_t j = 0; j < c.nombre_stades; ++j)
      avec_oeufs.push_back(c.stades[j].stade);
    c.tous = Stade{};
    c.tous.liste = c.ordre;
    c.tous.oeufs = c.tables->NombreOeufs;
    Compter(*c.tables, c.tous, true);
    Ecrivain feuille(cmp.feuilles[i]);
    cmp.feuilles[i].cellules.reserve(kCellulesComptageMax);
    EcrireComptage(feuille, *c.tables, c.stades, c.nombre_stades, Onglets::Tous,
                   cmp.fichiers[i].c_str());
    // A counting's start where its file tells it, else none.
    EcrireDonnees(donnees, *c.tables, cmp.noms[i].c_str(), c.feuille, i == 0,
                  false,
                  comptages[i].debut_connu ? &comptages[i].debut : nullptr);
  }
  std::sort(avec_oeufs.begin(), avec_oeufs.end());
  avec_oeufs.erase(std::unique(avec_oeufs.begin(), avec_oeufs.end()),
                   avec_oeufs.end());
  // The rows' stages: those some counting has.
  const std::vector<int32_t>& stades = avec_oeufs;

  // The table from A; right of it the hidden helpers: per pole Welch's p
  // value, per pole Fisher's, then the draws 0 to NombreOeufsMax of Fisher's
  // tables; then the charts' copy, per pole and counting kCopie columns:
  // each egg's stage (shifted by the counting's offset) and cells, then
  // each stage's shifted, the mean over its eggs, the part with cells, its
  // interval and its "k/N".
  cmp.cachee = Decaler(kColonneAV, 2 * kFiguresPole);
  cmp.cachee_fin = Decaler(cmp.cachee, kSauve);
  const Colonne aides[4] = {cmp.cachee, Decaler(cmp.cachee, 1),
                            Decaler(cmp.cachee, 2), Decaler(cmp.cachee, 3)};
  const Colonne tirages = Decaler(cmp.cachee, 4);
  cmp.copie = Decaler(cmp.cachee_fin, 2);
  constexpr int kCopie = 8;
  const auto copie = [&](int p, int i, int c) {
    return Decaler(cmp.copie, (p * k + i) * kCopie + c);
  };
  cmp.derniere = copie(1, k - 1, kCopie - 1);
  // The countings side by side at each stage: offsets about it, a stage's
  // points within a fourth of its width on each side.
  std::vector<double> decalages(k);
  for (int i = 0; i < k; ++i)
    decalages[i] = (i - (k - 1) / 2.0) * std::min(0.25, 0.6 / k);
  cmp.textes.clear();

  Ecrivain e(cmp.comparaison);
  e.Ligne();
  e.Gras('A', cmp.reference.c_str());
  // The stage-adjusted effects, then an empty row (the copies' titles),
  // then the per-stage table's headers and rows.
  const int32_t premiere = 1 + LignesEffets(k) + 3;
  cmp.premiere = premiere;
  const int32_t derniere_stade =
      premiere + static_cast<int32_t>(stades.size()) * k - 1;
  cmp.effets = "Effet par rapport à " + cmp.noms[0] + ", stade pris en compte";
  EcrireEffets(e, comptes, cmp, premiere, derniere_stade, cmp.cachee);
  e.Ligne();
  static const char* const kTitresCopies[2] = {
      "Valeurs des graphiques AV (figées à l'enregistrement ; les stades "
      "décalés d'un comptage à l'autre)",
      "Valeurs des graphiques AR (figées à l'enregistrement ; les stades "
      "décalés d'un comptage à l'autre)"};
  for (int p = 0; p < 2; ++p) e.Gras(copie(p, 0, 0), kTitresCopies[p]);
  e.Ligne();
  for (int t = 0; t < 3; ++t)
    e.Texte(Decaler('A', t), kTitresCommuns[t], nullptr,
            t == 0   ? Style::EnteteCentre
            : t == 1 ? Style::Entete
                     : Style::EnteteNombres);
  for (int p = 0; p < 2; ++p)
    for (int t = 0; t < kFiguresPole; ++t)
      e.Texte(Decaler(kColonneAV, kFiguresPole * p + t), kTitresPoles[p][t],
              nullptr, Style::EnteteNombres);
  // The copy's headers, its counting's name where a series takes it.
  static const char* const kEntetesCopie[kCopie] = {
      "Stade (décalé)", nullptr,
      "Stade (décalé)", "Moyenne (tous les œufs)",
      nullptr,          "IC 95 % bas",
      "IC 95 % haut",   "k/N"};
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < k; ++i)
      for (int c = 0; c < kCopie; ++c)
        e.Gras(copie(p, i, c), kEntetesCopie[c] != nullptr
                                   ? kEntetesCopie[c]
                                   : cmp.noms[i].c_str());

  const Zone tableaux = Plage(tirages, premiere, premiere + NombreOeufsMax);
  // On each row from the table's first, the draw of Fisher's tables of its
  // rank, then the charts' copy's eggs and stages of that rank.
  int32_t tire = 0;
  const auto tirer = [&] {
    const int32_t r = e.Courante() - premiere;
    if (r > NombreOeufsMax) return;
    e.Nombre(tirages, r);
    tire = r + 1;
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < k; ++i) {
        const Compte& c = comptes[i];
        const TablesComptage& t = *c.tables;
        const auto reel = [&](int col, double v) {
          e.Ajouter(copie(p, i, col), Genre::Reel, Rendu::Partout,
                    Style::Decimales)
              .formule.valeur = v;
        };
        if (r < t.NombreOeufs) {
          reel(0, t.StadeOeuf[r + 1] + decalages[i]);
          e.Nombre(copie(p, i, 1), p == 0 ? t.CellAV[r + 1] : t.CellAR[r + 1]);
        }
        if (r < c.nombre_stades) {
          const Stade& s = c.stades[r];
          const Intervalle ci = ClopperPearson(s.poles[p], s.oeufs);
          reel(2, s.stade + decalages[i]);
          reel(3, double(s.sommes[p]) / s.oeufs);
          reel(4, double(s.poles[p]) / s.oeufs);
          reel(5, ci.bas);
          reel(6, ci.haut);
          cmp.textes.push_back(std::to_string(s.poles[p]) + "/" +
                               std::to_string(s.oeufs));
          e.Texte(copie(p, i, 7), cmp.textes.back().c_str());
        }
      }
  };
  std::vector<Cellule>& ecrites = cmp.comparaison.cellules;
  for (size_t r = 0; r <= stades.size(); ++r) {
    const bool tous = r == stades.size();
    const int32_t stade = tous ? 0 : stades[r];
    const Zone cle = Adresse('A', e.Courante() + 1);
    const int32_t ligne_ref = e.Courante() + 1;
    for (int i = 0; i < k; ++i) {
      const Compte& c = comptes[i];
      const Stade* s = tous ? &c.tous : DuStade(c, stade);
      Stade aucun{};
      aucun.stade = stade;
      e.Ligne();
      const size_t debut = ecrites.size();
      // The stage on its first row only.
      if (i == 0 && tous)
        e.Gras('A', kTousStades);
      else if (i == 0)
        e.Nombre('A', stade, Style::Centre);
      e.Texte('B', cmp.noms[i].c_str());
      EcrireRangee(e, c, comptes[0], s != nullptr ? *s : aucun, tous, cle,
                   ligne_ref, aides, tableaux);
      // A thin rule above each stage's rows and above those over every egg.
      if (i == 0 && r > 0)
        for (size_t j = debut; j < ecrites.size(); ++j) ecrites[j].filet = true;
      tirer();
    }
  }
  const int32_t derniere_ligne = e.Courante();

  for (Graphique& g : cmp.graphiques) g = Graphique{};
  e.Ligne();
  tirer();
  for (const char* note : kNotes) {
    e.Ligne();
    e.Texte('A', note, nullptr, Style::Note);
    tirer();
  }
  // The count of the per-stage tests, which follows a correction.
  e.Ligne();
  e.Texte('A', kNombreDeTests);
  {
    int32_t faits = 0;
    for (const Cellule& c : ecrites)
      if (c.genre == Genre::Calcul &&
          (c.formule.fonction == Fonction::TexteFisher ||
           c.formule.fonction == Fonction::TexteP) &&
          c.formule.resultat == Resultat::Nombre)
        ++faits;
    Formule g = Calcul(
        Fonction::NombreDeux,
        Plage(Decaler(kColonneAV, kFisher), premiere, derniere_ligne), faits);
    g.b = Plage(Decaler(kColonneAV, kWelch), premiere, derniere_ligne);
    cmp.tests = faits;
    e.Calcul('D', g);
  }
  tirer();
  const int32_t fin_note = e.Courante();
  while (tire <= NombreOeufsMax) {
    e.Ligne();
    tirer();
  }
  if (avec_oeufs.empty()) return;  // no eggs anywhere: no chart
  static const char* const kTitresGraphiques[2][2] = {
      {"Cellules AV de chaque œuf par stade (un point par œuf, les comptages "
       "côte à côte ; losange : la moyenne du stade sur tous ses œufs)",
       "Œufs avec cellules AV par stade (croix : l'intervalle exact à 95 % ; "
       "k/N au-dessus de chaque point)"},
      {"Cellules AR de chaque œuf par stade (un point par œuf, les comptages "
       "côte à côte ; losange : la moyenne du stade sur tous ses œufs)",
       "Œufs avec cellules AR par stade (croix : l'intervalle exact à 95 % ; "
       "k/N au-dessus de chaque point)"}};
  static const char* const kAxesY[2][2] = {
      {"Cellules AV par œuf", "% des œufs avec cellules AV"},
      {"Cellules AR par œuf", "% des œufs avec cellules AR"}};
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 2; ++q) {
      Graphique& g = cmp.graphiques[2 * p + q];
      g.present = true;
      g.points = true;
      g.pourcentages = q == 1;
      // A stage's points about its whole number, which the axis labels: it
      // runs from the stage before the first to the one after the last.
      g.x_min = avec_oeufs.front() - 1.0;
      g.x_max = avec_oeufs.back() + 1.0;
      g.feuille = Comparaison::kNomComparaison;
      g.premiere = premiere;
      g.series = 0;
      for (int i = 0; i < k; ++i) {
        const Compte& c = comptes[i];
        const int32_t fin_oeufs = premiere + c.tables->NombreOeufs - 1;
        const int32_t fin_stades = premiere + c.nombre_stades - 1;
        if (c.tables->NombreOeufs == 0) continue;
        const auto serie = [&](int col, int x, int32_t fin, const char* nom,
                               Marque marque, bool legende, int textes) {
          Serie& s = g.serie[g.series++];
          s = Serie{copie(p, i, col), 0, nom, 0, 0};
          if (nom == nullptr) {
            s.nom_ligne = premiere - 1;
            s.nom_colonne = copie(p, i, col);
          }
          s.x = copie(p, i, x);
          s.premiere = premiere;
          s.derniere = fin;
          s.marque = marque;
          s.legende = legende;
          s.textes = textes > 0 ? copie(p, i, textes) : 0;
          s.couleur = static_cast<int8_t>(i);
        };
        if (q == 0) {
          serie(1, 0, fin_oeufs, nullptr, Marque::Rond, true, 0);
          serie(3, 2, fin_stades, "moyenne du stade", Marque::Losange, false,
                0);
        } else {
          serie(4, 2, fin_stades, nullptr, Marque::Rond, true, 7);
          serie(5, 2, fin_stades, "IC 95 % bas", Marque::Croix, false, 0);
          serie(6, 2, fin_stades, "IC 95 % haut", Marque::Croix, false, 0);
        }
      }
      g.derniere = premiere;
      for (int j = 0; j < g.series; ++j)
        g.derniere = std::max(g.derniere, g.serie[j].derniere);
      g.titre = kTitresGraphiques[p][q];
      g.axe_x = "Stade";
      g.axe_y = kAxesY[p][q];
      // Wide enough for many stages, the legend under them: up to twenty
      // names.
      g.largeur = 1.75;
      g.hauteur = 1.25;
      g.legende_en_bas = true;
      // One empty row under the note, then the charts one under the other,
      // each 18 rows high.
      g.ligne = fin_note + 2 + 20 * (2 * p + q);
    }
}
