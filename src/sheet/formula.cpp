#include "sheet/formula.h"

#include <cstring>

namespace {

// The text constant of the formulas that count nonzero values, quotes
// included, so that the spreadsheet reads it as a text.
const char TexteDifferentDeZero[10] = "\"<>0\"";

}  // namespace

char* Copier(char* p, const char* texte) {
  const size_t n = std::strlen(texte);
  std::memcpy(p, texte, n);
  return p + n;
}

char* EcrireDecimal(char* p, int64_t valeur) {
  uint64_t reste = static_cast<uint64_t>(valeur);
  if (valeur < 0) {
    *p++ = '-';
    reste = 0 - reste;
  }
  char chiffres[20];
  char* q = chiffres + sizeof chiffres;
  do {
    *--q = static_cast<char>('0' + reste % 10);
    reste /= 10;
  } while (reste != 0);
  const size_t n = static_cast<size_t>(chiffres + sizeof chiffres - q);
  std::memcpy(p, q, n);
  return p + n;
}

namespace {

char* EcrireColonne(char* p, Colonne col) {
  if (col <= 'Z') {
    *p++ = static_cast<char>(col);
    return p;
  }
  int n = col - 'A' + 1;  // from 1, in letters from "A" = 1 to "Z" = 26
  char lettres[4];
  char* q = lettres + sizeof lettres;
  while (n > 0) {
    *--q = static_cast<char>('A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  const size_t taille = static_cast<size_t>(lettres + sizeof lettres - q);
  std::memcpy(p, q, taille);
  return p + taille;
}

char* EcrireCellule(char* p, Colonne col, int32_t ligne) {
  return EcrireDecimal(EcrireColonne(p, col), ligne);
}

// A sheet's name in a reference, followed by "!": as it is when it is
// letters alone, in quotes otherwise, a quote in it doubled.
char* EcrireFeuille(char* p, const char* nom) {
  bool lettres = *nom != '\0';
  for (const char* c = nom; *c != '\0'; ++c)
    lettres = lettres && ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'));
  if (!lettres) *p++ = '\'';
  for (const char* c = nom; *c != '\0'; ++c) {
    if (*c == '\'') *p++ = '\'';
    *p++ = *c;
  }
  if (!lettres) *p++ = '\'';
  *p++ = '!';
  return p;
}

// A cell "B5" or a range "B5:B9", its sheet first when it lies on another
// (`comparees`: the names of a comparison's countings' sheets).
char* EcrireZone(char* p, const Zone& z, const std::string* comparees) {
  // "Comptage" is letters alone: as it is.
  if (z.feuille == kFeuilleComptage)
    p = Copier(p, "Comptage!");
  else if (z.feuille != kFeuilleIci)
    p = EcrireFeuille(p, comparees[z.feuille - kFeuilleComparee].c_str());
  p = EcrireCellule(p, z.colonne, z.debut);
  if (!z.plage) return p;
  *p++ = ':';
  return EcrireCellule(p, z.colonne, z.fin);
}

// The names of the functions in one syntax, and its argument separator.
struct Noms {
  const char *moyenne, *nb_si, *somme, *nb, *si, *sommeprod, *somme_si,
      *somme_carres, *racine, *max, *min, *ou, *et, *test_t, *beta_inv,
      *hypergeometrique, *estnum, *exp, *ln, *normale_inverse, *khi_deux, *abs,
      *ligne;
  char separateur;
};
const Noms kCsv = {"MOYENNE(",
                   "NB.SI(",
                   "SOMME(",
                   "NB(",
                   "SI(",
                   "SOMMEPROD(",
                   "SOMME.SI(",
                   "SOMME.CARRES(",
                   "RACINE(",
                   "MAX(",
                   "MIN(",
                   "OU(",
                   "ET(",
                   "T.TEST(",
                   "BETA.INVERSE.N(",
                   "LOI.HYPERGEOMETRIQUE(",
                   "ESTNUM(",
                   "EXP(",
                   "LN(",
                   "LOI.NORMALE.STANDARD.INVERSE(",
                   "LOI.KHIDEUX(",
                   "ABS(",
                   "LIGNE(",
                   ';'};
// T.TEST and BETA.INV are stored by the name Excel gives the functions it
// added in 2010.
const Noms kClasseur = {"AVERAGE(",     "COUNTIF(",      "SUM(",
                        "COUNT(",       "IF(",           "SUMPRODUCT(",
                        "SUMIF(",       "SUMSQ(",        "SQRT(",
                        "MAX(",         "MIN(",          "OR(",
                        "AND(",         "_xlfn.T.TEST(", "_xlfn.BETA.INV(",
                        "HYPGEOMDIST(", "ISNUMBER(",     "EXP(",
                        "LN(",          "NORMSINV(",     "CHIDIST(",
                        "ABS(",         "ROW(",          ','};

// "(a=cle)*(b<>0)" for a stage's eggs with cells, or "a<>0" for every
// egg's.
char* EcrireCondition(char* p, const Formule& f, bool stade,
                      const std::string* comparees) {
  const Zone& valeurs = stade ? f.b : f.a;
  if (stade) {
    *p++ = '(';
    p = EcrireZone(p, f.a, comparees);
    *p++ = '=';
    p = EcrireZone(p, f.cle, comparees);
    p = Copier(p, ")*(");
  }
  p = EcrireZone(p, valeurs, comparees);
  p = Copier(p, "<>0");
  if (stade) *p++ = ')';
  return p;
}

// The stages of the rows of `valeurs`: column B of its sheet.
Zone StadesDe(const Zone& valeurs) {
  Zone z = valeurs;
  z.colonne = 'B';
  return z;
}

// "(stades=cle)*(valeurs<>0)": the eggs of stage cle with cells.
char* Selection(char* p, const Zone& valeurs, const Zone& cle,
                const std::string* comparees) {
  *p++ = '(';
  p = EcrireZone(p, StadesDe(valeurs), comparees);
  *p++ = '=';
  p = EcrireZone(p, cle, comparees);
  p = Copier(p, ")*(");
  p = EcrireZone(p, valeurs, comparees);
  return Copier(p, "<>0)");
}

// "SI(selection;valeurs)": in an array formula, the cells of the eggs of
// stage cle with cells, FALSE for the others, which statistics leave out.
char* Choisies(char* p, const Zone& valeurs, const Zone& cle, const Noms& noms,
               const std::string* comparees) {
  p = Copier(p, noms.si);
  p = Selection(p, valeurs, cle, comparees);
  *p++ = noms.separateur;
  p = EcrireZone(p, valeurs, comparees);
  *p++ = ')';
  return p;
}

}  // namespace

bool EstMatricielle(Fonction fonction) {
  return fonction == Fonction::TestWelch || fonction == Fonction::TestFisher ||
         fonction == Fonction::SommeMH;
}

std::string NomColonne(Colonne col) {
  char lettres[4];
  return std::string(lettres, EcrireColonne(lettres, col));
}

const char* TexteResultat(Resultat resultat) {
  switch (resultat) {
    case Resultat::Absent:
      return "Absent";
    case Resultat::AucunOeuf:
      return "Aucun œuf";
    case Resultat::MoinsDeDeux:
      return "n < 2";
    case Resultat::MoinsDeTrois:
      return "non testé : moins de 3 œufs avec cellules d'un côté";
    case Resultat::SansEcart:
      return "non testé (écart type nul)";
    case Resultat::SansOeuf:
      return "non testé : aucun œuf";
    case Resultat::Reference:
      return "référence";
    case Resultat::NonEstimable:
      return "non estimable";
    case Resultat::Infini:
      return "infini";
    case Resultat::ARecalculer:
      return "à recalculer : comparer à nouveau";
    case Resultat::Nombre:
      break;
  }
  return "";
}

namespace {

// `resultat`'s text as a constant of a formula, in quotes.
char* EcrireMot(char* p, Resultat resultat) {
  *p++ = '"';
  p = Copier(p, TexteResultat(resultat));
  *p++ = '"';
  return p;
}

// ";" the text of `resultat` ";": what a guard "SI(condition" gives when
// its condition holds; its formula follows, and its caller closes it.
char* Alors(char* p, Resultat resultat, const Noms& noms) {
  *p++ = noms.separateur;
  p = EcrireMot(p, resultat);
  *p++ = noms.separateur;
  return p;
}

// "SI(a<0;": a guard over the p value in `a`, negative where no test was
// made; what it gives then follows, and its caller closes it.
char* SiSansTest(char* p, const Zone& a, const Noms& noms,
                 const std::string* comparees) {
  p = Copier(p, noms.si);
  p = EcrireZone(p, a, comparees);
  p = Copier(p, "<0");
  *p++ = noms.separateur;
  return p;
}

// The cell `decalage` columns right of the cell `z`, or (`oeufs`) its
// row's eggs, in column C.
Zone Voisine(const Zone& z, int decalage, bool oeufs = false) {
  Zone v = z;
  v.colonne = oeufs ? 'C' : Decaler(z.colonne, decalage);
  return v;
}

// `modele` written with its "#a", "#b"..., each standing for zone
// zones[letter - 'a'], "," for the syntax's separator.
char* Remplir(char* p, const char* modele, const Zone* zones, const Noms& noms,
              const std::string* comparees) {
  for (const char* m = modele; *m != '\0'; ++m) {
    if (*m == '#') {
      p = EcrireZone(p, zones[*++m - 'a'], comparees);
    } else if (*m == ',') {
      *p++ = noms.separateur;
    } else if (*m == '$') {
      // A function's name: "$B" BETA.INV, "$H" the hypergeometric law,
      // "$S" IF, "$O" OR, "$R" SQRT, "$M" MIN, "$U" SUM, "$N" ISNUMBER,
      // "$E" EXP, "$L" LN, "$Z" the normal quantile, "$K" the chi-squared
      // law's tail, "$A" ABS, "$P" SUMPRODUCT, "$W" ROW.
      const char n = *++m;
      p = Copier(p, n == 'B'   ? noms.beta_inv
                    : n == 'H' ? noms.hypergeometrique
                    : n == 'S' ? noms.si
                    : n == 'O' ? noms.ou
                    : n == 'R' ? noms.racine
                    : n == 'M' ? noms.min
                    : n == 'N' ? noms.estnum
                    : n == 'E' ? noms.exp
                    : n == 'L' ? noms.ln
                    : n == 'Z' ? noms.normale_inverse
                    : n == 'K' ? noms.khi_deux
                    : n == 'A' ? noms.abs
                    : n == 'P' ? noms.sommeprod
                    : n == 'W' ? noms.ligne
                               : noms.somme);
    } else {
      *p++ = *m;
    }
  }
  return p;
}

// The guard of Welch's figures on a row: "SI(OU(Cb=0;Ccle=0);"non testé :
// aucun œuf";SI(a<0;SI(a=-1;"...";"...");", its figure following, and two
// ")" closing it.
char* GardeWelch(char* p, const Formule& f, const Noms& noms,
                 const std::string* comparees) {
  const Zone zones[3] = {Voisine(f.b, 0, true), Voisine(f.cle, 0, true), f.a};
  p = Remplir(p, "$S$O#a=0,#b=0)", zones, noms, comparees);
  p = Alors(p, Resultat::SansOeuf, noms);
  p = SiSansTest(p, f.a, noms, comparees);
  p = Copier(p, noms.si);
  p = EcrireZone(p, f.a, comparees);
  p = Alors(Copier(p, "=-1"), Resultat::MoinsDeTrois, noms);
  p = EcrireMot(p, Resultat::SansEcart);
  *p++ = ')';
  *p++ = noms.separateur;
  return p;
}

// Formula `f` computing `fonction`, without its "=".
char* EcrireCalcul(char* p, Fonction fonction, const Formule& f,
                   const Noms& noms, const std::string* comparees) {
  const char sep = noms.separateur;
  // The figures of the guarded formulas, over every egg or a stage's: the
  // eggs with cells, the sum.
  const bool stade = fonction == Fonction::MoyenneNonNulsStade ||
                     fonction == Fonction::EcartTypeStade ||
                     fonction == Fonction::EcartTypeStadeCompare;
  // A comparison's standard deviation: "Absent" where the mean is.
  const bool absent = fonction == Fonction::EcartTypeCompare ||
                      fonction == Fonction::EcartTypeStadeCompare;
  const Fonction non_nuls = stade ? Fonction::NonNulsStade : Fonction::NbNonNul;
  const Fonction somme = stade ? Fonction::SommeStade : Fonction::Somme;
  switch (fonction) {
    case Fonction::Moyenne:
    case Fonction::Somme:
    case Fonction::Nombre:
      p = Copier(p, fonction == Fonction::Moyenne ? noms.moyenne
                    : fonction == Fonction::Somme ? noms.somme
                                                  : noms.nb);
      p = EcrireZone(p, f.a, comparees);
      break;
    case Fonction::NbNonNul:
    case Fonction::EffectifStade:
      p = Copier(p, noms.nb_si);
      p = EcrireZone(p, f.a, comparees);
      *p++ = sep;
      p = fonction == Fonction::NbNonNul ? Copier(p, TexteDifferentDeZero)
                                         : EcrireZone(p, f.cle, comparees);
      break;
    case Fonction::Quotient:
    case Fonction::QuotientStade: {
      // SI(C3=0;"Aucun œuf";SI(B20=0;"Absent";B21/B20))
      const bool garde = fonction == Fonction::QuotientStade;
      if (garde) {
        p = Copier(p, noms.si);
        p = EcrireZone(p, f.cle, comparees);
        p = Alors(Copier(p, "=0"), Resultat::AucunOeuf, noms);
      }
      p = Copier(p, noms.si);
      p = EcrireZone(p, f.a, comparees);
      p = Alors(Copier(p, "=0"), Resultat::Absent, noms);
      p = EcrireZone(p, f.b, comparees);
      *p++ = '/';
      p = EcrireZone(p, f.a, comparees);
      if (garde) *p++ = ')';
      break;
    }
    case Fonction::Renvoi:
      return EcrireZone(p, f.a, comparees);
    case Fonction::MoyenneStade:
      // SI(NB.SI(a;cle)=0;"Aucun œuf";SOMME.SI(a;cle;b)/NB.SI(a;cle))
      p = Copier(p, noms.si);
      p = EcrireCalcul(p, Fonction::EffectifStade, f, noms, comparees);
      p = Alors(Copier(p, "=0"), Resultat::AucunOeuf, noms);
      p = EcrireCalcul(p, Fonction::SommeStade, f, noms, comparees);
      *p++ = '/';
      p = EcrireCalcul(p, Fonction::EffectifStade, f, noms, comparees);
      break;
    case Fonction::Part:
      p = Copier(p, noms.si);
      p = EcrireZone(p, f.a, comparees);
      p = Alors(Copier(p, "=0"), Resultat::AucunOeuf, noms);
      p = EcrireZone(p, f.b, comparees);
      *p++ = '/';
      p = EcrireZone(p, f.a, comparees);
      break;
    case Fonction::TestWelch: {
      // SI(OU(SOMME(sel a)<3;SOMME(sel b)<3);-1;SI(ET(MAX(SI(sel a;a))=
      // MIN(SI(sel a;a));...);-2;T.TEST(SI(sel a;a);SI(sel b;b);2;3)))
      const Zone* cotes[2] = {&f.a, &f.b};
      p = Copier(Copier(p, noms.si), noms.ou);
      for (int i = 0; i < 2; ++i) {
        if (i > 0) *p++ = sep;
        p = Copier(p, noms.somme);
        p = Selection(p, *cotes[i], f.cle, comparees);
        p = Copier(p, ")<3");
      }
      *p++ = ')';
      *p++ = sep;
      p = Copier(p, "-1");
      *p++ = sep;
      p = Copier(Copier(p, noms.si), noms.et);
      for (int i = 0; i < 2; ++i) {
        if (i > 0) *p++ = sep;
        p = Choisies(Copier(p, noms.max), *cotes[i], f.cle, noms, comparees);
        p = Copier(p, ")=");
        p = Choisies(Copier(p, noms.min), *cotes[i], f.cle, noms, comparees);
        *p++ = ')';
      }
      *p++ = ')';
      *p++ = sep;
      p = Copier(p, "-2");
      *p++ = sep;
      p = Copier(p, noms.test_t);
      for (int i = 0; i < 2; ++i) {
        p = Choisies(p, *cotes[i], f.cle, noms, comparees);
        *p++ = sep;
      }
      *p++ = '2';
      *p++ = sep;
      p = Copier(p, "3))");
      break;
    }
    case Fonction::TexteP:
    case Fonction::DifferenceWelch:
    case Fonction::BasWelch:
    case Fonction::HautWelch: {
      p = GardeWelch(p, f, noms, comparees);
      if (fonction == Fonction::TexteP) {
        p = EcrireZone(p, f.a, comparees);
        *p++ = ')';
        break;
      }
      // a, b: the row's and the reference's mean; c, d their standard
      // deviations; e, f their eggs with cells.
      const Zone z[6] = {Voisine(f.b, kDecalageMoyenne),
                         Voisine(f.cle, kDecalageMoyenne),
                         Voisine(f.b, kDecalageEcart),
                         Voisine(f.cle, kDecalageEcart),
                         f.b,
                         f.cle};
      p = Remplir(p, "(#a-#b)", z, noms, comparees);
      if (fonction != Fonction::DifferenceWelch) {
        *p++ = fonction == Fonction::BasWelch ? '-' : '+';
        // SQRT(d*(1/BETA.INV(1/20;d/2;1/2)-1))*SQRT(v)
        static const char kV[] = "(#c^2/#e+#d^2/#f)";
        static const char kD[] =
            "((#c^2/#e+#d^2/#f)^2/((#c^2/#e)^2/(#e-1)+(#d^2/#f)^2/(#f-1)))";
        char modele[512];
        char* m = Copier(modele, "$R");
        m = Copier(m, kD);
        m = Copier(m, "*(1/$B1/20,");
        m = Copier(m, kD);
        m = Copier(m, "/2,1/2)-1))*$R");
        m = Copier(m, kV);
        m = Copier(m, ")");
        *m = '\0';
        p = Remplir(p, modele, z, noms, comparees);
      }
      *p++ = ')';
      break;
    }
    case Fonction::BorneBasse:
    case Fonction::BorneHaute: {
      const Zone z[2] = {f.a, f.b};
      p = Remplir(p, "$S#b=0", z, noms, comparees);
      p = Alors(p, Resultat::AucunOeuf, noms);
      p = Remplir(p,
                  fonction == Fonction::BorneBasse
                      ? "$S#a=0,0,$B1/40,#a,#b-#a+1))"
                      : "$S#a=#b,1,$B39/40,#a+1,#b-#a))",
                  z, noms, comparees);
      break;
    }
    case Fonction::TestFisher: {
      // a, b: the reference's eggs with cells and eggs; c, d the row's; e
      // the helper column. The draws h of the reference's eggs, m = a + c
      // of them with cells, from max(0, m - d) to min(b, m).
      const Zone z[5] = {f.b, Voisine(f.b, 0, true), f.a, Voisine(f.a, 0, true),
                         f.cle};
      p = Remplir(
          p,
          "$S$O#b=0,#d=0),-1,$S$O#a+#c=0,#a+#c=#b+#d),1,$M1,$U$S(#e>=#a+#c-#d)*"
          "(#e<=#a+#c)*(#e<=#b),$S$H#e,#b,#a+#c,#b+#d)<=$H#a,#b,"
          "#a+#c,#b+#d)*(1+1E-7),$H#e,#b,#a+#c,#b+#d),0),0))))",
          z, noms, comparees);
      break;
    }
    case Fonction::TexteFisher:
      // SI(a<0;"non testé : aucun œuf";a)
      p = SiSansTest(p, f.a, noms, comparees);
      p = EcrireMot(p, Resultat::SansOeuf);
      *p++ = sep;
      p = EcrireZone(p, f.a, comparees);
      break;
    case Fonction::SommeMH: {
      // a, b: the reference's and the counting's eggs with cells; c, d
      // their eggs; e the stages' numbers.
      Zone stades = f.a;
      stades.colonne = 'A';
      const Zone z[5] = {f.a, f.b, Voisine(f.a, 0, true), Voisine(f.b, 0, true),
                         stades};
      static const char* const kTermes[7] = {
          "#a*(#d-#b)/(#c+#d)",
          "(#c-#a)*#b/(#c+#d)",
          "(#a+#d-#b)*#a*(#d-#b)/(#c+#d)^2",
          "((#a+#d-#b)*(#c-#a)*#b+(#c-#a+#b)*#a*(#d-#b))/(#c+#d)^2",
          "(#c-#a+#b)*(#c-#a)*#b/(#c+#d)^2",
          "#a-#c*(#a+#b)/(#c+#d)",
          "#c*#d*(#a+#b)*(#c+#d-#a-#b)/((#c+#d)^2*(#c+#d-1))"};
      p = Remplir(p, "$U$S$N#e)*(#c>0)*(#d>0),", z, noms, comparees);
      p = Remplir(p, kTermes[f.terme % 7], z, noms, comparees);
      p = Remplir(p, ",0)", z, noms, comparees);
      break;
    }
    case Fonction::RapportMH:
    case Fonction::BasMH:
    case Fonction::HautMH:
    case Fonction::PMH: {
      // The sums R, S, PR, PS+QR, QS, the difference D and its variance V,
      // from a rightwards.
      Zone z[7];
      for (int i = 0; i < 7; ++i) z[i] = Voisine(f.a, i);
      if (fonction == Fonction::RapportMH) {
        p = Remplir(p, "$S#a+#b=0", z, noms, comparees);
        p = Alors(p, Resultat::NonEstimable, noms);
        p = Remplir(p, "$S#a=0", z, noms, comparees);
        p = Alors(p, Resultat::Infini, noms);
        p = Remplir(p, "#b/#a)", z, noms, comparees);
      } else if (fonction == Fonction::PMH) {
        p = Remplir(p, "$S#a+#b=0", z, noms, comparees);
        p = Alors(p, Resultat::NonEstimable, noms);
        p = Remplir(p, "$K($A#f)-$S$A#f)>=1/2,1/2,0))^2/#g,1)", z, noms,
                    comparees);
      } else {
        p = Remplir(p, "$S$O#a=0,#b=0)", z, noms, comparees);
        p = Alors(p, Resultat::NonEstimable, noms);
        p = Remplir(p,
                    fonction == Fonction::BasMH
                        ? "$E$L#b/#a)-$Z39/40)*$R#c/(2*#a^2)+#d/(2*#a*#b)+#e/"
                          "(2*#b^2)))"
                        : "$E$L#b/#a)+$Z39/40)*$R#c/(2*#a^2)+#d/(2*#a*#b)+#e/"
                          "(2*#b^2)))",
                    z, noms, comparees);
      }
      break;
    }
    case Fonction::Controle: {
      const Zone z[3] = {f.a, Voisine(f.a, 1), Voisine(f.a, 2)};
      p = EcrireDecimal(p, f.terme);
      p = Remplir(p, "*$P$W#a)*(#a+997*#b+994009*#c)", z, noms, comparees);
      break;
    }
    case Fonction::Recalculer:
      p = Copier(p, noms.si);
      p = EcrireZone(p, f.a, comparees);
      *p++ = '=';
      p = EcrireZone(p, f.b, comparees);
      *p++ = sep;
      p = EcrireZone(p, f.cle, comparees);
      *p++ = sep;
      p = EcrireMot(p, Resultat::ARecalculer);
      break;
    case Fonction::TexteReference:
      p = Copier(p, noms.si);
      p = EcrireZone(p, f.a, comparees);
      p = Alors(Copier(p, "=0"), Resultat::SansOeuf, noms);
      p = EcrireMot(p, Resultat::Reference);
      break;
    case Fonction::NombreDeux: {
      const Zone z[4] = {f.a, f.b, Voisine(f.a, kFiguresPole),
                         Voisine(f.b, kFiguresPole)};
      p = Copier(p, noms.nb);
      p = Remplir(p, "#a,#b,#c,#d", z, noms, comparees);
      break;
    }
    case Fonction::NonNulsStade:
      // SOMMEPROD((a=cle)*(b<>0))
      p = Copier(p, noms.sommeprod);
      p = EcrireCondition(p, f, true, comparees);
      break;
    case Fonction::SommeStade:
      p = Copier(p, noms.somme_si);
      p = EcrireZone(p, f.a, comparees);
      *p++ = sep;
      p = EcrireZone(p, f.cle, comparees);
      *p++ = sep;
      p = EcrireZone(p, f.b, comparees);
      break;
    case Fonction::MoyenneNonNuls:
    case Fonction::MoyenneNonNulsStade:
    case Fonction::EcartType:
    case Fonction::EcartTypeStade:
    case Fonction::EcartTypeCompare:
    case Fonction::EcartTypeStadeCompare: {
      const bool moyenne = fonction == Fonction::MoyenneNonNuls ||
                           fonction == Fonction::MoyenneNonNulsStade;
      if (stade) {
        // SI(NB.SI(a;cle)=0;"Aucun œuf";...)
        p = Copier(p, noms.si);
        p = EcrireCalcul(p, Fonction::EffectifStade, f, noms, comparees);
        p = Alors(Copier(p, "=0"), Resultat::AucunOeuf, noms);
      }
      if (absent) {
        p = Copier(p, noms.si);
        p = EcrireCalcul(p, non_nuls, f, noms, comparees);
        p = Alors(Copier(p, "=0"), Resultat::Absent, noms);
      }
      p = Copier(p, noms.si);
      p = EcrireCalcul(p, non_nuls, f, noms, comparees);
      p = Alors(Copier(p, moyenne ? "=0" : "<2"),
                moyenne ? Resultat::Absent : Resultat::MoinsDeDeux, noms);
      if (moyenne) {
        // SOMME.SI(a;cle;b)/n
        p = EcrireCalcul(p, somme, f, noms, comparees);
        *p++ = '/';
        p = EcrireCalcul(p, non_nuls, f, noms, comparees);
      } else {
        // RACINE(MAX(0;(carres-somme^2/n)/(n-1)))
        p = Copier(p, noms.racine);
        p = Copier(p, noms.max);
        *p++ = '0';
        *p++ = sep;
        *p++ = '(';
        if (stade) {
          p = Copier(p, noms.sommeprod);
          *p++ = '(';
          p = EcrireZone(p, f.a, comparees);
          *p++ = '=';
          p = EcrireZone(p, f.cle, comparees);
          p = Copier(p, ")*");
          p = EcrireZone(p, f.b, comparees);
          p = Copier(p, "^2)");
        } else {
          p = Copier(p, noms.somme_carres);
          p = EcrireZone(p, f.a, comparees);
          *p++ = ')';
        }
        *p++ = '-';
        p = EcrireCalcul(p, somme, f, noms, comparees);
        p = Copier(p, "^2/");
        p = EcrireCalcul(p, non_nuls, f, noms, comparees);
        p = Copier(p, ")/(");
        p = EcrireCalcul(p, non_nuls, f, noms, comparees);
        p = Copier(p, "-1)))");
      }
      if (stade) *p++ = ')';
      if (absent) *p++ = ')';
      break;
    }
  }
  *p++ = ')';
  return p;
}

}  // namespace

char* EcrireFormule(char* p, const Formule& f, Syntaxe syntaxe,
                    const std::string* comparees) {
  *p++ = '=';
  return EcrireCalcul(p, f.fonction, f,
                      syntaxe == Syntaxe::Csv ? kCsv : kClasseur, comparees);
}
