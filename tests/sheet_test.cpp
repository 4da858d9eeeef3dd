// The sheet's layout alone: which row holds what, each formula's ranges and
// the value it computes, for a table of countings. Every case is also read
// by a small evaluator that recomputes each formula from the cells it names.

#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "oeufs.h"
#include "sheet/comparison.h"
#include "sheet/exact_tests.h"
#include "sheet/layout.h"
#include "sheet/reading.h"
#include "system/names.h"

namespace {

using std::string;

// "C20" -> the cells there (a row may hold a .csv cell and a workbook cell).
std::multimap<string, const Cellule*> Index(const Onglet& o) {
  std::multimap<string, const Cellule*> index;
  for (const Cellule& c : o.cellules)
    index.emplace(NomColonne(c.colonne) + std::to_string(c.ligne), &c);
  return index;
}

// One cell's text in the syntax of a rendering: the .csv's, or the
// workbook's (accented texts, English formulas).
string Texte(const Cellule& c, Syntaxe syntaxe) {
  char texte[kLongueurCelluleMax + 1];
  char* fin = texte;
  switch (c.genre) {
    case Genre::Texte:
      fin = EcrireTexte(texte, c, syntaxe == Syntaxe::Classeur);
      break;
    case Genre::Nombre:
      fin = EcrireDecimal(texte, c.nombre);
      break;
    case Genre::Reel:
      fin += std::snprintf(texte, sizeof texte, "%g", c.formule.valeur);
      break;
    case Genre::Calcul:
      fin = EcrireFormule(texte, c.formule, syntaxe);
      break;
    case Genre::Date:
      return "(date)";
  }
  return string(texte, fin);
}

// One cell as the tests read it: its text, then " = value" for a formula.
string Decrire(const Cellule& c, Syntaxe syntaxe) {
  string d = Texte(c, syntaxe);
  if (c.genre == Genre::Calcul) {
    char valeur[32];
    std::snprintf(valeur, sizeof valeur, "%g", c.formule.valeur);
    d += string(" = ") + (c.formule.resultat != Resultat::Nombre
                              ? TexteResultat(c.formule.resultat)
                              : valeur);
  }
  return d;
}

// The value a cell holds, as a formula naming it reads it: a number `v`,
// or a text `r`; `existe` false for an empty cell.
struct Valeur {
  double v;
  Resultat r;
  bool existe;
};
using Index_ = std::multimap<string, const Cellule*>;
// The sheets a formula may name, by their number in a Zone.
using Feuilles_ = std::map<int, const Index_*>;
Valeur Lire(const Index_& index, Colonne col, int32_t ligne) {
  const string cle = NomColonne(col) + std::to_string(ligne);
  for (auto it = index.find(cle); it != index.end() && it->first == cle; ++it) {
    const Cellule& c = *it->second;
    if (c.rendu == Rendu::CsvSeul) continue;
    if (c.genre == Genre::Nombre)
      return {double(c.nombre), Resultat::Nombre, true};
    if (c.genre == Genre::Reel)
      return {c.formule.valeur, Resultat::Nombre, true};
    if (c.genre == Genre::Calcul)
      return {c.formule.valeur, c.formule.resultat, true};
    // A text a formula gives back as it is: the block's "non estimable".
    if (c.genre == Genre::Texte &&
        string(c.texte) == TexteResultat(Resultat::NonEstimable))
      return {0, Resultat::NonEstimable, true};
  }
  return {0, Resultat::Nombre, false};
}

// The values of a zone, from the sheet it lies on.
std::vector<Valeur> Valeurs(const Zone& z, const Index_& ici,
                            const Feuilles_& feuilles) {
  std::vector<Valeur> v;
  const Index_& index = z.feuille ? *feuilles.at(z.feuille) : ici;
  for (int32_t l = z.debut; l <= (z.plage ? z.fin : z.debut); ++l)
    v.push_back(Lire(index, z.colonne, l));
  return v;
}

// The regularized incomplete beta function I_x(a, b), by its continued
// fraction (modified Lentz), for this test's own t distribution.
double BetaIncomplete(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1 - BetaIncomplete(1 - x, b, a);
  const double devant =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
               a * std::log(x) + b * std::log(1 - x)) /
      a;
  const double petit = 1e-300;
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  d = 1 / (std::fabs(d) < petit ? petit : d);
  double f = d;
  for (int m = 1; m < 1000; ++m) {
    for (int pair = 0; pair < 2; ++pair) {
      const double num =
          pair == 0
              ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
              : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
      d = 1 + num * d;
      d = 1 / (std::fabs(d) < petit ? petit : d);
      c = 1 + num / c;
      if (std::fabs(c) < petit) c = petit;
      f *= c * d;
      if (pair == 1 && std::fabs(c * d - 1) < 1e-16) return devant * f;
    }
  }
  return devant * f;
}

// Welch's two-sided p value between x and y, computed here: -1 for fewer
// than three values on a side, -2 when neither side varies.
double PWelch(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() < 3 || y.size() < 3) return -1;
  const auto constant = [](const std::vector<double>& v) {
    return std::count(v.begin(), v.end(), v[0]) == long(v.size());
  };
  if (constant(x) && constant(y)) return -2;
  double m[2], e[2], n[2];
  const std::vector<double>* cotes[2] = {&x, &y};
  for (int i = 0; i < 2; ++i) {
    n[i] = double(cotes[i]->size());
    m[i] = 0;
    for (double v : *cotes[i]) m[i] += v / n[i];
    e[i] = 0;
    for (double v : *cotes[i]) e[i] += (v - m[i]) * (v - m[i]);
    e[i] /= (n[i] - 1) * n[i];
  }
  const double t = (m[0] - m[1]) / std::sqrt(e[0] + e[1]);
  const double nu = (e[0] + e[1]) * (e[0] + e[1]) /
                    (e[0] * e[0] / (n[0] - 1) + e[1] * e[1] / (n[1] - 1));
  return BetaIncomplete(nu / (nu + t * t), nu / 2, 0.5);
}

// The x whose BetaIncomplete(x, a, b) is q, by bisection: this test's own
// beta quantile.
double QuantileBeta(double q, double a, double b) {
  double bas = 0, haut = 1;
  for (int i = 0; i < 200; ++i) {
    const double milieu = (bas + haut) / 2;
    (BetaIncomplete(milieu, a, b) < q ? bas : haut) = milieu;
  }
  return (bas + haut) / 2;
}

// Fisher's exact two-sided p value of k1 of n1 against k2 of n2, from the
// hypergeometric law's logarithms.
double PFisher(double k1, double n1, double k2, double n2) {
  const double m = k1 + k2, n = n1 + n2;
  const auto loi = [&](double x) {
    return std::exp(std::lgamma(m + 1) - std::lgamma(x + 1) -
                    std::lgamma(m - x + 1) + std::lgamma(n - m + 1) -
                    std::lgamma(n1 - x + 1) - std::lgamma(n - m - n1 + x + 1) -
                    std::lgamma(n + 1) + std::lgamma(n1 + 1) +
                    std::lgamma(n - n1 + 1));
  };
  double p = 0;
  for (double x = std::max(0.0, m - n2); x <= std::min(n1, m); ++x)
    if (loi(x) <= loi(k1) * (1 + 1e-7)) p += loi(x);
  return std::min(1.0, p);
}

