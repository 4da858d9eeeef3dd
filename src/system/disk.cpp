#include "system/disk.h"

#include <algorithm>
#include <map>

#include "system/names.h"

using std::string;

namespace {

// Most bytes a library's file is read back in: far more than a workbook of
// 100 eggs.
constexpr size_t kTailleLueMax = size_t{64} << 20;

}  // namespace

string NomTemporaires(Disque& disque, const string& nom) {
  return DossierDe(nom) + kPrefixeTemporaire +
         std::to_string(disque.Processus());
}

bool TenirTemporaires(Disque& disque, const string& nom) {
  const string verrou = NomTemporaires(disque, nom);
  for (const auto& v : disque.verrous_temporaires)
    if (v.first == verrou) return true;
  const Poignee f = disque.Verrouiller(verrou);
  if (f == Disque::kAucune) return false;
  disque.verrous_temporaires.emplace_back(verrou, f);
  return true;
}

void LacherTemporaires(Disque& disque) {
  for (const auto& v : disque.verrous_temporaires)
    disque.Deverrouiller(v.second, v.first);
  disque.verrous_temporaires.clear();
}

namespace {

// Keeps why the first step of a write that failed failed, asking the disk
// right after that step, before anything is cleaned up.
class Suivi {
 public:
  explicit Suivi(Disque& disque) : disque_(disque) {}
  bool operator()(bool fait) {
    if (!fait && echec_ == Echec::Aucun) echec_ = disque_.DernierEchec();
    return fait;
  }
  void Noter(Echec echec) {
    if (echec_ == Echec::Aucun) echec_ = echec;
  }
  Echec echec() const { return echec_ == Echec::Aucun ? Echec::Autre : echec_; }

 private:
  Disque& disque_;
  Echec echec_ = Echec::Aucun;
};

// Creates a temporary file beside `nom` under a name no other run uses (one
// left by a crash is passed over), carrying `marque` when not empty; its
// name in `temporaire`.
Poignee CreerTemporaire(Disque& disque, const string& nom, string& temporaire,
                        const string& marque, Suivi& suivi) {
  TenirTemporaires(disque, nom);
  const string prefixe = NomTemporaires(disque, nom);
  Poignee f = Disque::kAucune;
  for (int k = 1; k <= 8 && f == Disque::kAucune; ++k) {
    temporaire = NomFichierTemporaire(prefixe, k, marque);
    f = disque.Creer(temporaire);
  }
  suivi(f != Disque::kAucune);
  return f;
}

// Whether a whole write to a name of this nature goes through a temporary
// file: a new name, or a file on a disk when it may be replaced. (A device
// or a pipe, which EcrireEntier writes in place, and a name that is never
// written never do.)
bool ParTemporaire(NatureNom nature, bool remplacer) {
  return nature == NatureNom::Absent ||
         (nature == NatureNom::Fichier && remplacer);
}

// Why a name of this nature is not written (Echec::Aucun: it is).
Echec Refus(NatureNom nature, bool remplacer) {
  if (ParTemporaire(nature, remplacer) ||
      (nature == NatureNom::Autre && remplacer))
    return Echec::Aucun;
  const Echec echec = EchecDeNature(nature);
  return echec == Echec::Aucun ? Echec::Autre : echec;
}

// Writes `contenu` into the existing `nom` itself: a device, a pipe, or a
// file whose several names a rename would part.
bool EcrireSurPlace(Disque& disque, const string& nom, const string& contenu,
                    bool fichier, Suivi& suivi) {
  const Poignee f = disque.OuvrirSurPlace(nom);
  if (!suivi(f != Disque::kAucune)) return false;
  bool ecrit = suivi(disque.Ecrire(f, contenu));
  if (fichier) ecrit = ecrit && suivi(disque.Synchroniser(f));
  return suivi(disque.Fermer(f)) && ecrit;
}

// The end of every whole write: the temporary file, open as `f` and holding
// the whole content when `ecrit`, takes the permission bits of the file it
// replaces (when `modele`), is flushed to the disk, closed and renamed over
// `nom`, and the folder is flushed; on a failure before the rename it is
// removed instead.
bool Achever(Disque& disque, Poignee f, bool ecrit, bool modele,
             const string& temporaire, const string& nom, bool remplacer,
             Suivi& suivi) {
  ecrit = ecrit && (!modele || suivi(disque.CopierDroits(nom, f)));
  ecrit = ecrit && suivi(disque.Synchroniser(f));
  ecrit = suivi(disque.Fermer(f)) && ecrit;
  ecrit = ecrit && suivi(disque.Renommer(temporaire, nom, remplacer));
  if (!ecrit) {
    disque.Supprimer(temporaire);
    return false;
  }
  // Renamed, but not known to last: said as a failure.
  return suivi(disque.SynchroniserDossier(nom));
}

// Writes `contenu` whole under the name `nom` itself (RemplacerLeNom): a
// new file beside it renamed over the name, which replaces a link, never
// its target; `nature` is what Nature says of the name.
bool EcrireSousLeNom(Disque& disque, const string& nom, NatureNom nature,
                     const string& contenu, const string& marque,
                     Suivi& suivi) {
  switch (disque.PorteurDuNom(nom, nullptr)) {
    case Porteur::Autre: {
      const Echec echec = EchecDeNature(nature);
      suivi.Noter(echec == Echec::Aucun ? Echec::PasUnFichier : echec);
      return false;
    }
    case Porteur::Fichier:
      if (nature == NatureNom::Protege) {
        suivi.Noter(Echec::AccesRefuse);
        return false;
      }
      break;
    case Porteur::Rien:
    case Porteur::Lien:
      break;
  }
  string temporaire;
  const Poignee f = CreerTemporaire(disque, nom, temporaire, marque, suivi);
  if (f == Disque::kAucune) return false;
  const bool ecrit = suivi(disque.Ecrire(f, contenu));
  return Achever(disque, f, ecrit, false, temporaire, nom, true, suivi);
}

}  // namespace

