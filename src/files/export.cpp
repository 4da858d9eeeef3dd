#include "files/export.h"

#include <vector>

#include "entry/dialogue.h"
#include "files/continued.h"
#include "files/recovery.h"
#include "files/saved.h"
#include "sheet/csv.h"
#include "sheet/workbook.h"
#include "system/names.h"

using std::string;

namespace {

// Brings the disk's failures into the list of causes the operator can be shown. Autre, or a value
// added to Echec and not handled here, ends as the general Erreur.
Cause CauseDEchec(Echec echec) {
  switch (echec) {
    case Echec::SansDossier:
      return Cause::SansDossier;
    case Echec::Dossier:
      return Cause::Dossier;
    case Echec::AccesRefuse:
      return Cause::AccesRefuse;
    case Echec::DisquePlein:
      return Cause::DisquePlein;
    case Echec::PasUnFichier:
      return Cause::PasUnFichier;
    case Echec::NomInterdit:
      return Cause::InterditWindows;
    case Echec::TropLong:
      return Cause::TropLong;
    case Echec::Aucun:
      return Cause::Aucune;
    case Echec::Autre:
      break;
  }
  return Cause::Erreur;
}

// Asks before the files `existants` (one or two) are replaced. Oui when
// there is nothing to ask; the answer takes its whole line. A file of
// `autres` is said what it is there rather than that it exists.
Reponse DemanderRemplacer(Lecteur& in, std::ostream& out, Disque& disque,
                          const std::vector<string>& existants,
                          const Remarques& remarques = {},
                          const Remarques& autres = {}) {
  if (existants.empty()) return Reponse::Oui;
  for (const string& nom : existants) {
    const string chemin = disque.CheminAbsolu(nom);
    const auto dit = remarques.find(chemin);
    const auto autre = autres.find(chemin);
    out << "Le fichier " << NomAffiche(nom)
        << (autre != autres.end() ? autre->second : " existe deja")
        << (dit != remarques.end() ? dit->second : string()) << ".\n";
  }
  const char* question = existants.size() == 1
                             ? " -> Le remplacer (n pour non, o pour oui) ?  "
                             : " -> Les remplacer (n pour non, o pour oui) ?  ";
  out << question;
  out.flush();
  const Reponse reponse = LireOuiNon(in, out, question);
  out << "\n";
  return reponse;
}

// What the replace question says of the files of `existants` (the .csv
// `nom` first, when it is there) besides `remarques`: the .csv, when it is
// not the file the counting goes on with (`suivi`, "" for none) and holds
// another counting (its eggs not the first of `tables`), in place of
// " existe deja"; any other file it says nothing of that holds a counting
// whose eggs are not the first of `tables`, which ones differ (an egg it
// has that `tables` has not among them).
struct Dits {
  Remarques remarques;  // said after " existe deja"
  Remarques autres;     // said in its place
};
Dits Differences(Disque& disque, const std::vector<string>& existants,
                 const string& nom, const string& suivi,
                 const TablesComptage& tables, const Remarques& remarques) {
  Dits dits{remarques, {}};
  for (const string& f : existants) {
    const string chemin = disque.CheminAbsolu(f);
    if (dits.remarques.count(chemin) != 0) continue;
    TablesComptage siens{};
    if (OuvrirComptage(disque, f, siens, nullptr) != Refus::Aucun ||
        CommencePar(siens, tables))
      continue;
    if (f == nom && (suivi.empty() || !disque.MemeFichier(f, suivi))) {
      const int32_t n = siens.NombreOeufs;
      dits.autres[chemin] = " existe deja : c'est un autre comptage (" +
                            std::to_string(n) + (n == 1 ? " oeuf)" : " oeufs)");
      continue;
    }
    dits.remarques[chemin] =
        " et porte d'autres valeurs (" +
        ListeOeufs(OeufsDifferents(siens, tables, siens.NombreOeufs)) + ")";
  }
  return dits;
}

// Prints `invite` and reads the line typed into `nom`, then prints "\n\n".
// With `vides`, an empty line is the name "".
NomLu DemanderNom(Lecteur& in, std::ostream& out, const string& invite,
                  string& nom, bool& nul,
                  LignesVides vides = LignesVides::Sautees) {
  out << invite;
  out.flush();
  const ResultatMot lu = LireLigne(in, nom, LongueurNomMax, &nul, vides);
  out << "\n\n";
  if (lu == ResultatMot::Fin) return NomLu::Absent;
  return lu == ResultatMot::TropLong ? NomLu::TropLong : NomLu::Lu;
}

}  // namespace