// What formula `m` computes from the cells it names, the way a spreadsheet
// does.
Valeur Calculer(const Formule& m, const Index_& ici,
                const Feuilles_& feuilles) {
  const std::vector<Valeur> a = Valeurs(m.a, ici, feuilles);
  const std::vector<Valeur> b =
      m.b.colonne ? Valeurs(m.b, ici, feuilles) : std::vector<Valeur>();
  const Valeur cle = m.cle.colonne ? Valeurs(m.cle, ici, feuilles).at(0)
                                   : Valeur{0, Resultat::Nombre, true};
  const bool stade = m.fonction == Fonction::EffectifStade ||
                     m.fonction == Fonction::EcartTypeStadeCompare ||
                     m.fonction == Fonction::NonNulsStade ||
                     m.fonction == Fonction::SommeStade ||
                     m.fonction == Fonction::EcartTypeStade ||
                     m.fonction == Fonction::MoyenneNonNulsStade ||
                     m.fonction == Fonction::MoyenneStade;
  // The values kept: a's, or b's where a is the stage asked.
  std::vector<double> x;
  for (size_t i = 0; i < a.size(); ++i) {
    if (stade && a[i].v != cle.v) continue;
    const Valeur& v = stade && !b.empty() ? b.at(i) : a[i];
    if (v.existe) x.push_back(v.v);
  }
  double somme = 0, non_nuls = 0;
  for (double v : x) somme += v, non_nuls += v != 0;
  const auto nombre = [](double v) {
    return Valeur{v, Resultat::Nombre, true};
  };
  const auto mot = [](Resultat r) { return Valeur{0, r, true}; };
  switch (m.fonction) {
    case Fonction::Moyenne:
      return nombre(somme / x.size());
    case Fonction::NbNonNul:
    case Fonction::NonNulsStade:
      return nombre(non_nuls);
    case Fonction::Somme:
    case Fonction::SommeStade:
      return nombre(somme);
    case Fonction::Nombre:
    case Fonction::EffectifStade:
      return nombre(double(x.size()));
    case Fonction::Quotient:
    case Fonction::QuotientStade:
      if (m.fonction == Fonction::QuotientStade && cle.v == 0)
        return mot(Resultat::AucunOeuf);
      if (a.at(0).v == 0) return mot(Resultat::Absent);
      return nombre(b.at(0).v / a.at(0).v);
    case Fonction::Renvoi:
      return a.at(0);
    case Fonction::MoyenneNonNuls:
    case Fonction::MoyenneNonNulsStade:
      if (stade && x.empty()) return mot(Resultat::AucunOeuf);
      if (non_nuls == 0) return mot(Resultat::Absent);
      return nombre(somme / non_nuls);
    case Fonction::EcartType:
    case Fonction::EcartTypeStade: {
      if (stade && x.empty()) return mot(Resultat::AucunOeuf);
      if (non_nuls < 2) return mot(Resultat::MoinsDeDeux);
      double carres = 0;
      for (double v : x)
        if (v != 0) carres += (v - somme / non_nuls) * (v - somme / non_nuls);
      return nombre(std::sqrt(carres / (non_nuls - 1)));
    }
    case Fonction::MoyenneStade:
      if (x.empty()) return mot(Resultat::AucunOeuf);
      return nombre(somme / x.size());
    case Fonction::Part:
      if (a.at(0).v == 0) return mot(Resultat::AucunOeuf);
      return nombre(b.at(0).v / a.at(0).v);
    case Fonction::TestWelch: {
      // Each side's nonzero cells of the stage, its stages in column B.
      std::vector<double> cotes[2];
      const Zone* zones[2] = {&m.a, &m.b};
      for (int i = 0; i < 2; ++i) {
        Zone stades = *zones[i];
        stades.colonne = 'B';
        const std::vector<Valeur> s = Valeurs(stades, ici, feuilles);
        const std::vector<Valeur> v = Valeurs(*zones[i], ici, feuilles);
        for (size_t j = 0; j < v.size(); ++j)
          if (s[j].v == cle.v && v[j].v != 0) cotes[i].push_back(v[j].v);
      }
      return nombre(PWelch(cotes[0], cotes[1]));
    }
    case Fonction::TexteP:
    case Fonction::DifferenceWelch:
    case Fonction::BasWelch:
    case Fonction::HautWelch: {
      // The row's figures and the reference's: eggs, eggs with cells,
      // mean and standard deviation over them.
      const auto voisine = [&](const Zone& z, int decalage) {
        Zone v = z;
        v.colonne = decalage < 0 ? 'C' : Decaler(z.colonne, decalage);
        return Valeurs(v, ici, feuilles).at(0);
      };
      if (voisine(m.b, -1).v == 0 || voisine(m.cle, -1).v == 0)
        return mot(Resultat::SansOeuf);
      if (a.at(0).v == -1) return mot(Resultat::MoinsDeTrois);
      if (a.at(0).v < 0) return mot(Resultat::SansEcart);
      if (m.fonction == Fonction::TexteP) return a.at(0);
      const double difference =
          voisine(m.b, kDecalageMoyenne).v - voisine(m.cle, kDecalageMoyenne).v;
      if (m.fonction == Fonction::DifferenceWelch) return nombre(difference);
      double e[2], n[2];
      const Zone* cotes[2] = {&m.b, &m.cle};
      for (int i = 0; i < 2; ++i) {
        n[i] = voisine(*cotes[i], 0).v;
        const double s = voisine(*cotes[i], kDecalageEcart).v;
        e[i] = s * s / n[i];
      }
      const double d = (e[0] + e[1]) * (e[0] + e[1]) /
                       (e[0] * e[0] / (n[0] - 1) + e[1] * e[1] / (n[1] - 1));
      // P(|T| > q) = I_{d/(d+q^2)}(d/2, 1/2) = 5 %.
      const double x = QuantileBeta(0.05, d / 2, 0.5);
      const double q = std::sqrt(d * (1 - x) / x);
      return nombre(difference + (m.fonction == Fonction::BasWelch ? -1 : 1) *
                                     q * std::sqrt(e[0] + e[1]));
    }
    case Fonction::BorneBasse:
    case Fonction::BorneHaute: {
      const double k = a.at(0).v, n = b.at(0).v;
      if (n == 0) return mot(Resultat::AucunOeuf);
      if (m.fonction == Fonction::BorneBasse)
        return nombre(k == 0 ? 0 : QuantileBeta(0.025, k, n - k + 1));
      return nombre(k == n ? 1 : QuantileBeta(0.975, k + 1, n - k));
    }
    case Fonction::TestFisher: {
      // The reference's eggs with cells in b, the row's in a, each row's
      // eggs in column C; the helper column is 0 to 100.
      Zone oeufs_a = m.a, oeufs_b = m.b;
      oeufs_a.colonne = oeufs_b.colonne = 'C';
      const double n_a = Valeurs(oeufs_a, ici, feuilles).at(0).v;
      const double n_b = Valeurs(oeufs_b, ici, feuilles).at(0).v;
      const std::vector<Valeur> tirages = Valeurs(m.cle, ici, feuilles);
      for (size_t j = 0; j < tirages.size(); ++j)
        EXPECT_EQ(double(j), tirages[j].v);
      EXPECT_EQ(size_t(NombreOeufsMax + 1), tirages.size());
      if (n_a == 0 || n_b == 0) return nombre(-1);
      return nombre(PFisher(b.at(0).v, n_b, a.at(0).v, n_a));
    }
    case Fonction::TexteReference:
      return mot(a.at(0).v == 0 ? Resultat::SansOeuf : Resultat::Reference);
    case Fonction::SommeMH: {
      // Each stage's first row (a number in A) pairs the reference's row
      // in a with the counting's in b; their eggs in column C.
      Zone stades = m.a, n_a = m.a, n_b = m.b;
      stades.colonne = 'A';
      n_a.colonne = n_b.colonne = 'C';
      const std::vector<Valeur> s = Valeurs(stades, ici, feuilles),
                                na = Valeurs(n_a, ici, feuilles),
                                nb = Valeurs(n_b, ici, feuilles);
      EXPECT_EQ(a.size(), b.size());
      double somme = 0;
      for (size_t j = 0; j < a.size(); ++j) {
        if (!s[j].existe || na[j].v == 0 || nb[j].v == 0) continue;
        const double ka = a[j].v, kb = b[j].v, sa = na[j].v - ka,
                     sb = nb[j].v - kb, n = na[j].v + nb[j].v;
        const double r = ka * sb / n, q = kb * sa / n;
        const double termes[7] = {
            r,
            q,
            (ka + sb) / n * r,
            (ka + sb) / n * q + (sa + kb) / n * r,
            (sa + kb) / n * q,
            ka - na[j].v * (ka + kb) / n,
            na[j].v * nb[j].v * (ka + kb) * (sa + sb) / (n * n * (n - 1))};
        somme += termes[m.terme];
      }
      return nombre(somme);
    }
    case Fonction::RapportMH:
    case Fonction::BasMH:
    case Fonction::HautMH:
    case Fonction::PMH: {
      double v[7];
      for (int j = 0; j < 7; ++j) {
        Zone z = m.a;
        z.colonne = Decaler(z.colonne, j);
        v[j] = Valeurs(z, ici, feuilles).at(0).v;
      }
      const double r = v[0], q = v[1];
      if (r + q == 0) return mot(Resultat::NonEstimable);
      if (m.fonction == Fonction::RapportMH)
        return r == 0 ? mot(Resultat::Infini) : nombre(q / r);
      if (m.fonction == Fonction::PMH) {
        // The chi-squared law of one degree's tail: erfc(sqrt(x / 2)).
        const double d = std::fabs(v[5]) - (std::fabs(v[5]) >= 0.5 ? 0.5 : 0);
        return nombre(std::erfc(std::sqrt(d * d / v[6] / 2)));
      }
      if (r == 0 || q == 0) return mot(Resultat::NonEstimable);
      const double ecart = std::sqrt(v[2] / (2 * r * r) + v[3] / (2 * r * q) +
                                     v[4] / (2 * q * q));
      const double z = 1.959963984540054;  // R's qnorm(0.975)
      return nombre(std::exp(std::log(q / r) +
                             (m.fonction == Fonction::BasMH ? -z : z) * ecart));
    }
    case Fonction::Controle: {
      // Each egg's row times its code, times the counting's place.
      Zone av = m.a, ar = m.a;
      av.colonne = Decaler(m.a.colonne, 1);
      ar.colonne = Decaler(m.a.colonne, 2);
      const std::vector<Valeur> vav = Valeurs(av, ici, feuilles),
                                var = Valeurs(ar, ici, feuilles);
      double somme = 0;
      for (size_t j = 0; j < a.size(); ++j)
        somme += double(m.a.debut + int32_t(j)) *
                 (a[j].v + 997 * vav[j].v + 994009 * var[j].v);
      return nombre(m.terme * somme);
    }
    case Fonction::Recalculer:
      if (a.at(0).v != b.at(0).v) return mot(Resultat::ARecalculer);
      return cle;
    case Fonction::TexteFisher:
      if (a.at(0).v < 0) return mot(Resultat::SansOeuf);
      return a.at(0);
    case Fonction::EcartTypeCompare:
    case Fonction::EcartTypeStadeCompare: {
      if (m.fonction == Fonction::EcartTypeStadeCompare && x.empty())
        return mot(Resultat::AucunOeuf);
      if (non_nuls == 0) return mot(Resultat::Absent);
      Formule ecart = m;
      ecart.fonction = m.fonction == Fonction::EcartTypeCompare
                           ? Fonction::EcartType
                           : Fonction::EcartTypeStade;
      return Calculer(ecart, ici, feuilles);
    }
    case Fonction::NombreDeux: {
      double n = 0;
      for (const Zone* z : {&m.a, &m.b})
        for (int pole = 0; pole < 2; ++pole) {
          Zone colonne = *z;
          colonne.colonne = Decaler(z->colonne, kFiguresPole * pole);
          for (const Valeur& v : Valeurs(colonne, ici, feuilles))
            n += v.existe && v.r == Resultat::Nombre;
        }
      return nombre(n);
    }
  }
  return {0, Resultat::Nombre, false};
}

// Recomputes every formula of both sheets from the cells it names, and
// checks that the blocks hold exactly the eggs of their stage.
void Evaluer(const Feuille& f, const TablesComptage& t) {
  const Index_ comptage = Index(f.comptage), resume = Index(f.resume);
  const Feuilles_ feuilles = {{kFeuilleComptage, &comptage}};
  std::vector<int32_t> vus(t.NombreOeufs + 1, 0);
  for (const Onglet* o : {&f.comptage, &f.resume}) {
    int32_t ligne = 0;
    Colonne col = 0;
    for (const Cellule& c : o->cellules) {
      const string ou = NomColonne(c.colonne) + std::to_string(c.ligne);
      EXPECT_TRUE(c.ligne > ligne || (c.ligne == ligne && c.colonne >= col))
          << "cells in order at " << ou;
      EXPECT_LE(c.ligne, o->lignes);
      ligne = c.ligne;
      col = c.colonne;
      if (c.genre != Genre::Calcul) continue;
      const Formule& m = c.formule;
      const Valeur v =
          Calculer(m, o == &f.comptage ? comptage : resume, feuilles);
      EXPECT_EQ(v.r, m.resultat) << ou;
      if (v.r == Resultat::Nombre) {
        EXPECT_NEAR(v.v, m.valeur, 1e-9 * (1 + std::fabs(v.v))) << ou;
      }
      // In the workbook, a block's counts are its eggs' own cells in the
      // table of eggs.
      if (o == &f.comptage && m.fonction == Fonction::Renvoi) {
        const auto n = static_cast<int32_t>(Lire(comptage, 'A', c.ligne).v);
        EXPECT_EQ(kLigneOeuf1 - 1 + n, m.a.debut) << ou;
        EXPECT_EQ(c.colonne + 1, m.a.colonne) << ou;
      }
      if (o != &f.comptage || m.fonction != Fonction::NbNonNul ||
          m.a.colonne != 'B')
        continue;
      // A block's eggs: all of its stage, each in one block only.
      const double s = Lire(comptage, 'B', m.a.debut - 2).v;
      for (int32_t l = m.a.debut; l <= m.a.fin; ++l) {
        const auto n = static_cast<int32_t>(Lire(comptage, 'A', l).v);
        EXPECT_EQ(s, t.StadeOeuf[n]) << ou;
        ++vus[n];
      }
    }
  }
  for (int32_t n = 1; n <= t.NombreOeufs; ++n)
    EXPECT_EQ(t.StadeOeuf[n] >= 1 && t.StadeOeuf[n] <= NombreStades ? 1 : 0,
              vus[n])
        << "egg " << n;
  // The summary's rows: every stage from 1 to 12, then each other that has
  // eggs, in order, each keyed by its number.
  std::vector<int32_t> attendus, avec_oeufs;
  for (int32_t s = 1; t.NombreOeufs > 0 && s <= NombreStades; ++s)
    attendus.push_back(s);
  for (int32_t n = 1; n <= t.NombreOeufs; ++n)
    avec_oeufs.push_back(t.StadeOeuf[n]);
  std::sort(avec_oeufs.begin(), avec_oeufs.end());
  avec_oeufs.erase(std::unique(avec_oeufs.begin(), avec_oeufs.end()),
                   avec_oeufs.end());
  for (int32_t s : avec_oeufs)
    if (s > NombreStades) attendus.push_back(s);
  std::map<int32_t, int32_t> ligne_du_stade;
  for (size_t i = 0; i < attendus.size(); ++i) {
    const Cellule& a = *resume.find("A" + std::to_string(2 + i))->second;
    EXPECT_EQ(Genre::Nombre, a.genre) << i;
    EXPECT_EQ(attendus[i], a.nombre) << i;
    ligne_du_stade[attendus[i]] = static_cast<int32_t>(2 + i);
  }
  // The chart draws the means of the stages that have eggs, as plain
  // numbers under their headers, from row 3.
  const Graphique& g = f.graphique;
  EXPECT_EQ(!avec_oeufs.empty(), g.present);
  if (!g.present) return;
  EXPECT_EQ(3, g.premiere);
  EXPECT_EQ(2 + static_cast<int32_t>(avec_oeufs.size()), g.derniere);
  for (int32_t l = g.premiere; l <= g.derniere; ++l) {
    const int32_t stade = avec_oeufs[l - g.premiere];
    EXPECT_EQ(stade, Lire(resume, g.categories, l).v) << l;
    const int32_t table = ligne_du_stade.at(stade);
    for (int p = 0; p < 2; ++p) {
      const Valeur moyenne = Lire(resume, static_cast<char>('G' + p), table);
      const Valeur dessin = Lire(resume, g.serie[p].valeurs, l);
      EXPECT_EQ(moyenne.r == Resultat::Nombre, dessin.existe) << l;
      if (dessin.existe) {
        EXPECT_EQ(moyenne.v, dessin.v) << l;
      }
    }
  }
}

std::vector<Oeuf> Cent() {
  std::vector<Oeuf> oeufs;
  for (int32_t n = 1; n <= NombreOeufsMax; ++n)
    oeufs.push_back({n % 14 + 1, n % 3, n});  // stages 1 to 14
  return oeufs;
}

