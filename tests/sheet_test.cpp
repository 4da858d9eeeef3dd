// The sheet's layout alone: which row holds what, each formula's ranges and
// the value it computes, for a table of countings. Every case is also read
// by a small evaluator that recomputes each formula from the cells it names.

#include "output/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "oeufs.h"

namespace {

using std::string;

// "C20" -> the cells there (a row may hold a .csv cell and a workbook cell).
std::multimap<string, const Cellule*> Index(const Onglet& o) {
  std::multimap<string, const Cellule*> index;
  for (const Cellule& c : o.cellules)
    index.emplace(c.colonne + std::to_string(c.ligne), &c);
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
      fin = EcrireEntier(texte, c.nombre);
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
    d += string(" = ") + (c.formule.absent ? "Absent" : valeur);
  }
  return d;
}

// The value a cell holds, as a formula naming it reads it.
struct Valeur {
  double v;
  bool absent;
};
Valeur Lire(const std::multimap<string, const Cellule*>& index, char col,
            int32_t ligne) {
  const string cle = col + std::to_string(ligne);
  for (auto it = index.find(cle); it != index.end() && it->first == cle; ++it) {
    const Cellule& c = *it->second;
    if (c.rendu == Rendu::CsvSeul) continue;
    if (c.genre == Genre::Nombre) return {double(c.nombre), false};
    if (c.genre == Genre::Calcul) return {c.formule.valeur, c.formule.absent};
  }
  ADD_FAILURE() << "no value at " << col << ligne;
  return {0, false};
}

// Recomputes every formula of both sheets from the cells it names, and
// checks that the blocks hold exactly the eggs of their stage.
void Evaluer(const Feuille& f, const TablesComptage& t) {
  const auto comptage = Index(f.comptage);
  int32_t ligne = 0;
  char col = 0;
  std::vector<int32_t> vus(t.NombreOeufs + 1, 0);
  for (const Cellule& c : f.comptage.cellules) {
    EXPECT_TRUE(c.ligne > ligne || (c.ligne == ligne && c.colonne >= col))
        << "cells in order at " << c.colonne << c.ligne;
    EXPECT_LE(c.ligne, f.comptage.lignes);
    ligne = c.ligne;
    col = c.colonne;
    if (c.genre != Genre::Calcul) continue;
    const Formule& m = c.formule;
    const string ou = c.colonne + std::to_string(c.ligne);
    double somme = 0, non_nuls = 0, nombre = 0;
    if (m.fonction != Fonction::Quotient)
      for (int32_t l = m.debut; l <= m.fin; ++l) {
        const double v = Lire(comptage, m.colonne, l).v;
        somme += v;
        non_nuls += v != 0;
        ++nombre;
      }
    switch (m.fonction) {
      case Fonction::Moyenne:
        if (nombre > 0) {
          EXPECT_DOUBLE_EQ(somme / nombre, m.valeur) << ou;
        }
        EXPECT_EQ(nombre == 0, c.rendu == Rendu::CsvSeul) << ou;
        break;
      case Fonction::NbNonNul: {
        EXPECT_EQ(non_nuls, m.valeur) << ou;
        // The block's eggs: all of its stage, each in one block only.
        const int32_t stade =
            static_cast<int32_t>(Lire(comptage, 'B', m.debut - 2).v);
        for (int32_t l = m.debut; l <= m.fin && m.colonne == 'B'; ++l) {
          const auto n = static_cast<int32_t>(Lire(comptage, 'A', l).v);
          EXPECT_EQ(stade, t.StadeOeuf[n]) << ou;
          ++vus[n];
        }
        break;
      }
      case Fonction::Somme:
        EXPECT_EQ(somme, m.valeur) << ou;
        break;
      case Fonction::Quotient: {
        const Valeur n = Lire(comptage, m.colonne, m.debut);
        const Valeur s = Lire(comptage, m.colonne, m.fin);
        EXPECT_EQ(n.v == 0, m.absent) << ou;
        if (n.v != 0) {
          EXPECT_DOUBLE_EQ(s.v / n.v, m.valeur) << ou;
        }
        break;
      }
      case Fonction::Renvoi:
        ADD_FAILURE() << "a reference on sheet Comptage at " << ou;
    }
  }
  for (int32_t n = 1; n <= t.NombreOeufs; ++n)
    EXPECT_EQ(t.StadeOeuf[n] >= 1 && t.StadeOeuf[n] <= NombreStades ? 1 : 0,
              vus[n])
        << "egg " << n;
  for (const Cellule& c : f.resume.cellules) {
    if (c.genre != Genre::Calcul) continue;
    ASSERT_EQ(Fonction::Renvoi, c.formule.fonction);
    const Valeur v = Lire(comptage, c.formule.colonne, c.formule.debut);
    EXPECT_EQ(v.absent, c.formule.absent);
    if (!v.absent) {
      EXPECT_EQ(v.v, c.formule.valeur);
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
        {"B5", "=MOYENNE(B5:B4) = 0"},
        {"B7", "Tableaux par stades"}},
       {{"H1", "Moyenne AR"}}},
      {"one egg",
       {{2, 0, -4}},
       17,
       2,
       {{"A5", "1"},
        {"D6", "=MOYENNE(D5:D5) = -4"},
        {"B10", "2"},
        {"B12", "0"},
        {"C14", "=NB.SI(C12:C12;\"<>0\") = 1"},
        {"B16", "=SI(B14=0;\"Absent\";B15/B14) = Absent"},
        {"C16", "=SI(C14=0;\"Absent\";C15/C14) = -4"}},
       {{"A2", "=Comptage!B10 = 2"}, {"H2", "=Comptage!C16 = -4"}}},
      {"the guide's five eggs",
       guide,
       33,
       3,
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
        {"B3", "=Comptage!A30 = 2"},
        {"G2", "=Comptage!B22 = 4.5"}}},
      {"a stage above 12",
       {{13, m, 9}, {2, 0, -4}},
       18,
       2,
       {{"B5", "13"},
        {"C5", "-2147483648"},
        {"C7", "=MOYENNE(C5:C6) = -1.07374e+09"},
        {"B11", "2"},
        {"A13", "2"}},
       {{"A2", "=Comptage!B11 = 2"}}},
      {"100 eggs over every stage",
       Cent(),
       7 + 100 + 12 * 8 + 86,
       13,
       {{"A105", "Moyennes pour les 100 Oeufs"},
        {"D105", "=MOYENNE(D5:D104) = 50.5"},
        {"B109", "1"},
        {"A111", "14"},
        {"B111", "2"}},
       {{"A13", "=Comptage!B276 = 12"}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const TablesComptage t = Tables(c.oeufs);
    Feuille f;
    DisposerFeuille(t, f);
    EXPECT_EQ(c.lignes, f.comptage.lignes);
    EXPECT_EQ(c.resume, f.resume.lignes);
    EXPECT_EQ(c.resume > 1, f.graphique.present);
    EXPECT_EQ(c.resume, f.graphique.derniere);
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
  std::vector<Oeuf> oeufs(NombreOeufsMax, Oeuf{12, m, m});
  Feuille f;
  DisposerFeuille(Tables(oeufs), f);
  for (const Onglet* o : {&f.comptage, &f.resume})
    for (const Cellule& c : o->cellules)
      for (Syntaxe s : {Syntaxe::Csv, Syntaxe::Classeur})
        EXPECT_LE(Texte(c, s).size(), kLongueurCelluleMax)
            << c.colonne << c.ligne;
}

}  // namespace
