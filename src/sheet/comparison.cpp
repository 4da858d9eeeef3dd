#include "sheet/comparison.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/layout.h"
#include "system/names.h"

namespace {

// Most characters of a sheet's name, as spreadsheets count them (UTF-16
// units: a character beyond U+FFFF counts two).
constexpr int kLongueurFeuilleMax = 31;

// What a file's name gives as a sheet's name, before it is made unique.
std::string NomDeFeuille(const std::string& fichier) {
  std::string base = fichier.substr(DossierDe(fichier).size());
  // The ending compared as bytes, in any case of its letters.
  const size_t n = base.size();
  if (n >= 4 && base[n - 4] == '.' && (base[n - 3] | 0x20) == 'c' &&
      (base[n - 2] | 0x20) == 's' && (base[n - 1] | 0x20) == 'v')
    base.resize(n - 4);
  std::string nom;
  for (size_t i = 0; i < base.size();) {
    const Caractere c = LireCaractere(base, i);
    // A byte of another code page, a control, what a sheet's name may not
    // hold, and an apostrophe: a name quoted in a formula as 'l''oeuf'
    // is refused by some spreadsheets (Gnumeric).
    const bool interdit =
        !c.valide || c.point < 0x20 || c.point == 0x7F ||
        (c.point < 0x80 &&
         std::strchr("[]:*?/\\'", static_cast<int>(c.point)) != nullptr);
    if (interdit)
      nom.push_back('_');
    else
      nom.append(base, i, c.octets);
    i += c.octets;
  }
  nom = Couper(nom, kLongueurFeuilleMax);
  if (nom.empty()) nom = "_";
  return nom;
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
    const std::vector<std::string>& fichiers) {
  // "History" is Excel's own; the comparison's sheet comes first.
  std::vector<std::string> pris = {Cle(Comparaison::kNomComparaison),
                                   "history"};
  std::vector<std::string> noms;
  for (const std::string& fichier : fichiers) {
    const std::string base = NomDeFeuille(fichier);
    std::string nom = base;
    for (int k = 2; std::find(pris.begin(), pris.end(), Cle(nom)) != pris.end();
         ++k) {
      const std::string suffixe = " (" + std::to_string(k) + ")";
      nom =
          Couper(base, kLongueurFeuilleMax - static_cast<int>(suffixe.size())) +
          suffixe;
    }
    pris.push_back(Cle(nom));
    noms.push_back(nom);
  }
  return noms;
}

namespace {

// The headers of each counting's columns on "Comparaison".
const char* const kTitresCompares[kColonnesComparees] = {
    "Œufs", "Moyenne AV", "Moyenne AR", "Écart type AV", "Écart type AR"};

const char kNoteComparaison[] =
    "Les moyennes de cette comparaison portent sur les œufs qui ont des "
    "cellules au pôle ; sur la feuille de chaque comptage, la ligne "
    "« Moyennes pour les … œufs » porte sur tous ses œufs. Les chiffres "
    "suivent une correction faite dans le tableau des œufs ; le graphique "
    "garde les valeurs de l'enregistrement.";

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

// A counting's five cells in a row of "Comparaison": the eggs of the stage
// in cell `cle` (or, `cle` null, every egg), and over those with cells at
// each pole their mean and standard deviation, or the text that says why
// there is none; `s` null for a stage the counting has no egg of.
void EcrireCompte(Ecrivain& e, Colonne col, const Compte& c, const Stade* s,
                  const Zone* cle) {
  const int32_t n = c.tables->NombreOeufs;
  if (n == 0) return;  // no formula over an empty range
  Stade aucun{};
  if (s == nullptr) s = &aucun;
  const Zone stades = Plage('B', kLigneOeuf1, kLigneOeuf1 - 1 + n, c.feuille);
  Formule f = Calcul(cle ? Fonction::EffectifStade : Fonction::Nombre, stades,
                     s->oeufs);
  if (cle) f.cle = *cle;
  e.Calcul(col, f);
  for (int p = 0; p < 2; ++p) {
    const Zone cellules = Plage(static_cast<char>('C' + p), kLigneOeuf1,
                                kLigneOeuf1 - 1 + n, c.feuille);
    auto sur = [&](Fonction sur_tous, Fonction sur_stade) {
      Formule g =
          Calcul(cle ? sur_stade : sur_tous, cle ? stades : cellules, 0);
      if (cle) {
        g.b = cellules;
        g.cle = *cle;
      }
      Chiffrer(g, *s, p);
      return g;
    };
    e.Calcul(Decaler(col, 1 + p),
             sur(Fonction::MoyenneNonNuls, Fonction::MoyenneNonNulsStade),
             Style::Decimales);
    e.Calcul(Decaler(col, 3 + p),
             sur(Fonction::EcartType, Fonction::EcartTypeStade),
             Style::Decimales);
  }
}

}  // namespace

void DisposerComparaison(const std::vector<ComptageCompare>& comptages,
                         Comparaison& cmp) {
  const int k = static_cast<int>(comptages.size());
  std::vector<std::string> fichiers;
  for (const ComptageCompare& c : comptages) fichiers.push_back(c.fichier);
  cmp.noms = NomsDeFeuilles(fichiers);
  // Filled whole before a cell points into it.
  cmp.fichiers.clear();
  for (const std::string& f : fichiers) cmp.fichiers.push_back(TexteDeNom(f));
  cmp.feuilles.assign(comptages.size(), Onglet{});

  // Each counting's figures, and its own sheet.
  std::vector<Compte> comptes(comptages.size());
  std::vector<int32_t> tous_stades;
  for (int i = 0; i < k; ++i) {
    Compte& c = comptes[i];
    c.tables = &comptages[i].tables;
    c.feuille = static_cast<uint8_t>(kFeuilleComparee + i);
    c.nombre_stades = CompterStades(*c.tables, c.ordre, c.stades, true);
    for (int32_t j = 0; j < c.nombre_stades; ++j)
      tous_stades.push_back(c.stades[j].stade);
    c.tous = Stade{};
    c.tous.liste = c.ordre;
    c.tous.oeufs = c.tables->NombreOeufs;
    Compter(*c.tables, c.tous, true);
    Ecrivain feuille(cmp.feuilles[i]);
    cmp.feuilles[i].cellules.reserve(kCellulesComptageMax);
    EcrireComptage(feuille, *c.tables, c.stades, c.nombre_stades, Onglets::Tous,
                   cmp.fichiers[i].c_str());
  }
  std::sort(tous_stades.begin(), tous_stades.end());
  tous_stades.erase(std::unique(tous_stades.begin(), tous_stades.end()),
                    tous_stades.end());
  const int32_t nombre_stades = static_cast<int32_t>(tous_stades.size());

  // The table, and to its right the charts' copies: the means AV, then AR,
  // each under the stages, one column per counting.
  cmp.tableau = 'B';
  cmp.copie = Decaler(cmp.tableau, kColonnesComparees * k + 1);
  const Colonne copies[2] = {cmp.copie, Decaler(cmp.copie, k + 2)};
  cmp.derniere = Decaler(copies[1], k);
  Ecrivain e(cmp.comparaison);
  e.Ligne();
  for (int i = 0; i < k; ++i)
    e.Gras(Decaler(cmp.tableau, kColonnesComparees * i), cmp.noms[i].c_str());
  for (int p = 0; p < 2; ++p)
    e.Gras(copies[p], p == 0 ? "Moyennes AV du graphique (figées à "
                               "l'enregistrement)"
                             : "Moyennes AR du graphique (figées à "
                               "l'enregistrement)");
  e.Ligne();
  e.Texte('A', "Stade", nullptr, Style::Entete);
  for (int i = 0; i < k; ++i)
    for (int t = 0; t < kColonnesComparees; ++t)
      e.Texte(Decaler(cmp.tableau, kColonnesComparees * i + t),
              kTitresCompares[t], nullptr, Style::Entete);
  for (int p = 0; p < 2; ++p) {
    e.Gras(copies[p], "Stade");
    for (int i = 0; i < k; ++i)
      e.Gras(Decaler(copies[p], 1 + i), cmp.noms[i].c_str());
  }
  const int32_t premiere = e.Courante() + 1;
  for (const int32_t stade : tous_stades) {
    const int32_t ligne = e.Ligne();
    e.Nombre('A', stade);
    const Zone cle = Adresse('A', ligne);
    for (int i = 0; i < k; ++i)
      EcrireCompte(e, Decaler(cmp.tableau, kColonnesComparees * i), comptes[i],
                   DuStade(comptes[i], stade), &cle);
    for (int p = 0; p < 2; ++p) {
      e.Nombre(copies[p], stade);
      for (int i = 0; i < k; ++i) {
        const Stade* s = DuStade(comptes[i], stade);
        if (s != nullptr && s->poles[p] > 0)
          e.Ajouter(Decaler(copies[p], 1 + i), Genre::Reel, Rendu::Partout,
                    Style::Decimales)
              .formule.valeur = static_cast<double>(s->sommes[p]) / s->poles[p];
      }
    }
  }
  for (Graphique& g : cmp.graphiques) g = Graphique{};
  if (nombre_stades == 0) return;  // no eggs anywhere: the headers alone
  e.Ligne();
  e.Gras('A', "Tous les œufs");
  for (int i = 0; i < k; ++i)
    EcrireCompte(e, Decaler(cmp.tableau, kColonnesComparees * i), comptes[i],
                 &comptes[i].tous, nullptr);
  e.Ligne();
  e.Ligne();
  e.Texte('A', kNoteComparaison, nullptr, Style::Note);
  for (int p = 0; p < 2; ++p) {
    Graphique& g = cmp.graphiques[p];
    g.present = true;
    g.feuille = Comparaison::kNomComparaison;
    g.premiere = premiere;
    g.derniere = premiere + nombre_stades - 1;
    g.categories = copies[p];
    g.series = k;
    for (int i = 0; i < k; ++i)
      g.serie[i] = Serie{Decaler(copies[p], 1 + i), nullptr, premiere - 1,
                         Decaler(copies[p], 1 + i)};
    g.titre = p == 0 ? "Moyenne des cellules AV par stade"
                     : "Moyenne des cellules AR par stade";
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