TEST(DisposerFeuille, RowsRangesAndValues) {
  const std::vector<Oeuf> guide = {
      {1, 0, 0}, {1, 4, 0}, {3, 2, 6}, {1, 5, 5}, {3, 0, 0}};
  const int32_t m = std::numeric_limits<int32_t>::min();
  static const struct {
    const char* nom;
    std::vector<Oeuf> oeufs;
    int32_t lignes;                            // rows of "Comptage"
    int32_t resume;                            // rows of "Résumé par stade"
    std::map<string, string> comptage, recap;  // cells looked at
  } cas[] = {
      {"no eggs",
       {},
       7,
       1,
       {{"A5", "Moyennes pour les 0 Oeufs"},
        {"B5", ""},  // no formula over an empty range
        {"D5", ""},
        {"B7", "Tableaux par stades"}},
       {{"H1", "Moyenne AR (œufs avec cellules)"},
        {"L1", "Valeurs du graphique (figées à l'enregistrement)"},
        {"A2", "(none)"}}},
      {"one egg",
       {{2, 0, -4}},
       17,
       15,
       {{"A5", "1"},
        {"D6", "=MOYENNE(D5:D5) = -4"},
        {"B10", "2"},
        {"B12", "0"},
        {"C14", "=NB.SI(C12:C12;\"<>0\") = 1"},
        {"B16", "=SI(B14=0;\"Absent\";B15/B14) = Absent"},
        {"C16", "=SI(C14=0;\"Absent\";C15/C14) = -4"}},
       // Every stage from 1 to 12 has its row, keyed by its number.
       {{"A2", "1"},
        {"B2", "=COUNTIF(Comptage!B5:B5,A2) = 0"},
        {"G2", "=IF(B2=0,\"Aucun œuf\",IF(C2=0,\"Absent\",E2/C2)) = Aucun œuf"},
        {"A3", "2"},
        {"B3", "=COUNTIF(Comptage!B5:B5,A3) = 1"},
        {"D3", "=SUMPRODUCT((Comptage!B5:B5=A3)*(Comptage!D5:D5<>0)) = 1"},
        {"G3", "=IF(B3=0,\"Aucun œuf\",IF(C3=0,\"Absent\",E3/C3)) = Absent"},
        {"H3", "=IF(B3=0,\"Aucun œuf\",IF(D3=0,\"Absent\",F3/D3)) = -4"},
        {"A13", "12"},
        {"L2", "Stade"},
        {"M2", "Moyenne AV"},
        {"N2", "Moyenne AR"},
        {"L3", "2"},
        {"M3", "(none)"},  // no bar where the mean is "Absent"
        {"N3", "-4"},
        {"L4", "(none)"},
        {"A14", "Tous les œufs"},
        {"B14", "=COUNT(Comptage!B5:B5) = 1"},
        {"D14", "=COUNTIF(Comptage!D5:D5,\"<>0\") = 1"},
        {"G14",
         "=IF(B14=0,\"Aucun œuf\",IF(C14=0,\"Absent\",E14/C14)) = Absent"},
        // A deviation needs two eggs with cells.
        {"J14",
         "=IF(COUNTIF(Comptage!D5:D5,\"<>0\")<2,\"n < 2\",SQRT(MAX(0,(SUMSQ("
         "Comptage!D5:D5)-SUM(Comptage!D5:D5)^2/COUNTIF(Comptage!D5:D5,"
         "\"<>0\"))/(COUNTIF(Comptage!D5:D5,\"<>0\")-1)))) = n < 2"},
        {"A15",
         "Les moyennes de ce résumé portent sur les œufs qui ont des cellules "
         "au pôle ; la ligne « Moyennes pour les 1 œufs » de la feuille "
         "Comptage porte sur tous les œufs. Les chiffres suivent une "
         "correction faite dans le tableau des œufs ; le graphique garde les "
         "valeurs de l'enregistrement."}}},
      {"the guide's five eggs",
       guide,
       33,
       15,
       {{"B10", "=MOYENNE(B5:B9) = 1.8"},
        {"A14", "Stade"},
        {"A20", "3"},
        {"B20", "=NB.SI(B16:B18;\"<>0\") = 2"},
        {"C21", "=SOMME(C16:C18) = 5"},
        {"B22", "=SI(B20=0;\"Absent\";B21/B20) = 4.5"},
        {"A27", "3"},
        {"C32", "=SI(C30=0;\"Absent\";C31/C30) = 6"},
        {"A33", "(none)"}},
       {{"B1", "Nbre d'œufs"},
        {"B2", "=COUNTIF(Comptage!B5:B9,A2) = 3"},
        {"B4", "=COUNTIF(Comptage!B5:B9,A4) = 2"},
        {"G2", "=IF(B2=0,\"Aucun œuf\",IF(C2=0,\"Absent\",E2/C2)) = 4.5"},
        {"I2",
         "=IF(COUNTIF(Comptage!B5:B9,A2)=0,\"Aucun œuf\",IF(SUMPRODUCT(("
         "Comptage!B5:B9=A2)*(Comptage!C5:C9<>0))<2,\"n < 2\",SQRT(MAX(0,("
         "SUMPRODUCT((Comptage!B5:B9=A2)*Comptage!C5:C9^2)-SUMIF(Comptage!B5:"
         "B9,A2,Comptage!C5:C9)^2/SUMPRODUCT((Comptage!B5:B9=A2)*(Comptage!C5:"
         "C9<>0)))/(SUMPRODUCT((Comptage!B5:B9=A2)*(Comptage!C5:C9<>0))-1)))))"
         " = 0.707107"},
        {"J2",
         "=IF(COUNTIF(Comptage!B5:B9,A2)=0,\"Aucun œuf\",IF(SUMPRODUCT(("
         "Comptage!B5:B9=A2)*(Comptage!D5:D9<>0))<2,\"n < 2\",SQRT(MAX(0,("
         "SUMPRODUCT((Comptage!B5:B9=A2)*Comptage!D5:D9^2)-SUMIF(Comptage!"
         "B5:B9,A2,Comptage!D5:D9)^2/SUMPRODUCT((Comptage!B5:B9=A2)*("
         "Comptage!D5:D9<>0)))/(SUMPRODUCT((Comptage!B5:B9=A2)*(Comptage!"
         "D5:D9<>0))-1))))) = n < 2"},
        {"G3", "=IF(B3=0,\"Aucun œuf\",IF(C3=0,\"Absent\",E3/C3)) = Aucun œuf"},
        {"L3", "1"},
        {"M3", "4.5"},
        {"L4", "3"},
        {"M4", "2"},
        {"N4", "6"},
        {"I14",
         "=IF(COUNTIF(Comptage!C5:C9,\"<>0\")<2,\"n < 2\",SQRT(MAX(0,(SUMSQ("
         "Comptage!C5:C9)-SUM(Comptage!C5:C9)^2/COUNTIF(Comptage!C5:C9,"
         "\"<>0\"))/(COUNTIF(Comptage!C5:C9,\"<>0\")-1)))) = 1.52753"},
        {"J14",
         "=IF(COUNTIF(Comptage!D5:D9,\"<>0\")<2,\"n < 2\",SQRT(MAX(0,("
         "SUMSQ(Comptage!D5:D9)-SUM(Comptage!D5:D9)^2/COUNTIF(Comptage!"
         "D5:D9,\"<>0\"))/(COUNTIF(Comptage!D5:D9,\"<>0\")-1)))) = "
         "0.707107"},
        {"A15",
         "Les moyennes de ce résumé portent sur les œufs qui ont des cellules "
         "au pôle ; la ligne « Moyennes pour les 5 œufs » de la feuille "
         "Comptage porte sur tous les œufs. Les chiffres suivent une "
         "correction faite dans le tableau des œufs ; le graphique garde les "
         "valeurs de l'enregistrement."}}},
      {"a stage above 12",
       {{13, m, 9}, {2, 0, -4}},
       18,
       16,
       {{"B5", "13"},
        {"C5", "-2147483648"},
        {"C7", "=MOYENNE(C5:C6) = -1.07374e+09"},
        {"B11", "2"},
        {"A13", "2"}},
       {{"A3", "2"},
        // Keyed by its number, not by its first egg's stage cell.
        {"A14", "13"},
        {"B14", "=COUNTIF(Comptage!B5:B6,A14) = 1"},
        {"C14", "=SUMPRODUCT((Comptage!B5:B6=A14)*(Comptage!C5:C6<>0)) = 1"},
        {"F14", "=SUMIF(Comptage!B5:B6,A14,Comptage!D5:D6) = 9"},
        {"G14",
         "=IF(B14=0,\"Aucun œuf\",IF(C14=0,\"Absent\",E14/C14)) = "
         "-2.14748e+09"},
        {"A15", "Tous les œufs"},
        {"L3", "2"},
        {"L4", "13"},
        {"N4", "9"}}},
      {"100 eggs over every stage",
       Cent(),
       7 + 100 + 12 * 8 + 86,
       17,
       {{"A105", "Moyennes pour les 100 Oeufs"},
        {"D105", "=MOYENNE(D5:D104) = 50.5"},
        {"B109", "1"},
        {"A111", "14"},
        {"B111", "2"}},
       {{"A13", "12"},
        {"A14", "13"},
        {"I15",
         "=IF(COUNTIF(Comptage!B5:B104,A15)=0,\"Aucun œuf\",IF(SUMPRODUCT(("
         "Comptage!B5:B104=A15)*(Comptage!C5:C104<>0))<2,\"n < 2\",SQRT(MAX("
         "0,(SUMPRODUCT((Comptage!B5:B104=A15)*Comptage!C5:C104^2)-SUMIF("
         "Comptage!B5:B104,A15,Comptage!C5:C104)^2/SUMPRODUCT((Comptage!B5:"
         "B104=A15)*(Comptage!C5:C104<>0)))/(SUMPRODUCT((Comptage!B5:B104=A15)"
         "*(Comptage!C5:C104<>0))-1))))) = 0.547723"},
        {"A16", "Tous les œufs"}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const TablesComptage t = Tables(c.oeufs);
    Feuille f;
    DisposerFeuille(t, f);
    EXPECT_EQ(c.lignes, f.comptage.lignes);
    EXPECT_EQ(c.resume, f.resume.lignes);
    EXPECT_EQ(c.resume > 1, f.graphique.present);
    for (const auto& onglet : {std::make_pair(&f.comptage, &c.comptage),
                               std::make_pair(&f.resume, &c.recap)}) {
      const auto index = Index(*onglet.first);
      const Syntaxe syntaxe =
          onglet.first == &f.comptage ? Syntaxe::Csv : Syntaxe::Classeur;
      for (const auto& attendu : *onglet.second) {
        auto it = index.find(attendu.first);
        // The .csv's cell where a row holds both.
        while (it != index.end() && it->first == attendu.first &&
               it->second->rendu == Rendu::ClasseurSeul &&
               syntaxe == Syntaxe::Csv)
          ++it;
        const string lu = it == index.end() || it->first != attendu.first
                              ? "(none)"
                              : Decrire(*it->second, syntaxe);
        EXPECT_EQ(attendu.second, lu) << attendu.first;
      }
    }
    Evaluer(f, t);
    // A Feuille used again holds the new counting alone.
    DisposerFeuille(Tables({}), f);
    EXPECT_EQ(7, f.comptage.lignes);
  }
}

// No cell is longer than the renderers' room for one, even with the
// longest numbers.
TEST(DisposerFeuille, EveryCellFitsItsRoom) {
  const int32_t m = std::numeric_limits<int32_t>::min();
  // Every egg in one block (its rows the furthest down), and 50 stages
  // above 12 with two eggs each (the summary's longest formulas).
  std::vector<Oeuf> un_bloc(NombreOeufsMax, Oeuf{12, m, m}), au_dela;
  for (int32_t n = 0; n < NombreOeufsMax; ++n)
    au_dela.push_back({std::numeric_limits<int32_t>::max() - n / 2, m, 1});
  for (const auto& oeufs : {un_bloc, au_dela}) {
    Feuille f;
    DisposerFeuille(Tables(oeufs), f);
    for (const Cellule& c : f.comptage.cellules)
      EXPECT_LE(Texte(c, Syntaxe::Csv).size(), kLongueurCelluleCsvMax)
          << c.colonne << c.ligne;
    for (const Onglet* o : {&f.comptage, &f.resume})
      for (const Cellule& c : o->cellules)
        EXPECT_LE(Texte(c, Syntaxe::Classeur).size(), kLongueurCelluleMax)
            << c.colonne << c.ligne;
  }
  // A comparison's formulas name its countings' sheets, 31 characters of
  // three bytes each: its standard deviations name them eleven times.
  string long_nom;
  for (int i = 0; i < 31; ++i) long_nom += "€";
  std::vector<ComptageCompare> comptages = {
      {Tables(au_dela), long_nom + "1.csv", ""},
      {Tables(un_bloc), long_nom + "2", ""}};
  Comparaison cmp;
  DisposerComparaison(comptages, cmp);
  std::vector<const Onglet*> onglets = {&cmp.comparaison};
  for (const Onglet& o : cmp.feuilles) onglets.push_back(&o);
  for (const Onglet* o : onglets)
    for (const Cellule& c : o->cellules) {
      if (c.genre != Genre::Calcul) continue;
      std::vector<char> texte(4 * kLongueurCelluleMax);
      const char* fin = EcrireFormule(texte.data(), c.formule,
                                      Syntaxe::Classeur, cmp.noms.data());
      EXPECT_LE(size_t(fin - texte.data()), kLongueurCelluleMax)
          << c.colonne << c.ligne;
    }
}

// The cell the workbook shows at `ou`.
const Cellule& DuClasseur(const Index_& index, const string& ou) {
  for (auto it = index.find(ou); it != index.end() && it->first == ou; ++it)
    if (it->second->rendu != Rendu::CsvSeul) return *it->second;
  static const Cellule vide{};
  ADD_FAILURE() << "no cell at " << ou;
  return vide;
}

// A sheet's name comes from its file's, made one a spreadsheet takes.
TEST(NomsDeFeuilles, FromTheFilesNames) {
  const string quarante(40, 'x');
  const string trente_et_un_e = [] {
    string e;
    for (int i = 0; i < 31; ++i) e += "é";
    return e;
  }();
  const auto emojis = [](int n) {
    string e;
    for (int i = 0; i < n; ++i) e += "\xf0\x9f\x90\x9b";  // U+1F41B
    return e;
  };
  const struct {
    std::vector<string> fichiers, noms;
  } cas[] = {
      {{"lot A.csv", "dossier/Lot B.CSV"}, {"lot A", "Lot B"}},
      {{"a?b[c]:d*e.csv", "x*y.csv"}, {"a_b_c__d_e", "x_y"}},
      {{quarante + ".csv"}, {string(31, 'x')}},
      {{"Lot.csv", "LOT.csv", "lot.csv"}, {"Lot", "LOT (2)", "lot (3)"}},
      {{"comparaison.csv", "History.csv"}, {"comparaison (2)", "History (2)"}},
      {{quarante + "a.csv", quarante + "b.csv"},
       {string(31, 'x'), string(27, 'x') + " (2)"}},
      {{"'x'.csv", "\xe9t\xe9.csv", ".csv"}, {"_x_", "_t_", "_"}},
      {{"Été.csv", "été.csv"}, {"Été", "été (2)"}},
      {{trente_et_un_e + "é.csv"}, {trente_et_un_e}},
      {{"tab\there.csv", "a.csv.csv"}, {"tab_here", "a.csv"}},
      // An inner apostrophe too: some spreadsheets refuse 'l''oeuf'!A1.
      {{"lot d'essai.csv", "a'.CsV"}, {"lot d_essai", "a_"}},
      // Names of any bytes: the ending compared as bytes, a cut character
      // at the end, Latin-1, a lone continuation byte, an overlong form.
      {{"\xc3\xa9"
        "123",
        "essai-\xc3", "lot-\xe9.csv",
        "\x80"
        "abc.csv",
        "\xc0\xaf.csv", "\xe2\x82.csv"},
       {"\xc3\xa9"
        "123",
        "essai-_", "lot-_", "_abc", "__", "__ (2)"}},
      // Characters beyond U+FFFF count two units: 16 of them make 32.
      {{emojis(16) + ".csv", emojis(14) + "xyz.csv", emojis(15) + ".csv"},
       {emojis(15), emojis(14) + "xyz", emojis(13) + " (2)"}},
      // Greek, whose capitals Excel compares by their upper case: a final
      // sigma is the other sigma, a tonos' capital its small letter's.
      {{"Λότος.csv", "λότος.csv"}, {"Λότος", "λότος (2)"}},
      {{"ΛΌΤΟΣ.csv", "λότος.csv", "λότοσ.csv", "Ϊ.csv", "ϊ.csv"},
       {"ΛΌΤΟΣ", "λότος (2)", "λότοσ (3)", "Ϊ", "ϊ (2)"}},
      {{"ΆΈΉΊΎΏ.csv", "άέήίύώ.csv"}, {"ΆΈΉΊΎΏ", "άέήίύώ (2)"}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.noms, NomsDeFeuilles(c.fichiers)) << c.fichiers[0];
  }
  // Two files of one name in two folders: each sheet says its folder, cut
  // first; in one folder, or without their paths, only made unique.
  const struct {
    std::vector<string> fichiers, chemins, noms;
  } dossiers[] = {
      {{"15-12/lot A.csv", "../16-12/lot A.csv", "b.csv"},
       {"/l/15-12/lot A.csv", "/l/16-12/lot A.csv", "/l/16-12/b.csv"},
       {"15-12 lot A", "16-12 lot A", "b"}},
      {{"lot A.csv", "lot A.xlsx"},
       {"/l/lot A.csv", "/l/lot A.xlsx"},
       {"lot A", "lot A (2)"}},
      {{"x/lot A.csv", "y/LOT A.xlsx", "lot A.csv"},
       {"/l/x/lot A.csv", "/l/y/LOT A.xlsx", "/lot A.csv"},
       {"x lot A", "y LOT A", "lot A"}},
      {{"a/" + quarante + "/lot A.csv", "b/lot A.csv"},
       {"/a/" + quarante + "/lot A.csv", "/b/lot A.csv"},
       {string(25, 'x') + " lot A", "b lot A"}},
      {{"a/" + quarante + ".csv", "b/" + quarante + ".csv"},
       {"/a/" + quarante + ".csv", "/b/" + quarante + ".csv"},
       {string(31, 'x'), string(27, 'x') + " (2)"}},
      {{"p/q/lot A.csv", "r/q/lot A.csv"},
       {"/p/q/lot A.csv", "/r/q/lot A.csv"},
       {"q lot A", "q lot A (2)"}},
      {{"données.csv", "Données.xlsx", "a/données.csv"},
       {"/données.csv", "/Données.xlsx", "/a/données.csv"},
       {"données (2)", "Données (3)", "a données"}},
      // Twelve emojis (24 units) in folders of 18 units: 43 before the
      // cut, which keeps "x" and two emojis of the folder, no emoji split.
      {{"x" + emojis(8) + "a/" + emojis(12) + ".csv",
        "x" + emojis(8) + "b/" + emojis(12) + ".csv"},
       {"/l/x" + emojis(8) + "a/" + emojis(12) + ".csv",
        "/l/x" + emojis(8) + "b/" + emojis(12) + ".csv"},
       {"x" + emojis(2) + " " + emojis(12),
        "x" + emojis(2) + " " + emojis(10) + " (2)"}},
  };
  for (const auto& c : dossiers) {
    const std::vector<string> noms = NomsDeFeuilles(c.fichiers, c.chemins);
    EXPECT_EQ(c.noms, noms) << c.fichiers[0];
    for (const string& nom : noms) {
      EXPECT_TRUE(EstUtf8(nom)) << nom;
      EXPECT_LE(Unites(nom), 31) << nom;
    }
  }
}

// A file's name in a cell: valid UTF-8 whatever its bytes, or the
// workbook's XML would not be read at all.
TEST(TexteDeNom, AnyBytesGiveValidText) {
  const string fffd = "\xEF\xBF\xBD";
  const struct {
    string nom, texte;
  } cas[] = {
      {"dossier/témoin.csv", "dossier/témoin.csv"},
      {"lot-\xe9.csv", "lot-" + fffd + ".csv"},
      {"coup\xc3", "coup" + fffd},
      {"\x80x", fffd + "x"},
      {"tab\there\x7f", "tab" + fffd + "here" + fffd},
      {"\xf0\x9f\x90\x9b", "\xf0\x9f\x90\x9b"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.texte, TexteDeNom(c.nom)) << c.nom;
}

// Holm's adjusted p values of `p` (negative: no test), computed here.
std::vector<double> Holm(const std::vector<double>& p) {
  std::vector<double> tries;
  for (double v : p)
    if (v >= 0) tries.push_back(v);
  std::sort(tries.begin(), tries.end());
  const double m = double(tries.size());
  std::vector<double> ajustes;
  for (double v : p) {
    double plus_grand = 0;
    for (size_t j = 0; j < tries.size() && tries[j] <= v; ++j)
      plus_grand = std::max(plus_grand, (m - double(j)) * tries[j]);
    ajustes.push_back(v < 0 ? v : std::min(1.0, plus_grand));
  }
  return ajustes;
}

// Reads the comparison back: every formula recomputed from the cells it
// names on its sheets, every figure against one computed here from the
// eggs (the p values by this test's own t distribution, Holm's by its own
// step-down), the charts' copies and labels, sheet « Données ».
TEST(DisposerComparaison, EveryFigureFromItsCounting) {
  std::vector<ComptageCompare> comptages(3);
  // Stage 1 has 2, 3 and 4 eggs with cells at AV; stage 2 none at AR in
  // the first; 5 the first's only; 14 above 12; stage 3 of the second has
  // 1 egg with cells; stage 4 a test with no spread (all 3 cells equal on
  // both sides), stage 6 many eggs.
  std::vector<Oeuf> temoin = {{1, 4, 2}, {2, 6, 0}, {1, 8, 3}, {5, 2, 2},
                              {1, 0, 4}, {4, 3, 1}, {4, 3, 2}, {4, 3, 3},
                              {2, 5, 0}, {2, 7, 0}, {1, 5, 5}};
  std::vector<Oeuf> traite = {{2, 3, 3}, {14, 9, 1}, {2, 5, 0}, {1, 0, 7},
                              {1, 6, 1}, {1, 9, 2},  {1, 2, 0}, {3, 4, 0},
                              {4, 3, 5}, {4, 3, 6},  {4, 3, 1}, {2, 1, 1}};
  for (int n = 0; n < 12; ++n) {
    temoin.push_back({6, 3 + n % 5, n % 3});
    traite.push_back({6, 5 + n % 4, (n + 1) % 3});
  }
  comptages[0] = {Tables(temoin), "témoin.csv", ""};
  comptages[1] = {Tables(traite), "dossier/traité?.csv", ""};
  comptages[2] = {Tables({{3, 0, 0}, {3, 0, 0}, {1, 7, 7}}), "TÉMOIN.csv", ""};
  // A workbook tells its counting's start; a .csv does not.
  comptages[1].debut_connu = true;
  comptages[1].debut = {2026, 12, 15, 14, 30, 12};
  Comparaison cmp;
  DisposerComparaison(comptages, cmp);
  ASSERT_EQ((std::vector<string>{"témoin", "traité_", "TÉMOIN (2)"}), cmp.noms);
  std::vector<Index_> index;
  for (const Onglet& o : cmp.feuilles) index.push_back(Index(o));
  Feuilles_ feuilles;
  for (size_t i = 0; i < index.size(); ++i)
    feuilles[kFeuilleComparee + int(i)] = &index[i];
  const Index_ ici = Index(cmp.comparaison), donnees = Index(cmp.donnees);
  int formules = 0;
  std::vector<const Onglet*> onglets = {&cmp.comparaison, &cmp.donnees};
  for (const Onglet& o : cmp.feuilles) onglets.push_back(&o);
  for (const Onglet* o : onglets) {
    int32_t ligne = 0;
    Colonne col = 0;
    const Index_ lui = Index(*o);
    for (const Cellule& c : o->cellules) {
      const string ou = NomColonne(c.colonne) + std::to_string(c.ligne);
      EXPECT_TRUE(c.ligne > ligne || (c.ligne == ligne && c.colonne >= col))
          << "cells in order at " << ou;
      ligne = c.ligne;
      col = c.colonne;
      if (c.genre != Genre::Calcul) continue;
      const Valeur v = Calculer(c.formule, lui, feuilles);
      EXPECT_FALSE(std::isnan(v.v)) << ou;  // no range left empty
      EXPECT_EQ(v.r, c.formule.resultat) << ou;
      EXPECT_NEAR(v.v, c.formule.valeur, 1e-12 * (1 + std::fabs(v.v))) << ou;
      ++formules;
    }
  }
  EXPECT_GT(formules, 400);
  // Row 2 of each counting's sheet names its file where a single
  // workbook dates its start.
  EXPECT_EQ("dossier/traité?.csv",
            Texte(DuClasseur(Index(cmp.feuilles[1]), "B2"), Syntaxe::Classeur));
  EXPECT_EQ("Référence : témoin (le premier fichier donné)",
            Texte(DuClasseur(ici, "A1"), Syntaxe::Classeur));
  // The rows: every stage some counting has, a row per counting, then
  // every egg's; the stage on its first row only, a rule above it.
  const std::vector<int32_t> stades = {1, 2, 3, 4, 5, 6, 14};
  const int k = 3;
  // Each figure against the eggs; the tests' p values.
  std::vector<double> p_values, p_fisher;
  for (size_t r = 0; r <= stades.size(); ++r)
    for (int i = 0; i < k; ++i) {
      const bool tous = r == stades.size();
      const int32_t ligne = cmp.premiere + int32_t(r) * k + i;
      const string ou = std::to_string(ligne);
      const Valeur a = Lire(ici, 'A', ligne);
      if (i == 0 && !tous) {
        EXPECT_EQ(stades[r], a.v) << ou;
      } else if (i == 0) {
        EXPECT_EQ("Tous stades confondus",
                  Texte(DuClasseur(ici, "A" + ou), Syntaxe::Classeur));
      } else {
        EXPECT_FALSE(a.existe) << ou;
      }
      EXPECT_EQ(cmp.noms[i],
                Texte(DuClasseur(ici, "B" + ou), Syntaxe::Classeur));
      for (const char* c : {"A", "B", "C", "D", "J", "Q"}) {
        const auto it = ici.find(c + ou);
        if (it != ici.end()) {
          EXPECT_EQ(i == 0 && r > 0, it->second->filet) << c << ou;
        }
      }
      const TablesComptage& t = comptages[i].tables;
      std::vector<int32_t> du_stade;
      for (int32_t n = 1; n <= t.NombreOeufs; ++n)
        if (tous || t.StadeOeuf[n] == stades[r]) du_stade.push_back(n);
      EXPECT_EQ(du_stade.size(), Lire(ici, 'C', ligne).v) << ou;
      for (int p = 0; p < 2; ++p) {
        const Colonne col = Decaler('D', kFiguresPole * p);
        const auto figure = [&](int f) {
          return Lire(ici, Decaler(col, f), ligne);
        };
        std::vector<double> x, tout;
        for (int32_t n : du_stade) {
          const int32_t c = p == 0 ? t.CellAV[n] : t.CellAR[n];
          tout.push_back(c);
          if (c != 0) x.push_back(c);
        }
        const string pole = ou + (p == 0 ? " AV" : " AR");
        EXPECT_EQ(x.size(), figure(0).v) << pole;
        const Resultat aucun =
            du_stade.empty() ? Resultat::AucunOeuf : Resultat::Nombre;
        EXPECT_EQ(aucun, figure(1).r) << pole;
        EXPECT_EQ(aucun != Resultat::Nombre ? aucun
                  : x.empty()               ? Resultat::Absent
                                            : Resultat::Nombre,
                  figure(5).r)
            << pole;
        EXPECT_EQ(aucun != Resultat::Nombre ? aucun
                  : x.empty()               ? Resultat::Absent
                  : x.size() < 2            ? Resultat::MoinsDeDeux
                                            : Resultat::Nombre,
                  figure(6).r)
            << pole;
        EXPECT_EQ(aucun, figure(7).r) << pole;
        for (int b = 2; b <= 3; ++b) EXPECT_EQ(aucun, figure(b).r) << pole;
        double somme = 0, carres = 0;
        for (double v : x) somme += v;
        for (double v : x)
          carres += (v - somme / x.size()) * (v - somme / x.size());
        if (aucun == Resultat::Nombre) {
          const double n = double(tout.size()), kx = double(x.size());
          EXPECT_DOUBLE_EQ(kx / n, figure(1).v) << pole;
          EXPECT_DOUBLE_EQ(somme / n, figure(7).v) << pole;
          // The exact interval: where the binomial's tail is 2.5 %.
          EXPECT_NEAR(kx == 0 ? 0 : QuantileBeta(0.025, kx, n - kx + 1),
                      figure(2).v, 1e-12)
              << pole;
          EXPECT_NEAR(kx == n ? 1 : QuantileBeta(0.975, kx + 1, n - kx),
                      figure(3).v, 1e-12)
              << pole;
        }
        if (figure(5).r == Resultat::Nombre) {
          EXPECT_DOUBLE_EQ(somme / x.size(), figure(5).v) << pole;
        }
        if (figure(6).r == Resultat::Nombre) {
          EXPECT_DOUBLE_EQ(std::sqrt(carres / (x.size() - 1)), figure(6).v)
              << pole;
        }
        // The tests: the reference's own rows, every egg's rows, and the
        // others against the reference's eggs of the stage.
        const string p_ou = NomColonne(Decaler(col, 11)) + ou;
        const string fisher_ou = NomColonne(Decaler(col, 4)) + ou;
        const Cellule& montre = DuClasseur(ici, p_ou);
        if (tous || i == 0) {
          // The reference's row of a stage it lacks: no test there.
          const char* attendu = tous ? "non testé (stades mêlés)"
                                : du_stade.empty() ? "non testé : aucun œuf"
                                                   : "référence";
          // A text, or a formula that shows one (the reference's row).
          const auto montre_texte = [](const Cellule& c) {
            return c.genre == Genre::Calcul
                       ? string(TexteResultat(c.formule.resultat))
                       : Texte(c, Syntaxe::Classeur);
          };
          EXPECT_EQ(attendu, montre_texte(montre)) << p_ou;
          EXPECT_EQ(attendu, montre_texte(DuClasseur(ici, fisher_ou)))
              << fisher_ou;
          EXPECT_EQ(!tous, montre.genre == Genre::Calcul) << p_ou;
          continue;
        }
        std::vector<double> ref;
        double n_ref = 0;
        const TablesComptage& r0 = comptages[0].tables;
        for (int32_t n = 1; n <= r0.NombreOeufs; ++n) {
          const int32_t c = p == 0 ? r0.CellAV[n] : r0.CellAR[n];
          n_ref += r0.StadeOeuf[n] == stades[r];
          if (r0.StadeOeuf[n] == stades[r] && c != 0) ref.push_back(c);
        }
        const bool vides = n_ref == 0 || du_stade.empty();
        const double attendu = PWelch(x, ref);
        p_values.push_back(vides ? -3 : attendu);
        const Resultat r_welch = vides           ? Resultat::SansOeuf
                                 : attendu == -1 ? Resultat::MoinsDeTrois
                                 : attendu == -2 ? Resultat::SansEcart
                                                 : Resultat::Nombre;
        for (int t = 8; t <= 11; ++t) EXPECT_EQ(r_welch, figure(t).r) << pole;
        if (r_welch == Resultat::Nombre) {
          EXPECT_NEAR(attendu, figure(11).v, 1e-13) << p_ou;
          double m_ref = 0;
          for (double v : ref) m_ref += v / ref.size();
          EXPECT_NEAR(somme / x.size() - m_ref, figure(8).v, 1e-12) << pole;
          // The interval holds the difference in its middle.
          EXPECT_NEAR(figure(8).v, (figure(9).v + figure(10).v) / 2, 1e-12);
          EXPECT_LT(figure(9).v, figure(8).v) << pole;
        }
        EXPECT_EQ(vides ? Resultat::SansOeuf : Resultat::Nombre, figure(4).r)
            << fisher_ou;
        if (!vides) {
          const double f = PFisher(double(ref.size()), n_ref, double(x.size()),
                                   double(tout.size()));
          p_fisher.push_back(f);
          EXPECT_NEAR(f, figure(4).v, 1e-12) << fisher_ou;
        }
      }
    }
  // Every kind of test is there, counted under the note.
  int32_t m = 0;
  for (double p : p_values) m += p >= 0;
  EXPECT_EQ(m + int32_t(p_fisher.size()), cmp.tests);
  EXPECT_GE(m, 3);
  for (double sans : {-1, -2, -3})
    EXPECT_NE(p_values.end(), std::find(p_values.begin(), p_values.end(), sans))
        << sans;
  EXPECT_NE(p_fisher.end(), std::find(p_fisher.begin(), p_fisher.end(), 1.0));
  EXPECT_NE(p_fisher.end(), std::find_if(p_fisher.begin(), p_fisher.end(),
                                         [](double f) { return f < 0.5; }));
  // The charts, per pole: every egg a point at its stage shifted by its
  // counting's offset, each stage's mean over every egg a diamond; then
  // the part with cells of each stage with eggs, its interval's bounds two
  // crosses, "k/N" above it. Their copy against the table's figures.
  const std::vector<int32_t> avec_oeufs = {1, 2, 3, 4, 5, 6, 14};
  for (int p = 0; p < 2; ++p) {
    const Graphique& oeufs = cmp.graphiques[2 * p];
    const Graphique& parts = cmp.graphiques[2 * p + 1];
    ASSERT_TRUE(oeufs.present && oeufs.points && parts.present && parts.points);
    EXPECT_FALSE(oeufs.pourcentages);
    EXPECT_TRUE(parts.pourcentages);
    ASSERT_EQ(2 * k, oeufs.series);
    ASSERT_EQ(3 * k, parts.series);
    EXPECT_EQ(avec_oeufs.front() - 1, oeufs.x_min);
    EXPECT_EQ(avec_oeufs.back() + 1, oeufs.x_max);
    std::vector<double> decalages;
    for (int i = 0; i < k; ++i) {
      const TablesComptage& t = comptages[i].tables;
      const Serie& points = oeufs.serie[2 * i];
      const Serie& moyennes = oeufs.serie[2 * i + 1];
      EXPECT_TRUE(points.legende);
      EXPECT_FALSE(moyennes.legende);
      EXPECT_EQ(Marque::Rond, points.marque);
      EXPECT_EQ(Marque::Losange, moyennes.marque);
      EXPECT_EQ(cmp.noms[i],
                Texte(DuClasseur(ici, NomColonne(points.nom_colonne) +
                                          std::to_string(points.nom_ligne)),
                      Syntaxe::Classeur));
      ASSERT_EQ(t.NombreOeufs, points.derniere - points.premiere + 1);
      const double decalage =
          Lire(ici, points.x, points.premiere).v - t.StadeOeuf[1];
      EXPECT_LT(std::fabs(decalage), 0.5);
      decalages.push_back(decalage);
      for (int32_t n = 1; n <= t.NombreOeufs; ++n) {
        const int32_t l = points.premiere + n - 1;
        EXPECT_DOUBLE_EQ(t.StadeOeuf[n] + decalage, Lire(ici, points.x, l).v);
        EXPECT_EQ(p == 0 ? t.CellAV[n] : t.CellAR[n],
                  Lire(ici, points.valeurs, l).v)
            << l;
      }
      // Each stage of the counting with eggs, against its row of the table.
      int32_t l = moyennes.premiere;
      for (size_t r = 0; r < stades.size(); ++r) {
        const int32_t table = cmp.premiere + int32_t(r) * k + i;
        if (Lire(ici, 'C', table).v == 0) continue;
        const Colonne col = Decaler('D', kFiguresPole * p);
        EXPECT_DOUBLE_EQ(stades[r] + decalage, Lire(ici, moyennes.x, l).v);
        EXPECT_DOUBLE_EQ(Lire(ici, Decaler(col, 7), table).v,
                         Lire(ici, moyennes.valeurs, l).v);
        const Serie* s = &parts.serie[3 * i];
        EXPECT_EQ(s[0].x, moyennes.x);
        for (int b = 0; b < 3; ++b)
          EXPECT_DOUBLE_EQ(Lire(ici, Decaler(col, 1 + b), table).v,
                           Lire(ici, s[b].valeurs, l).v)
              << l << " " << b;
        EXPECT_EQ(
            std::to_string(int(Lire(ici, col, table).v)) + "/" +
                std::to_string(int(Lire(ici, 'C', table).v)),
            Texte(DuClasseur(ici, NomColonne(s[0].textes) + std::to_string(l)),
                  Syntaxe::Classeur));
        ++l;
      }
      EXPECT_EQ(moyennes.derniere, l - 1);
      EXPECT_EQ(Marque::Croix, parts.serie[3 * i + 1].marque);
      EXPECT_FALSE(parts.serie[3 * i + 2].legende);
    }
    // The countings side by side, in their order.
    EXPECT_TRUE(std::is_sorted(decalages.begin(), decalages.end()));
    EXPECT_EQ(decalages.end(),
              std::adjacent_find(decalages.begin(), decalages.end()));
  }
  // « Données »: its header, then every egg of every counting.
  int32_t ligne = 1;
  const char* const titres[] = {"Comptage",    "Oeuf",        "Stade",
                                "Cellules_AV", "Cellules_AR", "Debut"};
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(titres[c],
              Texte(DuClasseur(donnees, NomColonne(Decaler('A', c)) + "1"),
                    Syntaxe::Classeur));
  for (int i = 0; i < k; ++i) {
    const TablesComptage& t = comptages[i].tables;
    for (int32_t n = 1; n <= t.NombreOeufs; ++n) {
      ++ligne;
      const string l = std::to_string(ligne);
      EXPECT_EQ(cmp.noms[i],
                Texte(DuClasseur(donnees, "A" + l), Syntaxe::Classeur));
      const int32_t attendu[4] = {n, t.StadeOeuf[n], t.CellAV[n], t.CellAR[n]};
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(attendu[c], Lire(donnees, Decaler('B', c), ligne).v) << l;
        EXPECT_EQ(kFeuilleComparee + i,
                  DuClasseur(donnees, NomColonne(Decaler('B', c)) + l)
                      .formule.a.feuille);
      }
      // Its start, where known, a date to the minute: 15/12/2026 14:30:12
      // is day 46371.6043055...
      if (i == 1) {
        const Cellule& debut = DuClasseur(donnees, "F" + l);
        EXPECT_EQ(Genre::Reel, debut.genre) << l;
        EXPECT_EQ(Style::DateMinute, debut.style) << l;
        EXPECT_NEAR(46371.60430555556, debut.formule.valeur, 1e-9) << l;
      } else {
        EXPECT_EQ(0u, donnees.count("F" + l)) << l;
      }
    }
  }
  EXPECT_EQ(ligne, cmp.donnees.lignes);
}

// The p value a comparison stores for Welch's test of counting `i` (from
// 1) at pole AV on the row of the stage's `bloc`-th stage (from 0), with
// the shown cell's result.
struct PStocke {
  double p;
  Resultat montre;
};
PStocke PAuRang(const Comparaison& cmp, int k, int bloc, int i) {
  const int32_t ligne = cmp.premiere + bloc * k + i;
  PStocke s{-9, Resultat::Nombre};
  for (const Cellule& c : cmp.comparaison.cellules) {
    if (c.ligne != ligne || c.genre != Genre::Calcul) continue;
    if (c.colonne == cmp.cachee) s.p = c.formule.valeur;
    if (c.colonne == Decaler(kColonneAV, 11)) s.montre = c.formule.resultat;
  }
  return s;
}

// Welch's test where one side does not vary is a test: only both sides
// without spread are "écart type nul". With 3, 3, 3 against 1, 2, 4, t is
// 2 / sqrt(7) on 2 degrees of freedom, whose two-sided p is exactly
// 1 - sqrt(2) / 3 = 0.5286 (Student's law of 2 degrees: P(|T| > t) =
// 1 - t / sqrt(2 + t^2)).
TEST(DisposerComparaison, AWelchTestWithOneSideWithoutSpread) {
  const double exact = 1 - std::sqrt(2.0) / 3;
  const struct {
    std::vector<int32_t> reference, autre;
    Resultat resultat;
    double p;
  } cas[] = {
      {{3, 3, 3}, {1, 2, 4}, Resultat::Nombre, exact},
      {{1, 2, 4}, {3, 3, 3}, Resultat::Nombre, exact},
      {{3, 3, 3}, {3, 3, 3}, Resultat::SansEcart, -2},
      {{3, 3, 3}, {2, 2, 2}, Resultat::SansEcart, -2},
      {{3, 3}, {1, 2, 4}, Resultat::MoinsDeTrois, -1},
  };
  for (const auto& c : cas) {
    std::vector<ComptageCompare> comptages(2);
    for (int i = 0; i < 2; ++i) {
      std::vector<Oeuf> oeufs;
      for (int32_t v : i == 0 ? c.reference : c.autre)
        oeufs.push_back({1, v, 0});
      comptages[i] = {Tables(oeufs), i == 0 ? "ref.csv" : "autre.csv", ""};
    }
    Comparaison cmp;
    DisposerComparaison(comptages, cmp);
    const PStocke s = PAuRang(cmp, 2, 0, 1);
    EXPECT_EQ(c.resultat, s.montre) << c.autre[0];
    EXPECT_NEAR(c.p, s.p, 1e-9) << c.autre[0];
    EXPECT_NEAR(c.p,
                PWelch({c.reference.begin(), c.reference.end()},
                       {c.autre.begin(), c.autre.end()}),
                1e-9);
  }
}

// Holm's adjusted p values where the step-down's running maximum changes
// one: three Welch tests whose two greatest p are within a factor of 2, so
// that the greatest is adjusted to twice the second, not to itself; and a
// tie. Against R's p.adjust(p, "holm") where R is installed, and against
// this test's own step-down always.
TEST(Holm, RunningMaximumAndTies) {
  const std::vector<double> reference = {1, 2, 3};
  const std::vector<double> autres[3] = {{7, 8, 9}, {2, 3, 5}, {2, 3, 4}};
  std::vector<double> p;
  for (const auto& a : autres) p.push_back(PWelch(reference, a));
  // The case is one where the running maximum matters.
  std::vector<double> tries = p;
  std::sort(tries.begin(), tries.end());
  ASSERT_GT(2 * tries[1], tries[2]);
  ASSERT_GT(2 * tries[1], 3 * tries[0]);
  const std::vector<double> holm = ::Holm(p);
  const size_t plus_grand =
      size_t(std::max_element(p.begin(), p.end()) - p.begin());
  EXPECT_NEAR(2 * tries[1], holm[plus_grand], 1e-15);
  const std::vector<double> attendu = Holm(p);
  for (size_t j = 0; j < p.size(); ++j)
    EXPECT_NEAR(attendu[j], holm[j], 1e-15) << j;
  // Two p values a last bit apart are one.
  const std::vector<double> egaux = {0.01, 0.01 * (1 + 1e-15), 0.04, 0.5};
  const std::vector<double> lies = ::Holm(egaux);
  EXPECT_EQ(lies[0], lies[1]);
  EXPECT_NEAR(0.04, lies[0], 1e-15);
#ifndef _WIN32
  char commande[512];
  std::snprintf(commande, sizeof commande,
                "Rscript -e 'cat(sprintf(\"%%.17g\", p.adjust(c(%.17g, "
                "%.17g, %.17g), \"holm\")))' 2>/dev/null",
                p[0], p[1], p[2]);
  FILE* r_lu = popen(commande, "r");
  std::vector<double> selon_r;
  double v;
  while (r_lu != nullptr && std::fscanf(r_lu, "%lf", &v) == 1)
    selon_r.push_back(v);
  if (r_lu != nullptr) pclose(r_lu);
  if (selon_r.size() != 3) {
    std::printf("R (Rscript) is missing: Holm's p not checked against it\n");
    return;
  }
  for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(selon_r[j], holm[j], 1e-15) << j;
#endif
}

// Sheets' names are quoted where a spreadsheet quotes them, columns go on
// past Z.
TEST(EcrireFormule, NamedSheetsAndColumnsPastZ) {
  const struct {
    const char* feuille;
    Colonne colonne;
    const char* attendu;
  } cas[] = {
      {"Comptage", 'C', "=COUNT(Comptage!C5:C9)"},
      {"lot A", 'Z', "=COUNT('lot A'!Z5:Z9)"},
      {"l'oeuf", Decaler('Z', 1), "=COUNT('l''oeuf'!AA5:AA9)"},
      {"témoin", Decaler('A', 26 * 26 + 25), "=COUNT('témoin'!ZZ5:ZZ9)"},
      {"2024", Decaler('A', 26 * 27), "=COUNT('2024'!AAA5:AAA9)"},
  };
  for (const auto& c : cas) {
    Formule f{};
    f.fonction = Fonction::Nombre;
    const string noms[] = {c.feuille};
    f.a = {c.colonne, true,
           uint8_t(string(c.feuille) == "Comptage" ? kFeuilleComptage
                                                   : kFeuilleComparee),
           5, 9};
    char texte[kLongueurCelluleMax + 1];
    EXPECT_EQ(c.attendu,
              string(texte, EcrireFormule(texte, f, Syntaxe::Classeur, noms)));
  }
}

// A formula's written text, read back: its shape with every reference made
// "#", and the references in order, as zones. Every formula of a
// comparison, on « Comparaison » and on the countings' sheets, must read
// back to its own fields: a spreadsheet computes the text, not the fields.
struct Lu {
  string forme;
  std::vector<Zone> zones;
};

Lu LireFormule(const string& texte, const std::vector<string>& noms) {
  static const std::regex reference(
      R"((?:'((?:[^']|'')+)'!|([A-Za-z][A-Za-z0-9_]*)!)?([A-Z]{1,3})([0-9]+)(?::([A-Z]{1,3})([0-9]+))?)");
  const auto colonne = [](const string& lettres) {
    int n = 0;
    for (char c : lettres) n = n * 26 + (c - 'A' + 1);
    return static_cast<Colonne>('A' + n - 1);
  };
  Lu lu;
  // Texts between quotes ("Absent", "<>0") are no references.
  string reste = texte;
  std::smatch m;
  while (!reste.empty()) {
    if (reste[0] == '"') {
      const size_t fin = reste.find('"', 1);
      lu.forme += reste.substr(0, fin + 1);
      reste = reste.substr(fin + 1);
      continue;
    }
    if (!std::regex_search(reste, m, reference,
                           std::regex_constants::match_continuous) ||
        (m[1].length() == 0 && m[2].length() == 0 && m.position(0) != 0)) {
      lu.forme += reste[0];
      reste = reste.substr(1);
      continue;
    }
    string feuille = m[1].matched ? string(m[1]) : string(m[2]);
    for (size_t q = feuille.find("''"); q != string::npos;
         q = feuille.find("''", q + 1))
      feuille.erase(q, 1);
    Zone z{};
    z.colonne = colonne(m[3]);
    z.debut = std::stoi(m[4]);
    z.plage = m[5].matched;
    z.fin = z.plage ? std::stoi(m[6]) : z.debut;
    z.feuille = kFeuilleIci;
    if (feuille == "Comptage") z.feuille = kFeuilleComptage;
    for (size_t i = 0; i < noms.size(); ++i)
      if (feuille == noms[i]) z.feuille = uint8_t(kFeuilleComparee + i);
    if (!feuille.empty() && z.feuille == kFeuilleIci) z.colonne = 0;
    lu.zones.push_back(z);
    lu.forme += "#";
    reste = m.suffix();
  }
  return lu;
}

TEST(EcrireFormule, EveryFormulasTextIsItsFields) {
  std::vector<ComptageCompare> comptages(3);
  comptages[0] = {Tables({{1, 4, 2}, {2, 6, 0}, {1, 8, 3}, {5, 2, 2}}),
                  "témoin.csv", ""};
  comptages[1] = {Tables({{2, 3, 3}, {14, 9, 1}, {2, 5, 0}, {1, 0, 7}}),
                  "lot 2 (traité).csv", ""};
  comptages[2] = {Tables({{3, 0, 0}, {3, 1, 0}, {1, 7, 7}}), "Lot2.csv", ""};
  Comparaison cmp;
  DisposerComparaison(comptages, cmp);
  // What each function writes, its references "#": a, b, cle in the order
  // the text names them.
  const std::map<Fonction, std::pair<string, string>> formes = {
      {Fonction::Moyenne, {"=AVERAGE(#)", "a"}},
      {Fonction::Somme, {"=SUM(#)", "a"}},
      {Fonction::Nombre, {"=COUNT(#)", "a"}},
      {Fonction::NbNonNul, {"=COUNTIF(#,\"<>0\")", "a"}},
      {Fonction::Quotient, {"=IF(#=0,\"Absent\",#/#)", "aba"}},
      {Fonction::QuotientStade,
       {"=IF(#=0,\"Aucun œuf\",IF(#=0,\"Absent\",#/#))", "kaba"}},
      {Fonction::Renvoi, {"=#", "a"}},
      {Fonction::EffectifStade, {"=COUNTIF(#,#)", "ak"}},
      {Fonction::NonNulsStade, {"=SUMPRODUCT((#=#)*(#<>0))", "akb"}},
      {Fonction::SommeStade, {"=SUMIF(#,#,#)", "akb"}},
      {Fonction::EcartType,
       {"=IF(COUNTIF(#,\"<>0\")<2,\"n < 2\",SQRT(MAX(0,(SUMSQ(#)-SUM(#)^2/"
        "COUNTIF(#,\"<>0\"))/(COUNTIF(#,\"<>0\")-1))))",
        "aaaaa"}},
      {Fonction::EcartTypeStade,
       {"=IF(COUNTIF(#,#)=0,\"Aucun œuf\",IF(SUMPRODUCT((#=#)*(#<>0))<2,"
        "\"n < 2\",SQRT(MAX(0,(SUMPRODUCT((#=#)*#^2)-SUMIF(#,#,#)^2/"
        "SUMPRODUCT((#=#)*(#<>0)))/(SUMPRODUCT((#=#)*(#<>0))-1)))))",
        "akakbakbakbakbakb"}},
      {Fonction::MoyenneNonNuls,
       {"=IF(COUNTIF(#,\"<>0\")=0,\"Absent\",SUM(#)/COUNTIF(#,\"<>0\"))",
        "aaa"}},
      {Fonction::MoyenneNonNulsStade,
       {"=IF(COUNTIF(#,#)=0,\"Aucun œuf\",IF(SUMPRODUCT((#=#)*(#<>0))=0,"
        "\"Absent\",SUMIF(#,#,#)/SUMPRODUCT((#=#)*(#<>0))))",
        "akakbakbakb"}},
      {Fonction::MoyenneStade,
       {"=IF(COUNTIF(#,#)=0,\"Aucun œuf\",SUMIF(#,#,#)/COUNTIF(#,#))",
        "akakbak"}},
      {Fonction::Part, {"=IF(#=0,\"Aucun œuf\",#/#)", "aba"}},
      // A and B: the stages of a's and b's rows.
      {Fonction::TestWelch,
       {"=IF(OR(SUM((#=#)*(#<>0))<3,SUM((#=#)*(#<>0))<3),-1,IF(AND(MAX(IF(("
        "#=#)*(#<>0),#))=MIN(IF((#=#)*(#<>0),#)),MAX(IF((#=#)*(#<>0),#))="
        "MIN(IF((#=#)*(#<>0),#))),-2,_xlfn.T.TEST(IF((#=#)*(#<>0),#),IF((#=#"
        ")*(#<>0),#),2,3)))",
        "AkaBkbAkaaAkaaBkbbBkbbAkaaBkbb"}},
      // x, y: the eggs, column C, of b's and cle's rows; m, n their means
      // and s, t their standard deviations; P, Q a's and b's of the
      // second pole.
      {Fonction::TexteP,
       {"=IF(OR(#=0,#=0),\"non testé : aucun œuf\",IF(#<0,IF(#=-1,\"non testé "
        ": "
        "moins de 3 œufs avec cellules d'un côté\",\"non testé (écart type "
        "nul)\"),#))",
        "xyaaa"}},
      {Fonction::DifferenceWelch,
       {"=IF(OR(#=0,#=0),\"non testé : aucun œuf\",IF(#<0,IF(#=-1,\"non testé "
        ": "
        "moins de 3 œufs avec cellules d'un côté\",\"non testé (écart type "
        "nul)\"),(#-#)))",
        "xyaamn"}},
      {Fonction::BasWelch,
       {"=IF(OR(#=0,#=0),\"non testé : aucun œuf\",IF(#<0,IF(#=-1,\"non testé "
        ": "
        "moins de 3 œufs avec cellules d'un côté\",\"non testé (écart type "
        "nul)\"),"
        "(#-#)-SQRT(((#^2/#+#^2/#)^2/((#^2/#)^2/(#-1)+(#^2/#"
        ")^2/(#-1)))*(1/_xlfn.BETA.INV(1/20,"
        "((#^2/#+#^2/#)^2/((#^2/#)^2/(#-1)+(#^2/#"
        ")^2/(#-1)))/2,1/2)-1))*SQRT((#^2/#+#^2/#))))",
        "xyaamnsbtksbbtkksbtksbbtkksbtk"}},
      {Fonction::HautWelch,
       {"=IF(OR(#=0,#=0),\"non testé : aucun œuf\",IF(#<0,IF(#=-1,\"non testé "
        ": "
        "moins de 3 œufs avec cellules d'un côté\",\"non testé (écart type "
        "nul)\"),"
        "(#-#)+SQRT(((#^2/#+#^2/#)^2/((#^2/#)^2/(#-1)+(#^2/#"
        ")^2/(#-1)))*(1/_xlfn.BETA.INV(1/20,"
        "((#^2/#+#^2/#)^2/((#^2/#)^2/(#-1)+(#^2/#"
        ")^2/(#-1)))/2,1/2)-1))*SQRT((#^2/#+#^2/#))))",
        "xyaamnsbtksbbtkksbtksbbtkksbtk"}},
      {Fonction::BorneBasse,
       {"=IF(#=0,\"Aucun œuf\",IF(#=0,0,_xlfn.BETA.INV(1/40,#,#-#+1)))",
        "baaba"}},
      {Fonction::BorneHaute,
       {"=IF(#=0,\"Aucun œuf\",IF(#=#,1,_xlfn.BETA.INV(39/40,#+1,#-#)))",
        "bababa"}},
      {Fonction::TestFisher,
       {"=IF(OR(#=0,#=0),-1,IF(OR(#+#=0,#+#=#+#),1,MIN(1,SUM(IF((#>=#+#-#)*("
        "#<=#+#)*(#<=#),IF(HYPGEOMDIST(#,#,#+#,#+#)<=HYPGEOMDIST(#,#,#+#,#+#)"
        "*(1+1E-7),HYPGEOMDIST(#,#,#+#,#+#),0),0)))))",
        "xwbabaxwkbawkbakxkxbaxwbxbaxwkxbaxw"}},
      {Fonction::TexteFisher, {"=IF(#<0,\"non testé : aucun œuf\",#)", "aa"}},
      {Fonction::EcartTypeCompare,
       {"=IF(COUNTIF(#,\"<>0\")=0,\"Absent\",IF(COUNTIF(#,\"<>0\")<2,\"n < "
        "2\",SQRT(MAX(0,(SUMSQ(#)-SUM(#)^2/COUNTIF(#,\"<>0\"))/(COUNTIF(#,"
        "\"<>0\")-1)))))",
        "aaaaaa"}},
      {Fonction::EcartTypeStadeCompare,
       {"=IF(COUNTIF(#,#)=0,\"Aucun œuf\",IF(SUMPRODUCT((#=#)*(#<>0))=0,"
        "\"Absent\",IF(SUMPRODUCT((#=#)*(#<>0))<2,\"n < 2\",SQRT(MAX(0,("
        "SUMPRODUCT((#=#)*#^2)-SUMIF(#,#,#)^2/SUMPRODUCT((#=#)*(#<>0)))/("
        "SUMPRODUCT((#=#)*(#<>0))-1))))))",
        "akakbakbakbakbakbakb"}},
      {Fonction::NombreDeux, {"=COUNT(#,#,#,#)", "abPQ"}},
      {Fonction::TexteReference,
       {"=IF(#=0,\"non testé : aucun œuf\",\"référence\")", "a"}},
      // Digits: a's row, that many columns right.
      {Fonction::RapportMH,
       {"=IF(#+#=0,\"non estimable\",IF(#=0,\"infini\",#/#))", "01010"}},
      {Fonction::BasMH,
       {"=IF(OR(#=0,#=0),\"non estimable\",EXP(LN(#/#)-NORMSINV(39/40)*SQRT("
        "#/(2*#^2)+#/(2*#*#)+#/(2*#^2))))",
        "01102030141"}},
      {Fonction::HautMH,
       {"=IF(OR(#=0,#=0),\"non estimable\",EXP(LN(#/#)+NORMSINV(39/40)*SQRT("
        "#/(2*#^2)+#/(2*#*#)+#/(2*#^2))))",
        "01102030141"}},
      {Fonction::PMH,
       {"=IF(#+#=0,\"non estimable\",CHIDIST((ABS(#)-IF(ABS(#)>=1/2,1/2,0))^2/"
        "#,1))",
        "01556"}},
      {Fonction::Controle,
       {"=%d*SUMPRODUCT(ROW(#)*(#+997*#+994009*#))", "aa12"}},
      {Fonction::Recalculer,
       {"=IF(#=#,#,\"à recalculer : comparer à nouveau\")", "abk"}},
  };
  // SommeMH's seven sums, by their term: r the stages of a's rows, column
  // A; w, x the eggs of a's and b's rows.
  const string somme_mh = "=SUM(IF(ISNUMBER(#)*(#>0)*(#>0),";
  const std::pair<string, string> sommes_mh[7] = {
      {"#*(#-#)/(#+#)", "axbwx"},
      {"(#-#)*#/(#+#)", "wabwx"},
      {"(#+#-#)*#*(#-#)/(#+#)^2", "axbaxbwx"},
      {"((#+#-#)*(#-#)*#+(#-#+#)*#*(#-#))/(#+#)^2", "axbwabwabaxbwx"},
      {"(#-#+#)*(#-#)*#/(#+#)^2", "wabwabwx"},
      {"#-#*(#+#)/(#+#)", "awabwx"},
      {"#*#*(#+#)*(#+#-#-#)/((#+#)^2*(#+#-1))", "wxabwxabwxwx"},
  };
  const auto meme = [](const Zone& x, const Zone& y) {
    return x.colonne == y.colonne && x.feuille == y.feuille &&
           x.debut == y.debut && x.plage == y.plage &&
           (!x.plage || x.fin == y.fin);
  };
  int formules = 0;
  // And a single counting's workbook, its summary's formulas.
  Feuille seul;
  DisposerFeuille(comptages[1].tables, seul);
  std::vector<const Onglet*> onglets = {&cmp.comparaison, &cmp.donnees,
                                        &seul.comptage, &seul.resume,
                                        &seul.donnees};
  for (const Onglet& o : cmp.feuilles) onglets.push_back(&o);
  for (const Onglet* o : onglets)
    for (const Cellule& c : o->cellules) {
      if (c.genre != Genre::Calcul) continue;
      char texte[kLongueurCelluleMax + 1];
      const string ecrit(
          texte,
          EcrireFormule(texte, c.formule, Syntaxe::Classeur, cmp.noms.data()));
      const Lu lu = LireFormule(ecrit, cmp.noms);
      std::pair<string, string> attendu;
      if (c.formule.fonction == Fonction::SommeMH) {
        const auto& terme = sommes_mh[c.formule.terme];
        attendu = {somme_mh + terme.first + ",0))", "rwx" + terme.second};
      } else {
        attendu = formes.at(c.formule.fonction);
      }
      const size_t poids = attendu.first.find("%d");
      if (poids != string::npos)
        attendu.first.replace(poids, 2, std::to_string(c.formule.terme));
      EXPECT_EQ(attendu.first, lu.forme) << ecrit;
      ASSERT_EQ(attendu.second.size(), lu.zones.size()) << ecrit;
      for (size_t i = 0; i < lu.zones.size(); ++i) {
        const char q = attendu.second[i];
        Zone z = std::strchr("aAwPr", q)    ? c.formule.a
                 : std::strchr("bBxmsQ", q) ? c.formule.b
                                            : c.formule.cle;
        if (q >= '0' && q <= '9') {
          z = c.formule.a;
          z.colonne = Decaler(z.colonne, q - '0');
        }
        if (q == 'r') z.colonne = 'A';
        if (q == 'A' || q == 'B') z.colonne = 'B';
        if (q == 'w' || q == 'x' || q == 'y') z.colonne = 'C';
        if (q == 'm' || q == 'n')
          z.colonne = Decaler(z.colonne, kDecalageMoyenne);
        if (q == 's' || q == 't')
          z.colonne = Decaler(z.colonne, kDecalageEcart);
        if (q == 'P' || q == 'Q') z.colonne = Decaler(z.colonne, kFiguresPole);
        EXPECT_TRUE(meme(z, lu.zones[i])) << ecrit << " reference " << i;
      }
      ++formules;
    }
  EXPECT_GT(formules, 80);
}

// Twenty countings whose 2,000 eggs are each at a stage of its own: a row
// per stage and counting makes « Comparaison » 40,262 rows long, past what
// 16 bits hold (twenty countings each at one stage of its own make only
// 660). Every reference of every formula is the row the layout placed, on
// a row its sheet has, and the text of the last rows names them.
TEST(DisposerComparaison, RowsPast32767) {
  const int k = kComptagesMax;
  std::vector<ComptageCompare> comptages(k);
  for (int i = 0; i < k; ++i) {
    std::vector<Oeuf> oeufs;
    for (int32_t n = 1; n <= NombreOeufsMax; ++n)
      oeufs.push_back({NombreStades + 1 + NombreOeufsMax * i + (n - 1),
                       (n + i) % 5, n % 3});
    comptages[i] = {Tables(oeufs), "lot " + std::to_string(i) + ".csv", ""};
  }
  Comparaison cmp;
  DisposerComparaison(comptages, cmp);
  // The 2,000 stages, then every egg's, under the block of the effects
  // (two rows of titles, four rows per counting but the reference, three
  // notes) and the table's two rows of headers.
  const int32_t stades = k * NombreOeufsMax;
  const int32_t p0 = cmp.premiere;
  ASSERT_EQ(1 + 2 + 4 * (k - 1) + 3 + 3, p0);
  const int32_t derniere = p0 - 1 + (stades + 1) * k;
  ASSERT_EQ(40104, derniere);
  ASSERT_GE(cmp.comparaison.lignes, derniere);
  EXPECT_EQ(NomColonne(cmp.cachee), "AB");
  const Colonne tirages = Decaler(cmp.cachee, 4);
  int welch = 0, stades_vus = 0;
  // The formulas of the last stage's row of the second counting.
  std::vector<const Cellule*> fin;
  for (const Cellule& c : cmp.comparaison.cellules) {
    const string ou = NomColonne(c.colonne) + std::to_string(c.ligne);
    ASSERT_GE(c.ligne, 1) << ou;
    ASSERT_LE(c.ligne, cmp.comparaison.lignes) << ou;
    if (c.ligne < p0 || c.ligne > derniere) continue;
    const int32_t bloc = (c.ligne - p0) / k, i = (c.ligne - p0) % k;
    const int32_t cle = p0 + bloc * k;  // the stage's first row
    if (c.colonne == 'A' && i == 0 && bloc < stades) {
      EXPECT_EQ(Genre::Nombre, c.genre) << ou;
      EXPECT_EQ(NombreStades + 1 + bloc, c.nombre) << ou;
      ++stades_vus;
    }
    if (c.genre != Genre::Calcul) continue;
    const Formule& f = c.formule;
    if (f.fonction == Fonction::TestWelch) ++welch;
    if (c.ligne == derniere - 2 * k + 2) fin.push_back(&c);
    for (const Zone* z : {&f.a, &f.b, &f.cle}) {
      if (z->colonne == 0) continue;
      if (z->feuille == kFeuilleIci && z->plage) {
        // Fisher's draws, 0 to 100 from the table's first row.
        EXPECT_EQ(Fonction::TestFisher, f.fonction) << ou;
        EXPECT_EQ(tirages, z->colonne) << ou;
        EXPECT_EQ(p0, z->debut) << ou;
        EXPECT_EQ(p0 + NombreOeufsMax, z->fin) << ou;
      } else if (z->feuille == kFeuilleIci) {
        // Its own row, or its stage's cell, or the reference's row.
        EXPECT_TRUE(z->debut == c.ligne || z->debut == cle)
            << ou << " names row " << z->debut;
      } else {
        // Its counting's table of eggs, or the reference's for a test.
        const int j = z->feuille - kFeuilleComparee;
        EXPECT_TRUE(j == i ||
                    (j == 0 && f.fonction == Fonction::TestWelch && z == &f.a))
            << ou;
        ASSERT_LT(j, k) << ou;
        EXPECT_TRUE(z->plage) << ou;
        EXPECT_EQ(kLigneOeuf1, z->debut) << ou;
        EXPECT_EQ(kLigneOeuf1 - 1 + NombreOeufsMax, z->fin) << ou;
        EXPECT_LE(z->fin, cmp.feuilles[j].lignes) << ou;
      }
    }
  }
  EXPECT_EQ(stades, stades_vus);
  // A test for every stage and pole of every counting but the reference.
  EXPECT_EQ(2 * (k - 1) * stades, welch);
  // Each formula's written text names the rows of its fields.
  ASSERT_FALSE(fin.empty());
  bool fisher_ecrit = false;
  for (const Cellule* c : fin) {
    char texte[kLongueurCelluleMax + 1];
    const string ecrit(
        texte,
        EcrireFormule(texte, c->formule, Syntaxe::Classeur, cmp.noms.data()));
    const Lu lu = LireFormule(ecrit, cmp.noms);
    for (const Zone& z : lu.zones) {
      EXPECT_GE(z.debut, 1) << ecrit;
      EXPECT_LE(z.plage ? z.fin : z.debut, derniere) << ecrit;
    }
    if (c->formule.fonction == Fonction::TestFisher) {
      EXPECT_NE(string::npos, ecrit.find("AF85:AF185")) << ecrit;
      EXPECT_EQ(0u, ecrit.find("=IF(OR(C40065=0,C40066=0)")) << ecrit;
      fisher_ecrit = true;
    }
  }
  EXPECT_TRUE(fisher_ecrit);
  // « Données », an egg a row; the charts, a stage with eggs a row.
  EXPECT_EQ(1 + k * NombreOeufsMax, cmp.donnees.lignes);
  for (const Graphique& g : cmp.graphiques) {
    EXPECT_EQ(p0, g.premiere);
    // A point a stage, a hundred of them per counting; under the table.
    EXPECT_EQ(p0 - 1 + NombreOeufsMax, g.derniere);
    EXPECT_GT(g.ligne, derniere);
  }
}

}  // namespace

namespace {

// A draw of a negative binomial of size 3 and mean `moyenne`, by its
// Bernoulli trials over std::mt19937, whose sequence the standard fixes:
// the same eggs on every platform.
int32_t Binomiale(std::mt19937& g, double moyenne) {
  const uint32_t p = uint32_t(1000 * 3 / (3 + moyenne));
  int32_t echecs = 0;
  for (int succes = 0; succes < 3;) {
    if (g() % 1000 < p)
      ++succes;
    else
      ++echecs;
  }
  return echecs;
}

// A counting of `n` eggs over stages 1 to 9, each pole's count a
// zero-inflated negative binomial (a quarter of the eggs without cells)
// whose mean grows with the stage, times `av` and `ar` at each stage.
std::vector<Oeuf> Lot(std::mt19937& g, int n,
                      const std::function<double(int32_t)>& av,
                      const std::function<double(int32_t)>& ar) {
  std::vector<Oeuf> oeufs;
  for (int j = 0; j < n; ++j) {
    const int32_t stade = 1 + j % 9;
    const double moyenne = 1.5 + 0.5 * stade;
    const bool vide_av = g() % 4 == 0, vide_ar = g() % 4 == 0;
    const int32_t x = vide_av ? 0 : Binomiale(g, moyenne * av(stade));
    const int32_t y = vide_ar ? 0 : Binomiale(g, moyenne * ar(stade));
    oeufs.push_back({stade, x, y});
  }
  return oeufs;
}

// The figure of a cell as R prints it: NA for a text.
double Chiffre(const Index_& ici, Colonne col, int32_t ligne) {
  const Valeur v = Lire(ici, col, ligne);
  return v.r == Resultat::Nombre && v.existe ? v.v : std::nan("");
}

}  // namespace

// The block of stage-adjusted effects against R (tests/modele/effets.R):
// a control of 72 eggs, a treatment that doubles the AV cells from stage 6
// and empties the AR pole from stage 5, another that lowers AR at stages 3
// and 4. Mantel-Haenszel's figures (R's estimate is the reference's odds
// over the counting's: the sheet shows its inverse, the bounds inverted
// and swapped, the same p), the model's, Holm's over the block's eight
// tests, to 1e-6 of R's; and the two effects found, their adjusted p below
// 0.05.
TEST(DisposerComparaison, TheEffectsAsR) {
  std::mt19937 g(1);
  const auto un = [](int32_t) { return 1.0; };
  std::vector<ComptageCompare> comptages = {
      {Tables(Lot(g, 72, un, un)), "temoin.csv", ""},
      {Tables(Lot(
           g, 70, [](int32_t s) { return s >= 6 ? 2.0 : 1.0; },
           [](int32_t s) { return s >= 5 ? 0.0 : 1.0; })),
       "traite1.csv", ""},
      {Tables(Lot(g, 66, un,
                  [](int32_t s) { return s == 3 || s == 4 ? 0.3 : 1.0; })),
       "traite2.csv", ""}};
  Comparaison cmp;
  DisposerComparaison(comptages, cmp);
  const Index_ ici = Index(cmp.comparaison);
  // The block's rows: counting, pole, then presence and number.
  const int k = 3;
  std::vector<double> sien;
  for (int i = 1; i < k; ++i)
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 2; ++q) {
        const int32_t ligne = 4 + 4 * (i - 1) + 2 * p + q;
        for (Colonne c = 'D'; c <= 'G'; ++c)
          sien.push_back(Chiffre(ici, c, ligne));
      }
  std::vector<double> holm;
  for (int32_t ligne = 4; ligne < 4 + 4 * (k - 1); ++ligne)
    holm.push_back(Chiffre(ici, 'H', ligne));
  // The two effects found (the pole emptied is fewer cells too, which the
  // model sees); where there is none, nothing at 0.05.
  EXPECT_LT(holm[1], 0.05) << "traite1's AV cells";
  EXPECT_LT(holm[2], 0.05) << "traite1's AR presence";
  for (size_t j : {0, 4, 5}) EXPECT_GT(holm[j], 0.05) << j;
#ifdef _WIN32
  GTEST_SKIP() << "R is the host's";
#else
  char donnees[] = "/tmp/comptage-effets-XXXXXX";
  const int fd = mkstemp(donnees);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream f(donnees);
    f << "Comptage,Stade,Cellules_AV,Cellules_AR\n";
    for (int i = 0; i < k; ++i) {
      const TablesComptage& t = comptages[i].tables;
      for (int32_t n = 1; n <= t.NombreOeufs; ++n)
        f << cmp.noms[i] << "," << t.StadeOeuf[n] << "," << t.CellAV[n] << ","
          << t.CellAR[n] << "\n";
    }
  }
  const string sortie = string(donnees) + ".r";
  const string commande = "Rscript --vanilla " COMPTAGE_EFFETS_R " " +
                          string(donnees) + " " + sortie + " 2>/dev/null";
  const int statut = std::system(commande.c_str());
  std::ifstream lu(sortie);
  std::vector<double> r;
  string mot;
  while (lu >> mot) r.push_back(mot == "NA" ? std::nan("") : std::stod(mot));
  std::remove(donnees);
  std::remove(sortie.c_str());
  if (statut != 0 && r.empty()) GTEST_SKIP() << "Rscript is not available";
  ASSERT_EQ(8 * 2 * (k - 1) + 4 * (k - 1), r.size());
  const auto proche = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::fabs(a - b) <= 1e-6 * std::fabs(b);
  };
  for (int t = 0; t < 2 * (k - 1); ++t) {
    // R's Mantel-Haenszel figures, inverted.
    const double* mh = &r[8 * t];
    const double inverse[4] = {1 / mh[0], 1 / mh[2], 1 / mh[1], mh[3]};
    for (int c = 0; c < 4; ++c) {
      EXPECT_TRUE(proche(sien[8 * t + c], inverse[c]))
          << t << " MH " << c << ": " << sien[8 * t + c] << " against "
          << inverse[c];
      EXPECT_TRUE(proche(sien[8 * t + 4 + c], mh[4 + c]))
          << t << " NB " << c << ": " << sien[8 * t + 4 + c] << " against "
          << mh[4 + c];
    }
  }
  for (int j = 0; j < 4 * (k - 1); ++j)
    EXPECT_TRUE(proche(holm[j], r[8 * 2 * (k - 1) + j]))
        << j << ": " << holm[j] << " against " << r[8 * 2 * (k - 1) + j];
