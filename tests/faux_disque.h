// A disk in memory for the tests and the fuzzer: files are names holding
// bytes; every call is written to a journal, and any call can be made to
// fail (the Nth of all, or every one of a kind).

#ifndef COMPTAGE_TESTS_FAUX_DISQUE_H_
#define COMPTAGE_TESTS_FAUX_DISQUE_H_

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "system/disk.h"

inline long NumeroDuProcessus() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

class FauxDisque : public Disque {
 public:
  std::map<std::string, std::string> fichiers;  ///< what is on the disk
  std::vector<std::string> journal;  ///< "Creer nom", "Ecrire nom", ...
  int echec_a = 0;  ///< the call numbered so (from 1) fails; 0: none
  /// Calls whose journal line this says true to fail, whenever they come.
  std::function<bool(const std::string& ligne)> echoue;
  std::vector<std::string> autres;     ///< names of devices (Autre)
  std::vector<std::string> interdits;  ///< names of folders (Dossier)
  /// Other names of a file (a link, another path): name -> the file's.
  std::map<std::string, std::string> liens;
  /// Symbolic links: name -> what it points to (maybe nothing).
  std::map<std::string, std::string> symboliques;
  /// Identities of files: a number given when a file is made, kept when
  /// it is renamed; a file a test puts in `fichiers` gets a new one when it
  /// is first looked at (erase its entry to make it another file).
  std::map<std::string, uint64_t> inodes;
  /// Files with several hard links: name -> how many.
  std::map<std::string, int> noms;
  /// Permission bits of files, as CopierDroits passes them on.
  std::map<std::string, int> droits;
  /// Recovery files whose lock another running process holds.
  std::set<std::string> tenus_ailleurs;
  /// Recovery files whose lock this run holds.
  std::set<std::string> verrous;
  Echec echec = Echec::Autre;  ///< why a failing call failed

