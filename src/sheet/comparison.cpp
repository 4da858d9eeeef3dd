#include "sheet/comparison.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sheet/layout.h"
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
// eggs, then each pole's seven.
const char* const kTitresCommuns[3] = {"Stade", "Comptage", "Œufs"};
const char* const kTitresPoles[2][kFiguresPole] = {
    {"Œufs avec cellules AV", "% avec cellules AV",
     "Moyenne AV (œufs avec cellules)", "Écart type AV (œufs avec cellules)",
     "Moyenne AV (tous les œufs)", "p AV (t de Welch)", "p AV ajusté (Holm)"},
    {"Œufs avec cellules AR", "% avec cellules AR",
     "Moyenne AR (œufs avec cellules)", "Écart type AR (œufs avec cellules)",
     "Moyenne AR (tous les œufs)", "p AR (t de Welch)", "p AR ajusté (Holm)"}};

// The note under the table, a paragraph a row; "%d" is the number of tests.
const char* const kNotes[4] = {
    "Œufs avec cellules, moyennes et écarts types « œufs avec cellules » : "
    "les œufs du stade dont le pôle a au moins une cellule ; « tous les "
    "œufs » compte aussi ceux qui n'en ont pas.",
    "Le test t de Welch bilatéral compare, stade par stade, les œufs avec "
    "cellules de chaque comptage à ceux de la référence ; ses p sont ajustés "
    "par la méthode de Holm sur les %d tests de la feuille.",
    "Les lignes « Tous stades confondus » mêlent des stades différents : "
    "elles ne se comparent pas d'un comptage à l'autre.",
    "Les chiffres suivent une correction faite dans le tableau des œufs ; "
    "les graphiques gardent les valeurs de l'enregistrement."};

const char kReference[] = "référence";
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

// The cells at pole `p` of the eggs of `s` that have some.
std::vector<double> AvecCellules(const Compte& c, const Stade* s, int p) {
  std::vector<double> x;
  if (s == nullptr) return x;
  const int32_t* cellules = p == 0 ? c.tables->CellAV : c.tables->CellAR;
  for (int32_t j = 0; j < s->oeufs; ++j)
    if (cellules[s->liste[j]] != 0) x.push_back(cellules[s->liste[j]]);
  return x;
}

// Welch's two-sided t test between `a` and `b`: its p value, kSansTest
// when either has fewer than three values, kSansEcart when neither varies,
// as the sheet's formula says.
double Welch(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() < 3 || b.size() < 3) return kSansTest;
  const auto constant = [](const std::vector<double>& x) {
    return std::adjacent_find(x.begin(), x.end(), std::not_equal_to<>()) ==
           x.end();
  };
  if (constant(a) && constant(b)) return kSansEcart;
  // From the sums of the cells and of their squares, exact for any count a
  // microscope gives: two tests of the same n, sums and squares give the
  // same p to the last bit, whichever side is above, and tie as they do in
  // the spreadsheet.
  double sommes[2], carres[2], n[2], e[2];
  const std::vector<double>* cotes[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    n[i] = static_cast<double>(cotes[i]->size());
    sommes[i] = carres[i] = 0;
    for (double v : *cotes[i]) {
      sommes[i] += v;
      carres[i] += v * v;
    }
    // The variance of the mean: the sample's variance over n.
    e[i] =
        (n[i] * carres[i] - sommes[i] * sommes[i]) / (n[i] * n[i] * (n[i] - 1));
  }
  const double t = (sommes[0] * n[1] - sommes[1] * n[0]) /
                   (n[0] * n[1] * std::sqrt(e[0] + e[1]));
  const double degres = (e[0] + e[1]) * (e[0] + e[1]) /
                        (e[0] * e[0] / (n[0] - 1) + e[1] * e[1] / (n[1] - 1));
  try {
    const boost::math::students_t loi(degres);
    return 2 * boost::math::cdf(boost::math::complement(loi, std::fabs(t)));
  } catch (const std::exception&) {
    return kSansTest;  // no distribution: the spreadsheet says so too
  }
}

// A test against the reference, as the layout wrote it: its p value (or
// kSansTest, -2), and its cells, given Holm's figures once every p is
// known: the helpers of its p, Holm's factor and adjusted p, then the
// shown p and adjusted p.
struct Test {
  double p;
  size_t cellules[5];
};