#endif
}

// Without an effect the block rarely finds one: 400 pairs of countings of
// 60 eggs drawn alike, at most 7 % of them with an adjusted p of the block
// below 0.05 (the four tests' family is Holm's: about 5 % at most; these
// draws give 16 of 400, 4 %).
TEST(DisposerComparaison, NoEffectRarelyFound) {
  std::mt19937 g(2027);
  const auto un = [](int32_t) { return 1.0; };
  int trouves = 0;
  const int essais = 400;
  for (int essai = 0; essai < essais; ++essai) {
    std::vector<ComptageCompare> comptages = {
        {Tables(Lot(g, 60, un, un)), "a.csv", ""},
        {Tables(Lot(g, 60, un, un)), "b.csv", ""}};
    Comparaison cmp;
    DisposerComparaison(comptages, cmp);
    const Index_ ici = Index(cmp.comparaison);
    bool trouve = false;
    for (int32_t ligne = 4; ligne < 8; ++ligne) {
      const double p = Chiffre(ici, 'H', ligne);
      trouve = trouve || (!std::isnan(p) && p < 0.05);
    }
    trouves += trouve;
  }
  std::printf("no effect: %d of %d with an adjusted p below 0.05\n", trouves,
              essais);
  EXPECT_LE(trouves, essais * 7 / 100);
}

