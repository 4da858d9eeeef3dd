// The disk of a POSIX system (Linux): the Disque interface over open,
// fsync, rename and link.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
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

// What an errno says of a name that gave no file.
Echec EchecDErrno(int erreur) {
  switch (erreur) {
    case ENOENT:
    case ENOTDIR:
      return Echec::SansDossier;
    case EISDIR:
      return Echec::Dossier;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return Echec::AccesRefuse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Echec::DisquePlein;
    case ENXIO:
      return Echec::PasUnFichier;
    case ENAMETOOLONG:
      return Echec::TropLong;
    default:
      return Echec::Autre;
  }
}

class DisquePosix : public Disque {
 public:
  NatureNom Nature(const string& nom) override {
    struct stat etat;
    if (stat(nom.c_str(), &etat) != 0) {
      if (errno == EACCES) return NatureNom::Protege;
      if (errno == ENOTDIR) return NatureNom::SansDossier;
      if (errno != ENOENT) return NatureNom::Absent;  // the write will say
      struct stat dossier;
      if (stat(DossierOuPoint(nom).c_str(), &dossier) != 0 ||
          !S_ISDIR(dossier.st_mode))
        return NatureNom::SansDossier;
      return NatureNom::Absent;
    }
    if (S_ISDIR(etat.st_mode)) return NatureNom::Dossier;
    if (!S_ISREG(etat.st_mode)) return NatureNom::Autre;
    // A file with no write permission bit at all is marked read-only: it
    // is not replaced, whoever runs the program (root included).
    if ((etat.st_mode & 0222) == 0 || access(nom.c_str(), W_OK) != 0)
      return NatureNom::Protege;
    return NatureNom::Fichier;
  }

  Poignee Creer(const string& nom) override {
    return Ouvrir(nom, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  }

  // A pipe with no reader is refused at once (ENXIO) instead of waiting
  // for one; the writes that follow then wait as usual.
  Poignee OuvrirSurPlace(const string& nom) override {
    const Poignee f = Ouvrir(nom, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (f != kAucune) {
      const int d = static_cast<int>(f);
      fcntl(d, F_SETFL, fcntl(d, F_GETFL) & ~O_NONBLOCK);
    }
    return f;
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

  Echec DernierEchec() override { return EchecDErrno(errno); }

  string CheminAbsolu(const string& nom) override {
    const size_t fin = nom.rfind('/');
    const string dernier = fin == string::npos ? nom : nom.substr(fin + 1);
    char* dossier = realpath(DossierOuPoint(nom).c_str(), nullptr);
    if (dossier == nullptr) return nom;
    string chemin = dossier;
    free(dossier);
    if (chemin != "/") chemin += '/';
    return chemin + dernier;
  }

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