Echec EchecDeNature(NatureNom nature) {
  switch (nature) {
    case NatureNom::Dossier:
      return Echec::Dossier;
    case NatureNom::SansDossier:
      return Echec::SansDossier;
    case NatureNom::Protege:
      return Echec::AccesRefuse;
    case NatureNom::PasUnFichier:
      return Echec::PasUnFichier;
    case NatureNom::Interdit:
      return Echec::NomInterdit;
    case NatureNom::Absent:
    case NatureNom::Fichier:
    case NatureNom::Autre:
      break;
  }
  return Echec::Aucun;
}

bool EcrireEntier(Disque& disque, const string& nom, const string& contenu,
                  SiPresent si_present, Echec* echec, const string& marque) {
  const bool remplacer = si_present == SiPresent::Remplacer;
  Suivi suivi(disque);
  const NatureNom nature = disque.Nature(nom);
  const string cible = remplacer ? disque.Cible(nom) : nom;
  const bool present = nature == NatureNom::Fichier;
  bool ecrit = false;
  if (si_present == SiPresent::RemplacerLeNom) {
    ecrit = EcrireSousLeNom(disque, nom, nature, contenu,
                            EstMarque(marque) ? marque : string(), suivi);
  } else if (Refus(nature, remplacer) != Echec::Aucun) {
    suivi.Noter(Refus(nature, remplacer));
  } else if (nature == NatureNom::Autre) {
    // A device or a pipe has nothing to keep: a script asked for it.
    ecrit = EcrireSurPlace(disque, nom, contenu, false, suivi);
  } else if (present && disque.NombreDeNoms(cible) > 1) {
    ecrit = EcrireSurPlace(disque, cible, contenu, true, suivi);
  } else {
    string temporaire;
    const Poignee f =
        CreerTemporaire(disque, cible, temporaire,
                        EstMarque(marque) ? marque : string(), suivi);
    if (f != Disque::kAucune) {
      ecrit = suivi(disque.Ecrire(f, contenu));
      ecrit = Achever(disque, f, ecrit, present, temporaire, cible, remplacer,
                      suivi);
    }
  }
  if (!ecrit && echec != nullptr) *echec = suivi.echec();
  return ecrit;
}