const char* TexteCause(Cause cause) {
  switch (cause) {
    case Cause::CaractereNul:
      return "le nom contient un caractere nul";
    case Cause::TropLong:
      return "nom trop long";
    case Cause::Chiffres:
      return "ce nom n'a que des chiffres, comme les valeurs d'un oeuf";
    case Cause::Classeur:
      return "un nom en .xlsx est reserve au classeur";
    case Cause::Secours:
      return "c'est le nom d'un fichier de secours";
    case Cause::InterditWindows:
      return "nom interdit sous Windows";
    case Cause::SansDossier:
      return "le dossier n'existe pas";
    case Cause::Dossier:
      return "c'est un dossier";
    case Cause::AccesRefuse:
      return "acces refuse";
    case Cause::DisquePlein:
      return "disque plein";
    case Cause::PasUnFichier:
      return "ce n'est pas un fichier";
    case Cause::Aucune:
    case Cause::Erreur:
      break;
  }
  return "erreur d'ecriture";
}

string MessageEchecFichier(const string& nom, Cause cause, bool trop_long) {
  return "Impossible d'ecrire " +
         (trop_long ? NomCoupe(nom) : NomAffiche(nom)) + " : " +
         TexteCause(cause) +
         ".\nLe comptage n'est pas perdu : donner un autre nom.\n";
}

namespace {

// The file-name prompt, offering `defaut` ("" for none).
string InviteFichier(const string& defaut) {
  string invite =
      "\nDonner le nom du fichier (avec extension .csv)\n"
      "pour enregistrement du comptage";
  if (!defaut.empty()) invite += " (Entree : " + NomAffiche(defaut) + ")";
  return invite + " : ";
}

// Why the name `nom` gives no file, by its form then by what bears it
// (`nature`, Absent when its form refuses it); Aucune when it may.
Cause CauseDuNom(Disque& disque, const string& nom, NomLu lu, bool nul,
                 const string& secours, bool classeur, NatureNom& nature) {
  Cause cause = CauseDeForme(disque, nom, lu, nul, secours, classeur);
  // The disk is asked only about a name whose form passed; a name cut at the length limit could
  // designate some other file. `nature` is set on both paths because the callers test it
  // afterwards.
  nature = cause == Cause::Aucune ? disque.Nature(nom) : NatureNom::Absent;
  return cause == Cause::Aucune ? CauseDEchec(EchecDeNature(nature)) : cause;
}

}  // namespace

NomLu DemanderNomFichier(Lecteur& in, std::ostream& out, string& NomFichier,
                         bool& nul) {
  return DemanderNom(in, out, InviteFichier(""), NomFichier, nul);
}

bool NomDeChiffres(const string& nom) {
  bool chiffre = false;
  for (const char c : nom) {
    if (c >= '0' && c <= '9')
      chiffre = true;
    else if (c != '+' && c != '-' && c != ' ' && c != '\t' && c != ',' &&
             c != '.')
      return false;
  }
  return chiffre;
}

Cause CauseDeForme(Disque& disque, const string& nom, NomLu lu, bool nul,
                   const string& secours, bool classeur) {
  if (nul) return Cause::CaractereNul;
  if (lu == NomLu::TropLong) return Cause::TropLong;
  if (NomDeChiffres(nom)) return Cause::Chiffres;
  const GenreNom genre = GenreDeNom(nom);
  if (!classeur && genre == GenreNom::Classeur) return Cause::Classeur;
  if (genre == GenreNom::Secours || genre == GenreNom::Origine ||
      genre == GenreNom::Travail ||
      (!secours.empty() && disque.MemeFichier(nom, secours)))
    return Cause::Secours;
  return Cause::Aucune;
}

