// The disk of a POSIX system (Linux): the Disque interface over open,
// fsync, rename and link.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/disk.h"

using std::string;

namespace {

// The folder that holds `nom`, for syncing a rename to the disk.
string DossierOuPoint(const string& nom) {
  const string dossier = DossierDe(nom);
  return dossier.empty() ? "." : dossier;
}

// Makes the folder's list of names durable after a rename. Some file
// systems refuse to sync a folder; the file itself is whole either way.
void SynchroniserDossier(const string& nom) {
  const int d = open(DossierOuPoint(nom).c_str(), O_RDONLY | O_CLOEXEC);
  if (d < 0) return;
  fsync(d);
  close(d);
}

class DisquePosix : public Disque {
 public:
  NatureNom Nature(const string& nom) override {
    struct stat etat;
    if (stat(nom.c_str(), &etat) != 0) return NatureNom::Absent;
    if (S_ISREG(etat.st_mode)) return NatureNom::Fichier;
    if (S_ISDIR(etat.st_mode)) return NatureNom::Interdit;
    return NatureNom::Autre;
  }

  Poignee Creer(const string& nom) override {
    return Ouvrir(nom, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  }

  Poignee OuvrirSurPlace(const string& nom) override {
    return Ouvrir(nom, O_WRONLY | O_TRUNC | O_CLOEXEC);
  }

  Poignee Rouvrir(const string& nom) override {
    return Ouvrir(nom, O_WRONLY | O_CLOEXEC);
  }

  bool Ecrire(Poignee f, const string& octets) override {
    size_t fait = 0;
    while (fait < octets.size()) {
      const ssize_t n = write(static_cast<int>(f), octets.data() + fait,
                              octets.size() - fait);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      fait += static_cast<size_t>(n);
    }
    return true;
  }

  bool Synchroniser(Poignee f) override {
    return fsync(static_cast<int>(f)) == 0;
  }

  bool Fermer(Poignee f) override { return close(static_cast<int>(f)) == 0; }

  bool Renommer(const string& de, const string& vers, bool remplacer) override {
    if (remplacer) {
      if (rename(de.c_str(), vers.c_str()) != 0) return false;
    } else if (link(de.c_str(), vers.c_str()) == 0) {
      // A second name made only where none existed; then the first goes.
      unlink(de.c_str());
    } else {
      // Some file systems (FAT) have no links: look, then rename.
      struct stat etat;
      if (errno == EEXIST || lstat(vers.c_str(), &etat) == 0) return false;
      if (rename(de.c_str(), vers.c_str()) != 0) return false;
    }
    SynchroniserDossier(vers);
    return true;
  }

  bool Supprimer(const string& nom) override {
    return unlink(nom.c_str()) == 0;
  }

  bool MemeFichier(const string& a, const string& b) override {
    struct stat ea, eb;
    return stat(a.c_str(), &ea) == 0 && stat(b.c_str(), &eb) == 0 &&
           ea.st_dev == eb.st_dev && ea.st_ino == eb.st_ino;
  }

  std::vector<string> Lister() override {
    std::vector<string> noms;
    DIR* d = opendir(".");
    if (d == nullptr) return noms;
    while (const dirent* e = readdir(d)) noms.emplace_back(e->d_name);
    closedir(d);
    return noms;
  }

  unsigned long Processus() override {
    return static_cast<unsigned long>(getpid());
  }

  string NomPourFopen(const string& nom) override { return nom; }

 private:
  static Poignee Ouvrir(const string& nom, int drapeaux) {
    int f;
    do {
      f = open(nom.c_str(), drapeaux, 0666);  // the umask applies
    } while (f < 0 && errno == EINTR);
    return f < 0 ? kAucune : f;
  }
};

}  // namespace

Disque& DisqueSysteme() {
  static DisquePosix disque;
  return disque;
}