bool EcrireEntierPar(Disque& disque, const string& nom,
                     const std::function<bool(const string& chemin)>& produire,
                     SiPresent si_present) {
  const bool remplacer = si_present == SiPresent::Remplacer;
  const NatureNom nature = disque.Nature(nom);
  if (!ParTemporaire(nature, remplacer)) return false;
  const string cible = remplacer ? disque.Cible(nom) : nom;
  const bool present = nature == NatureNom::Fichier;
  // Nobody else can put a name in this folder while the library writes.
  TenirTemporaires(disque, cible);
  string dossier;
  for (int k = 1; k <= 8 && dossier.empty(); ++k) {
    const string essai = NomDossierTemporaire(NomTemporaires(disque, cible), k);
    if (disque.CreerDossierPrive(essai))
      dossier = essai;
    else if (!disque.Existe(essai))
      return false;  // not a name left by a crash: no folder can be made
  }
  if (dossier.empty()) return false;
  const string temporaire = FichierDuDossierTemporaire(dossier);
  const string chemin = disque.NomUtf8(temporaire);
  bool ecrit =
      !chemin.empty() && disque.SansMessages([&] { return produire(chemin); });
  Suivi suivi(disque);
  if (present && disque.NombreDeNoms(cible) > 1) {
    string octets;
    ecrit = ecrit && disque.Lire(temporaire, octets, kTailleLueMax) &&
            EcrireSurPlace(disque, cible, octets, true, suivi);
    disque.Supprimer(temporaire);
  } else {
    const Poignee f = ecrit ? disque.Rouvrir(temporaire) : Disque::kAucune;
    if (f == Disque::kAucune) {
      disque.Supprimer(temporaire);
      ecrit = false;
    } else {
      ecrit = Achever(disque, f, true, present, temporaire, cible, remplacer,
                      suivi);
    }
  }
  disque.SupprimerDossier(dossier);
  return ecrit;
}

std::vector<string> RetirerTemporairesLaisses(
    Disque& disque, const std::vector<string>& noms,
    const std::function<bool(const string& fichier)>& garder) {
  std::map<string, std::vector<string>> par_numero;
  string numero;
  for (const string& nom : noms)
    if (LireNomTemporaire(nom, numero) != Temporaire::Aucun)
      par_numero[numero].push_back(nom);
  std::vector<string> gardes;
  for (const auto& n : par_numero) {
    const string verrou = kPrefixeTemporaire + n.first;
    const Poignee v = disque.Verrouiller(verrou);
    if (v == Disque::kAucune) continue;  // its run goes on
    for (const string& nom : n.second) {
      switch (LireNomTemporaire(nom, numero)) {
        case Temporaire::Dossier:
          // Every name in it is that run's, the library's own included.
          disque.ViderDossier(nom);
          disque.SupprimerDossier(nom);
          break;
        case Temporaire::Fichier:
          if (garder(nom))
            gardes.push_back(nom);
          else
            disque.Supprimer(nom);
          break;
        case Temporaire::Verrou:  // goes with the lock, below
        case Temporaire::Aucun:
          break;
      }
    }
    disque.Deverrouiller(v, verrou);
  }
  return gardes;
}

void RetirerTemporairesMarques(Disque& disque, const string& dossier,
                               const string& identite) {
  const string moi = std::to_string(disque.Processus());
  for (const string& nom : disque.ListerDans(dossier)) {
    string numero, marque;
    if (LireNomTemporaire(nom, numero, &marque) != Temporaire::Fichier ||
        (marque != identite && marque.rfind(identite + "-", 0) != 0))
      continue;
    if (numero == moi) {
      disque.Supprimer(dossier + nom);
      continue;
    }
    const string verrou = dossier + kPrefixeTemporaire + numero;
    const Poignee v = disque.Verrouiller(verrou);
    if (v == Disque::kAucune) continue;  // its run goes on
    disque.Supprimer(dossier + nom);
    disque.Deverrouiller(v, verrou);
  }
}