  NatureNom Nature(const std::string& nom) override {
    if (!Noter("Nature " + nom)) return NatureNom::Interdit;
    if (Contient(interdits, nom)) return NatureNom::Dossier;
    if (Contient(autres, nom)) return NatureNom::Autre;
    return fichiers.count(Cible(nom)) ? NatureNom::Fichier : NatureNom::Absent;
  }
  bool Existe(const std::string& nom) override {
    return fichiers.count(nom) || symboliques.count(nom) ||
           Contient(interdits, nom) || Contient(autres, nom);
  }
  std::string Cible(const std::string& nom) override {
    std::string c = nom;
    while (symboliques.count(c)) c = symboliques.at(c);
    return c;
  }
  Porteur PorteurDuNom(const std::string& nom,
                       IdentiteFichier* identite) override {
    if (symboliques.count(nom)) return Porteur::Lien;
    if (Contient(interdits, nom) || Contient(autres, nom))
      return Porteur::Autre;
    if (!fichiers.count(nom)) return Porteur::Rien;
    if (!inodes.count(nom)) inodes[nom] = inode_suivant_++;
    if (identite != nullptr) *identite = {1, inodes.at(nom)};
    return Porteur::Fichier;
  }
  int NombreDeNoms(const std::string& nom) override {
    return noms.count(nom) ? noms.at(nom) : 1;
  }
  Poignee Creer(const std::string& nom) override {
    if (!Noter("Creer " + nom) || Existe(nom)) return kAucune;
    fichiers[nom];
    inodes[nom] = inode_suivant_++;
    return Ouvrir(nom);
  }
  Poignee OuvrirSurPlace(const std::string& nom) override {
    if (!Noter("OuvrirSurPlace " + nom)) return kAucune;
    fichiers[nom].clear();
    return Ouvrir(nom);
  }
  Poignee Rouvrir(const std::string& nom) override {
    Rapatrier(nom);
    if (!Noter("Rouvrir " + nom) || !fichiers.count(nom)) return kAucune;
    return Ouvrir(nom);
  }
  bool Lire(const std::string& nom, std::string& octets,
            size_t taille_max) override {
    Rapatrier(nom);
    if (!Noter("Lire " + nom) || !fichiers.count(nom)) return false;
    octets = fichiers.at(nom).substr(0, taille_max);
    return fichiers.at(nom).size() <= taille_max;
  }
  Poignee Verrouiller(const std::string& nom) override {
    if (!Noter("Verrouiller " + nom) || tenus_ailleurs.count(nom) ||
        verrous.count(nom))
      return kAucune;
    verrous.insert(nom);
    return suivante_++;
  }
  void Deverrouiller(Poignee, const std::string& nom) override {
    Noter("Deverrouiller " + nom);
    verrous.erase(nom);
  }
  bool Verrouille(const std::string& nom) override {
    return tenus_ailleurs.count(nom) || verrous.count(nom);
  }
  // A saved file's lock is the file's: "fichier:" and the name of the file
  // itself (its links followed), in `verrous` and `tenus_ailleurs`.
  Poignee VerrouillerFichier(const std::string& nom, bool& ailleurs) override {
    const std::string cle = "fichier:" + LeFichier(nom);
    ailleurs = tenus_ailleurs.count(cle) || verrous.count(cle);
    if (!Noter("VerrouillerFichier " + nom) || ailleurs ||
        !fichiers.count(LeFichier(nom)))
      return kAucune;
    verrous.insert(cle);
    verrous_fichiers_[suivante_] = cle;
    return suivante_++;
  }
  void DeverrouillerFichier(Poignee verrou) override {
    Noter("DeverrouillerFichier " + verrous_fichiers_.at(verrou));
    verrous.erase(verrous_fichiers_.at(verrou));
    verrous_fichiers_.erase(verrou);
  }
  /// The name of the file `nom` reaches: its links followed.
  std::string LeFichier(const std::string& nom) {
    const std::string c = Cible(nom);
    return liens.count(c) ? liens.at(c) : c;
  }
  // A library writes by name on the real disk: it is handed a real file
  // in the system's temporary folder, whose bytes come into the memory
  // disk (and the real file goes) when the file is opened again.
  std::string NomUtf8(const std::string& nom) override {
    if (!Noter("NomUtf8 " + nom)) return std::string();
    const std::string reel =
        // The process's number too: tests run side by side, and with
        // address randomisation off (tools/wine-ctest) two of them may
        // have their stand-in at one address.
        (std::filesystem::temp_directory_path() /
         ("comptage-faux-disque-" + std::to_string(NumeroDuProcessus()) + "-" +
          std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
          std::to_string(reels_.size()) + ".tmp"))
            .string();
    reels_[nom] = reel;
    return reel;
  }
  std::string NomEnTexte(const std::string& nom) override { return nom; }
  std::string TexteEnNom(const std::string& texte) override { return texte; }
  bool SansMessages(const std::function<bool()>& travail) override {
    Noter("SansMessages");
    return travail();
  }
  bool CopierDroits(const std::string& modele, Poignee f) override {
    if (!Noter("CopierDroits " + modele + " " + ouverts.at(f))) return false;
    if (droits.count(modele)) droits[ouverts.at(f)] = droits.at(modele);
    return true;
  }
  bool Ecrire(Poignee f, const std::string& octets) override {
    if (!Noter("Ecrire " + ouverts.at(f))) return false;
    fichiers[ouverts.at(f)] += octets;
    return true;
  }
  bool Synchroniser(Poignee f) override {
    return Noter("Synchroniser " + ouverts.at(f));
  }
  bool Fermer(Poignee f) override {
    const std::string nom = ouverts.at(f);
    ouverts.erase(f);
    return Noter("Fermer " + nom);
  }
  bool Renommer(const std::string& de, const std::string& vers,
                bool remplacer) override {
    if (!Noter((remplacer ? "Remplacer " : "Renommer ") + de + " " + vers) ||
        !fichiers.count(de) || (!remplacer && Existe(vers)))
      return false;
    if (de == vers) return true;  // as rename(2): nothing changes
    fichiers[vers] = fichiers[de];
    fichiers.erase(de);
    // A link at the name is replaced itself, as rename(2) does.
    symboliques.erase(vers);
    inodes.erase(vers);
    if (inodes.count(de)) {
      inodes[vers] = inodes.at(de);
      inodes.erase(de);
    }
    droits.erase(vers);
    if (droits.count(de)) {
      droits[vers] = droits.at(de);
      droits.erase(de);
    }
    return true;
  }
  bool SynchroniserDossier(const std::string& nom) override {
    return Noter("SynchroniserDossier " + nom);
  }
  bool Supprimer(const std::string& nom) override {
    if (!Noter("Supprimer " + nom)) return false;
    inodes.erase(nom);
    return fichiers.erase(nom) == 1;
  }
  bool CreerDossierPrive(const std::string& dossier) override {
    return Noter("CreerDossierPrive " + dossier);
  }
  bool SupprimerDossier(const std::string& nom) override {
    return Noter("SupprimerDossier " + nom);
  }
  /// A folder's files are the names "<dossier>/...".
  bool ViderDossier(const std::string& dossier) override {
    if (!Noter("ViderDossier " + dossier)) return false;
    const std::string debut = dossier + "/";
    for (auto f = fichiers.begin(); f != fichiers.end();)
      f = f->first.compare(0, debut.size(), debut) == 0 ? fichiers.erase(f)
                                                        : std::next(f);
    return true;
  }
  bool MemeFichier(const std::string& a, const std::string& b) override {
    const std::string& fa = liens.count(a) ? liens.at(a) : a;
    const std::string& fb = liens.count(b) ? liens.at(b) : b;
    return fa == fb && fichiers.count(fa);
  }
  std::vector<std::string> Lister() override {
    std::vector<std::string> noms;
    for (const auto& f : fichiers) noms.push_back(f.first);
    std::reverse(noms.begin(), noms.end());  // no order is promised
    return noms;
  }
  /// Every name for the current folder, as Lister; in another, the names
  /// that follow `dossier` there.
  std::vector<std::string> ListerDans(const std::string& dossier) override {
    if (dossier.empty()) return Lister();
    std::vector<std::string> noms;
    for (const auto& f : fichiers)
      if (f.first.compare(0, dossier.size(), dossier) == 0 &&
          f.first.find('/', dossier.size()) == std::string::npos)
        noms.push_back(f.first.substr(dossier.size()));
    return noms;
  }
  unsigned long Processus() override { return 42; }
  Echec DernierEchec() override { return echec; }
  std::string CheminAbsolu(const std::string& nom) override {
    return nom.compare(0, 1, "/") == 0 ? nom : "/faux/" + nom;
  }