Enregistrement ExporterComptage(Lecteur& in, std::ostream& out,
                                const TablesComptage& tables, Disque& disque,
                                const string& secours, const string& defaut,
                                const Remarques& remarques,
                                const string& marque) {
  const string texte = TexteExport(tables);
  const string invite = InviteFichier(defaut);
  Enregistrement r;
  string nom = "data";
  for (bool premiere = true;; premiere = false) {
    bool nul = false;
    const NomLu lu =
        DemanderNom(in, out, invite, nom, nul,
                    defaut.empty() ? LignesVides::Sautees : LignesVides::Texte);
    out.flush();
    // "data" stands for a name only at the first prompt of a new counting.
    if (lu == NomLu::Absent && (!premiere || !defaut.empty())) return r;
    if (lu == NomLu::Lu && nom.empty()) nom = defaut;
    NatureNom nature;
    Cause cause = CauseDuNom(disque, nom, lu, nul, secours, false, nature);
    if (cause == Cause::Aucune) {
      std::vector<string> existants;
      if (nature == NatureNom::Fichier) existants.push_back(nom);
      const string classeur = NomClasseur(nom);
      if (disque.Nature(classeur) == NatureNom::Fichier)
        existants.push_back(classeur);
      const Dits dits =
          Differences(disque, existants, nom, defaut, tables, remarques);
      const Reponse remplacer = DemanderRemplacer(in, out, disque, existants,
                                                  dits.remarques, dits.autres);
      if (remplacer == Reponse::Fin) return r;
      if (remplacer == Reponse::Non) continue;
      Echec echec = Echec::Aucun;
      if (EcrireEntier(disque, nom, texte, SiPresent::Remplacer, &echec,
                       marque)) {
        r.statut = 0;
        r.nom = nom;
        r.sur_place = nature == NatureNom::Autre;
        return r;
      }
      cause = CauseDEchec(echec);
    }
    out << MessageEchecFichier(nom, cause, lu == NomLu::TropLong);
  }
}

Enregistrement ExporterComparaison(
    Lecteur& in, std::ostream& out, Disque& disque,
    const std::vector<ComptageCompare>& comptages) {
  Enregistrement r;
  for (;;) {
    bool nul = false;
    string tape;
    NomLu lu = DemanderNom(
        in, out,
        "\nDonner le nom du classeur de comparaison (avec extension .xlsx)\n"
        "pour enregistrement : ",
        tape, nul);
    out.flush();
    if (lu == NomLu::Absent) return r;
    const string nom = NomClasseurComparaison(tape);
    // The limit holds for the name the workbook gets.
    if (lu == NomLu::Lu && nom.size() > LongueurNomMax) lu = NomLu::TropLong;
    NatureNom nature = NatureNom::Absent;
    // The name typed reads as an egg's values before .xlsx is added, after
    // a NUL byte or a name too long.
    const bool chiffres = !nul && lu == NomLu::Lu && NomDeChiffres(tape);
    Cause cause = chiffres ? Cause::Chiffres
                           : CauseDuNom(disque, nom, lu, nul, "", true, nature);
    // A workbook is made beside its name, never written into a device.
    if (cause == Cause::Aucune && nature == NatureNom::Autre)
      cause = Cause::PasUnFichier;
    if (cause == Cause::Aucune) {
      // The workbook of a counting compared is no other file.
      Remarques autres;
      for (size_t i = 0; nature == NatureNom::Fichier && i < comptages.size();
           ++i) {
        const ComptageCompare& c = comptages[i];
        const bool classeur = FinitPar(c.fichier, ".xlsx");
        if (disque.MemeFichier(nom,
                               classeur ? c.fichier : NomClasseur(c.fichier))) {
          autres[disque.CheminAbsolu(nom)] =
              " est le classeur du comptage " +
              NomAffiche(classeur ? NomCsv(c.fichier) : c.fichier);
          break;
        }
      }
      const Reponse remplacer = DemanderRemplacer(in, out, disque,
                                                  nature == NatureNom::Fichier
                                                      ? std::vector<string>{nom}
                                                      : std::vector<string>{},
                                                  {}, autres);
      if (remplacer == Reponse::Fin) return r;
      if (remplacer == Reponse::Non) continue;
      if (EcrireComparaison(disque, nom, comptages)) {
        r.statut = 0;
        r.nom = nom;
        return r;
      }
      cause = Cause::Erreur;
    }
    out << MessageEchecFichier(lu == NomLu::TropLong || chiffres ? tape : nom,
                               cause, lu == NomLu::TropLong);
  }
}