// Holm's step-down over every p value `tests` of the sheet: each one's
// factor, (m - k) p with k the p values below it, and its adjusted p, the
// greatest factor of the p values up to it, at most 1; two p values within
// kEcartP tie, as in the sheet's formulas. Returns m.
int32_t Ajuster(std::vector<Test>& tests, std::vector<Cellule>& cellules) {
  std::vector<double> p_values;
  for (Test& t : tests) {
    if (t.p >= 0) {
      p_values.push_back(t.p);
      continue;
    }
    // No test: the helpers say so, the shown cells say why.
    const Resultat r =
        t.p == kSansTest ? Resultat::MoinsDeTrois : Resultat::SansEcart;
    for (int c = 1; c <= 2; ++c)
      cellules[t.cellules[c]].formule.valeur = kSansTest;
    for (int c = 3; c <= 4; ++c) cellules[t.cellules[c]].formule.resultat = r;
  }
  std::sort(p_values.begin(), p_values.end());
  const size_t m = p_values.size();
  // The factor of each p value in order, and the greatest up to each.
  std::vector<double> facteurs(m), plus_grands(m);
  for (size_t j = 0; j < m; ++j) {
    const double p = p_values[j];
    const size_t moins = static_cast<size_t>(
        std::lower_bound(p_values.begin(), p_values.end(), p * (1 - kEcartP)) -
        p_values.begin());
    facteurs[j] = static_cast<double>(m - moins) * p;
    plus_grands[j] = std::max(facteurs[j], j > 0 ? plus_grands[j - 1] : 0);
  }
  for (const Test& t : tests) {
    if (t.p < 0) continue;
    const size_t j = static_cast<size_t>(
        std::lower_bound(p_values.begin(), p_values.end(), t.p) -
        p_values.begin());
    const size_t jusqu_a =
        static_cast<size_t>(std::upper_bound(p_values.begin(), p_values.end(),
                                             t.p * (1 + kEcartP)) -
                            p_values.begin());
    const double ajuste = std::min(1.0, plus_grands[jusqu_a - 1]);
    cellules[t.cellules[1]].formule.valeur = facteurs[j];
    cellules[t.cellules[2]].formule.valeur = ajuste;
    cellules[t.cellules[3]].formule.valeur = t.p;
    cellules[t.cellules[4]].formule.valeur = ajuste;
  }
  return static_cast<int32_t>(m);
}