  /// Names of open files: none once a write is done.
  std::map<Poignee, std::string> ouverts;

 private:
  int appels_ = 0;
  Poignee suivante_ = 3;
  uint64_t inode_suivant_ = 1;
  std::map<std::string, std::string> reels_;         // name -> real file
  std::map<Poignee, std::string> verrous_fichiers_;  // lock -> its key

  // The bytes a library wrote to the real file behind `nom`, brought in.
  void Rapatrier(const std::string& nom) {
    if (!reels_.count(nom)) return;
    std::ifstream reel(reels_[nom], std::ios::binary);
    std::ostringstream octets;
    octets << reel.rdbuf();
    fichiers[nom] = octets.str();
    reel.close();
    std::remove(reels_[nom].c_str());
    reels_.erase(nom);
  }
  static bool Contient(const std::vector<std::string>& v,
                       const std::string& nom) {
    return std::find(v.begin(), v.end(), nom) != v.end();
  }
  Poignee Ouvrir(const std::string& nom) {
    ouverts[suivante_] = nom;
    return suivante_++;
  }
  // Journals the call; false when it is to fail.
  bool Noter(const std::string& ligne) {
    journal.push_back(ligne);
    const bool rate = ++appels_ == echec_a || (echoue && echoue(ligne));
    if (rate) journal.back() += " !";
    return !rate;
  }
};

#endif  // COMPTAGE_TESTS_FAUX_DISQUE_H_