// « Données » of a counting's workbook, as R and pandas read it: names
// without space or accent, the counting named as given (without ".csv"),
// each egg's row with the counting's start, a date to the minute, unless
// the counting was taken up from a .csv, whose start is not known.
TEST(DisposerFeuille, DonneesForRAndPandas) {
  const TablesComptage t = Tables({{3, 1, 0}, {5, 0, 2}});
  for (const bool repris : {false, true}) {
    Feuille f;
    DisposerFeuille(t, f, Onglets::Tous, repris, "lot 12");
    const Index_ d = Index(f.donnees);
    const char* const titres[] = {"Comptage",    "Oeuf",        "Stade",
                                  "Cellules_AV", "Cellules_AR", "Debut"};
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(titres[c],
                Texte(DuClasseur(d, NomColonne(Decaler('A', c)) + "1"),
                      Syntaxe::Classeur));
    for (int32_t ligne = 2; ligne <= 3; ++ligne) {
      const string l = std::to_string(ligne);
      EXPECT_EQ("lot 12", Texte(DuClasseur(d, "A" + l), Syntaxe::Classeur));
      const auto debut = d.find("F" + l);
      EXPECT_EQ(!repris, debut != d.end()) << l;
      if (debut != d.end()) {
        EXPECT_EQ(Genre::Date, debut->second->genre);
        EXPECT_EQ(Style::DateMinute, debut->second->style);
      }
    }
  }
}