// Writes the figures of one row of "Comparaison" for counting `c` from
// column C: the eggs of the stage in cell `cle` (`tous`: of every egg),
// whose figures are `f`, and per pole its seven; `aides` are the columns
// of the tests' helpers, per pole, `p_values` their whole columns. The
// tests against the reference `ref` (`c` itself on its own rows) are added
// to `tests`.
void EcrireRangee(Ecrivain& e, std::vector<Cellule>& ecrites, const Compte& c,
                  const Compte& ref, const Stade& f, bool tous, const Zone& cle,
                  const Colonne aides[2], const Zone p_values[2],
                  std::vector<Test>& tests) {
  const int32_t n = c.tables->NombreOeufs;
  const int32_t n_ref = ref.tables->NombreOeufs;
  const int32_t ligne = e.Courante();
  const bool reference = &c == &ref;
  // A test for a stage's row of another counting than the reference, both
  // with eggs.
  const bool teste = !tous && !reference && n > 0 && n_ref > 0;
  const Zone stades = Plage('B', kLigneOeuf1, kLigneOeuf1 - 1 + n, c.feuille);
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
    if (n == 0) {
      e.Nombre(col, 0);
      for (int t = 1; t <= 4; ++t) texte(Decaler(col, t), aucun);
    } else {
      e.Calcul(col,
               sur(Fonction::NbNonNul, Fonction::NonNulsStade, f.poles[p]));
      Formule g = Calcul(Fonction::Part, Adresse('C', ligne), 0);
      g.b = Adresse(col, ligne);
      if (f.oeufs == 0)
        g.resultat = Resultat::AucunOeuf;
      else
        g.valeur = static_cast<double>(f.poles[p]) / f.oeufs;
      e.Calcul(Decaler(col, 1), g, Style::Pourcentage);
      g = sur(Fonction::MoyenneNonNuls, Fonction::MoyenneNonNulsStade, 0);
      Chiffrer(g, f, p);
      e.Calcul(Decaler(col, 2), g, Style::Decimales);
      g = sur(Fonction::EcartType, Fonction::EcartTypeStade, 0);
      Chiffrer(g, f, p);
      e.Calcul(Decaler(col, 3), g, Style::Decimales);
      g = sur(Fonction::Moyenne, Fonction::MoyenneStade, 0);
      if (f.oeufs == 0)
        g.resultat = Resultat::AucunOeuf;
      else
        g.valeur = static_cast<double>(f.sommes[p]) / f.oeufs;
      e.Calcul(Decaler(col, 4), g, Style::Decimales);
    }
    // The test against the reference, where there is one: its p and
    // Holm's, given their values once every test is made.
    if (!teste) {
      const char* pourquoi = tous ? kStadesMeles
                             : reference
                                 ? kReference
                                 : TexteResultat(Resultat::MoinsDeTrois);
      for (int t = 5; t <= 6; ++t) texte(Decaler(col, t), pourquoi);
      continue;
    }
    Test test{};
    const Zone aide = Adresse(aides[p], ligne);
    Formule montre = Calcul(Fonction::TexteP, aide, 0);
    montre.b = aide;
    e.Calcul(Decaler(col, 5), montre, Style::ValeurP);
    test.cellules[3] = ecrites.size() - 1;
    montre.b = Adresse(Decaler(aides[p], 2), ligne);
    e.Calcul(Decaler(col, 6), montre, Style::ValeurP);
    test.cellules[4] = ecrites.size() - 1;
    tests.push_back(test);
  }
  // The helpers, right of the table: each p value, Holm's factor, the
  // adjusted p; -1 where there is no test.
  size_t t = tests.size() - (teste ? 2 : 0);
  for (int p = 0; p < 2; ++p) {
    if (!teste) {
      for (int h = 0; h < 3; ++h) e.Nombre(Decaler(aides[p], h), kSansTest);
      continue;
    }
    Test& test = tests[t++];
    const Zone aide = Adresse(aides[p], ligne);
    const Zone references = Plage(static_cast<char>('C' + p), kLigneOeuf1,
                                  kLigneOeuf1 - 1 + n_ref, ref.feuille);
    Formule g = Calcul(Fonction::TestWelch, references, 0);
    g.b = Plage(static_cast<char>('C' + p), kLigneOeuf1, kLigneOeuf1 - 1 + n,
                c.feuille);
    g.cle = cle;
    g.valeur = test.p = Welch(AvecCellules(ref, DuStade(ref, f.stade), p),
                              AvecCellules(c, f.oeufs > 0 ? &f : nullptr, p));
    e.Calcul(aides[p], g);
    test.cellules[0] = ecrites.size() - 1;
    for (int h = 1; h <= 2; ++h) {
      Formule holm =
          Calcul(h == 1 ? Fonction::FacteurHolm : Fonction::AjusteHolm, aide,
                 kSansTest);
      holm.b = p_values[0];
      holm.cle = p_values[1];
      e.Calcul(Decaler(aides[p], h), holm);
      test.cellules[h] = ecrites.size() - 1;
    }
  }
}