// A date as a spreadsheet's number, and read back as the program reads a
// workbook's dates: known days, then a day every 37 from 1970 to 9999, at
// a time of its own.
TEST(SerieDeDate, DaysSince1899AndBack) {
  EXPECT_EQ(25569.0, SerieDeDate({1970, 1, 1, 0, 0, 0}));
  EXPECT_EQ(36585.0, SerieDeDate({2000, 2, 29, 0, 0, 0}));
  EXPECT_NEAR(2958465.9993055556, SerieDeDate({9999, 12, 31, 23, 59, 0}), 1e-9);
  for (int64_t jour = 25569, k = 0; jour < 2958465; jour += 37, ++k) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.10f",
                  static_cast<double>(jour) + (k * 7919 % 86400) / 86400.0);
    DateHeure d{};
    ASSERT_TRUE(DateDeSerie(texte, d, false)) << texte;
    DateHeure encore{};
    std::snprintf(texte, sizeof texte, "%.10f", SerieDeDate(d));
    ASSERT_TRUE(DateDeSerie(texte, encore, false)) << texte;
    EXPECT_TRUE(d.annee == encore.annee && d.mois == encore.mois &&
                d.jour == encore.jour && d.heure == encore.heure &&
                d.minute == encore.minute && d.seconde == encore.seconde)
        << texte;
  }
}