// The charts' copy of stage `s` of each counting on the current row: the
// stage, then per pole the means, and beside them their eggs with cells.
void EcrireCopie(Ecrivain& e, const std::vector<Compte>& comptes, int32_t stade,
                 const Colonne copies[2][2]) {
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 2; ++q) {
      e.Nombre(copies[p][q], stade);
      for (size_t i = 0; i < comptes.size(); ++i) {
        const Stade* s = DuStade(comptes[i], stade);
        const int32_t n = s != nullptr ? s->poles[p] : 0;
        const Colonne col = Decaler(copies[p][q], 1 + static_cast<int>(i));
        if (q == 1)
          e.Nombre(col, n);
        else if (n > 0)
          e.Ajouter(col, Genre::Reel, Rendu::Partout, Style::Decimales)
              .formule.valeur = static_cast<double>(s->sommes[p]) / n;
      }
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
    EcrireDonnees(donnees, *c.tables, cmp.noms[i].c_str(), c.feuille, i == 0);
  }
  std::sort(avec_oeufs.begin(), avec_oeufs.end());
  avec_oeufs.erase(std::unique(avec_oeufs.begin(), avec_oeufs.end()),
                   avec_oeufs.end());
  // The rows' stages: every one a correction may give, and those beyond.
  std::vector<int32_t> stades;
  for (int32_t stade = 1; stade <= NombreStades; ++stade)
    stades.push_back(stade);
  for (const int32_t stade : avec_oeufs)
    if (stade < 1 || stade > NombreStades) stades.push_back(stade);
  std::sort(stades.begin(), stades.end());

  // The table from A; right of it the hidden helpers of the tests, per pole
  // the p value, Holm's factor and the adjusted p; then the charts' copies:
  // per pole the means, and beside them their eggs with cells, each under
  // the stages, one column per counting.
  cmp.cachee = Decaler(kColonneAV, 2 * kFiguresPole);
  cmp.cachee_fin = Decaler(cmp.cachee, 5);
  const Colonne aides[2] = {cmp.cachee, Decaler(cmp.cachee, 3)};
  cmp.copie = Decaler(cmp.cachee_fin, 2);
  Colonne copies[2][2];  // [pole][means, eggs with cells]
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 2; ++q)
      copies[p][q] = Decaler(cmp.copie, (2 * p + q) * (k + 2));
  cmp.derniere = Decaler(copies[1][1], k);

  Ecrivain e(cmp.comparaison);
  e.Ligne();
  e.Gras('A', cmp.reference.c_str());
  static const char* const kTitresCopies[2][2] = {
      {"Moyennes AV du graphique (figées à l'enregistrement)",
       "Œufs avec cellules AV du graphique"},
      {"Moyennes AR du graphique (figées à l'enregistrement)",
       "Œufs avec cellules AR du graphique"}};
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 2; ++q) e.Gras(copies[p][q], kTitresCopies[p][q]);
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
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 2; ++q) {
      e.Gras(copies[p][q], "Stade");
      for (int i = 0; i < k; ++i)
        e.Gras(Decaler(copies[p][q], 1 + i), cmp.noms[i].c_str());
    }

  const int32_t premiere = e.Courante() + 1;
  const int32_t lignes = static_cast<int32_t>(stades.size() + 1) * k;
  Zone p_values[2];
  for (int p = 0; p < 2; ++p)
    p_values[p] = Plage(aides[p], premiere, premiere + lignes - 1);
  std::vector<Test> tests;
  std::vector<Cellule>& ecrites = cmp.comparaison.cellules;
  size_t copiees = 0;  // the stages of the charts' copy written
  for (size_t r = 0; r <= stades.size(); ++r) {
    const bool tous = r == stades.size();
    const int32_t stade = tous ? 0 : stades[r];
    const Zone cle = Adresse('A', e.Courante() + 1);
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
      EcrireRangee(e, ecrites, c, comptes[0], s != nullptr ? *s : aucun, tous,
                   cle, aides, p_values, tests);
      // A thin rule above each stage's rows and above those over every egg.
      if (i == 0 && r > 0)
        for (size_t j = debut; j < ecrites.size(); ++j) ecrites[j].filet = true;
      if (copiees < avec_oeufs.size())
        EcrireCopie(e, comptes, avec_oeufs[copiees++], copies);
    }
  }
  cmp.tests = Ajuster(tests, ecrites);

  for (Graphique& g : cmp.graphiques) g = Graphique{};
  e.Ligne();
  for (const char* note : kNotes) {
    e.Ligne();
    Cellule& c = e.Texte('A', note, nullptr, Style::Note);
    c.avec_nombre = std::strstr(note, "%d") != nullptr;
    c.nombre = cmp.tests;
  }
  if (avec_oeufs.empty()) return;  // no eggs anywhere: no chart
  for (int p = 0; p < 2; ++p) {
    Graphique& g = cmp.graphiques[p];
    g.present = true;
    g.feuille = Comparaison::kNomComparaison;
    g.premiere = premiere;
    g.derniere = premiere + static_cast<int32_t>(avec_oeufs.size()) - 1;
    g.categories = copies[p][0];
    g.series = k;
    for (int i = 0; i < k; ++i)
      g.serie[i] =
          Serie{Decaler(copies[p][0], 1 + i), Decaler(copies[p][1], 1 + i),
                nullptr, premiere - 1, Decaler(copies[p][0], 1 + i)};
    g.titre = p == 0 ? "Moyenne des cellules AV par stade (œufs avec "
                       "cellules ; n au-dessus de chaque barre)"
                     : "Moyenne des cellules AR par stade (œufs avec "
                       "cellules ; n au-dessus de chaque barre)";
    g.axe_x = "Stade";
    g.axe_y = kAxeMoyennes;
    // Wide enough for many bars, the legend under them: up to twenty
    // names.
    g.largeur = 1.75;
    g.hauteur = 1.25;
    g.legende_en_bas = true;
    // One empty row under the note, then the charts one under the other,
    // each 18 rows high.
    g.ligne = e.Courante() + 2 + 20 * p;
  }
}
