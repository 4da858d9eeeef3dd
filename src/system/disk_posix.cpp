// The disk of a POSIX system (Linux): the Disque interface over open,
// fsync, rename and link.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "system/disk.h"
#include "system/names.h"

using std::string;

namespace {

// The folder that holds `nom`, for syncing a rename to the disk.
string DossierOuPoint(const string& nom) {
  const string dossier = DossierDe(nom);
  return dossier.empty() ? "." : dossier;
}

// Opens of a companion tried when each finds the name gone since: a lock
// let go that often in a row is no longer a race.
constexpr int kEssaisVerrou = 8;

// Most symbolic links followed in a row before a name counts as a loop
// (Linux's own limit).
constexpr int kLiensMax = 40;

// Renames without replacing anything, in one step where the kernel and the
// file system can (renameat2 with RENAME_NOREPLACE, vfat included); -1 with
// errno EINVAL or ENOSYS where they cannot.
int RenommerSansRemplacer(const char* de, const char* vers) {
#if defined(SYS_renameat2)
  constexpr unsigned kSansRemplacer = 1;  // RENAME_NOREPLACE
  return static_cast<int>(
      syscall(SYS_renameat2, AT_FDCWD, de, AT_FDCWD, vers, kSansRemplacer));
#else
  (void)de;
  (void)vers;
  errno = ENOSYS;
  return -1;
#endif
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
      if (errno == ELOOP) return NatureNom::PasUnFichier;
      if (errno != ENOENT) return NatureNom::Absent;  // the write will say
      // Nothing there, or a link to nothing: its target's folder must be.
      struct stat dossier;
      if (stat(DossierOuPoint(Cible(nom)).c_str(), &dossier) != 0 ||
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

  bool Existe(const string& nom) override {
    struct stat etat;
    return lstat(nom.c_str(), &etat) == 0;
  }

  string Cible(const string& nom) override {
    string chemin = nom;
    for (int i = 0; i < kLiensMax; ++i) {
      struct stat etat;
      if (lstat(chemin.c_str(), &etat) != 0 || !S_ISLNK(etat.st_mode))
        return chemin;
      string lien(static_cast<size_t>(etat.st_size) + 1, '\0');
      const ssize_t n = readlink(chemin.c_str(), &lien[0], lien.size());
      if (n <= 0 || static_cast<size_t>(n) >= lien.size()) return chemin;
      lien.resize(static_cast<size_t>(n));
      chemin = lien[0] == '/' ? lien : DossierDe(chemin) + lien;
    }
    return chemin;  // a loop: Nature says so
  }

  Porteur PorteurDuNom(const string& nom, IdentiteFichier* identite) override {
    struct stat etat;
    if (lstat(nom.c_str(), &etat) != 0) return Porteur::Rien;
    if (S_ISLNK(etat.st_mode)) return Porteur::Lien;
    if (!S_ISREG(etat.st_mode)) return Porteur::Autre;
    if (identite != nullptr)
      *identite = {static_cast<uint64_t>(etat.st_dev),
                   static_cast<uint64_t>(etat.st_ino)};
    return Porteur::Fichier;
  }

  int NombreDeNoms(const string& nom) override {
    struct stat etat;
    if (stat(nom.c_str(), &etat) != 0 || !S_ISREG(etat.st_mode)) return 1;
    return static_cast<int>(etat.st_nlink);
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

  // Opened without waiting: a pipe or a device at the name is no file to
  // read, and is never waited on.
  bool Lire(const string& nom, string& octets, size_t taille_max) override {
    const Poignee f = Ouvrir(nom, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f == kAucune) return false;
    if (!Reguliere(static_cast<int>(f))) {
      close(static_cast<int>(f));
      return false;
    }
    octets.clear();
    char morceau[1 << 16];
    ssize_t n;
    while ((n = read(static_cast<int>(f), morceau, sizeof morceau)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || octets.size() + static_cast<size_t>(n) > taille_max) break;
      octets.append(morceau, static_cast<size_t>(n));
    }
    return close(static_cast<int>(f)) == 0 && n == 0;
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

  bool CopierDroits(const string& modele, Poignee f) override {
    struct stat etat;
    if (stat(modele.c_str(), &etat) != 0) return false;
    const int d = static_cast<int>(f);
    // The group first: changing it may clear bits that fchmod then sets.
    // A user outside the file's group cannot give it: the new file keeps
    // the user's.
    if (fchown(d, static_cast<uid_t>(-1), etat.st_gid) != 0 && errno != EPERM)
      return false;
    return fchmod(d, etat.st_mode & 0777) == 0;
  }

  bool Synchroniser(Poignee f) override {
    return fsync(static_cast<int>(f)) == 0;
  }

  bool Fermer(Poignee f) override { return close(static_cast<int>(f)) == 0; }

  bool Renommer(const string& de, const string& vers, bool remplacer) override {
    if (remplacer) return rename(de.c_str(), vers.c_str()) == 0;
    if (RenommerSansRemplacer(de.c_str(), vers.c_str()) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(de.c_str(), vers.c_str()) == 0) {
      // A second name made only where none existed; then the first goes.
      unlink(de.c_str());
      return true;
    }
    // Some file systems (FAT) have no links: look, then rename.
    struct stat etat;
    if (errno == EEXIST || lstat(vers.c_str(), &etat) == 0) return false;
    return rename(de.c_str(), vers.c_str()) == 0;
  }

  // Some file systems cannot flush a folder (EINVAL): the file itself is
  // whole either way.
  bool SynchroniserDossier(const string& nom) override {
    const int d =
        open(DossierOuPoint(nom).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return false;
    const bool fait = fsync(d) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int erreur = errno;
    close(d);
    errno = erreur;
    return fait;
  }

  bool Supprimer(const string& nom) override {
    return unlink(nom.c_str()) == 0;
  }

  bool CreerDossierPrive(const string& dossier) override {
    return mkdir(dossier.c_str(), 0700) == 0;
  }

  bool SupprimerDossier(const string& nom) override {
    return rmdir(nom.c_str()) == 0;
  }

  // Its entries are removed by name relative to the folder itself, opened
  // without following a link: a link put at its name leads nowhere else.
  bool ViderDossier(const string& dossier) override {
    const int d =
        open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d < 0) return false;
    DIR* flux = fdopendir(d);
    if (flux == nullptr) {
      close(d);
      return false;
    }
    bool vide = true;
    while (const dirent* e = readdir(flux)) {
      const string nom = e->d_name;
      if (nom == "." || nom == "..") continue;
      if (unlinkat(d, nom.c_str(), 0) != 0) vide = false;
    }
    closedir(flux);
    return vide;
  }

  // A link at the companion's name is never followed, and a companion that
  // is no regular file never opened in a way that waits: the lock is then
  // not taken, and the name not used. The lock taken is checked to be the
  // one at the name: a companion removed between its opening and its
  // locking (its holder letting it go) is locked by nobody else, so the
  // name is opened again.
  Poignee Verrouiller(const string& nom) override {
    const string compagnon = nom + kSuffixeVerrou;
    for (int essai = 0; essai < kEssaisVerrou; ++essai) {
      const Poignee f = Ouvrir(
          compagnon, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (f == kAucune) return kAucune;
      const int d = static_cast<int>(f);
      struct stat tenu, nomme;
      if (fstat(d, &tenu) != 0 || !S_ISREG(tenu.st_mode) ||
          flock(d, LOCK_EX | LOCK_NB) != 0) {
        close(d);
        return kAucune;
      }
      if (lstat(compagnon.c_str(), &nomme) == 0 &&
          nomme.st_dev == tenu.st_dev && nomme.st_ino == tenu.st_ino)
        return f;
      close(d);
    }
    return kAucune;
  }

  // The name goes first: a run that opens it now makes a new one, and one
  // that opened it before finds, once it has the lock, that it holds a
  // file no longer named.
  void Deverrouiller(Poignee verrou, const string& nom) override {
    unlink((nom + kSuffixeVerrou).c_str());
    close(static_cast<int>(verrou));
  }

  bool Verrouille(const string& nom) override {
    const Poignee f = Ouvrir(nom + kSuffixeVerrou,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f == kAucune) return false;
    const int d = static_cast<int>(f);
    const bool tenu = Reguliere(d) && flock(d, LOCK_EX | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    close(d);  // lets go of it, if it was taken here
    return tenu;
  }

  // flock belongs to the open file, not to the name: every name of the
  // file meets it, and a read of the file by this process, opened and
  // closed apart, lets go of nothing.
  Poignee VerrouillerFichier(const string& nom, bool& ailleurs) override {
    ailleurs = false;
    const Poignee f = Ouvrir(nom, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f == kAucune) return kAucune;
    const int d = static_cast<int>(f);
    if (Reguliere(d) && flock(d, LOCK_EX | LOCK_NB) == 0) return f;
    ailleurs = errno == EWOULDBLOCK;
    close(d);
    return kAucune;
  }

  void DeverrouillerFichier(Poignee verrou) override {
    close(static_cast<int>(verrou));
  }

  bool MemeFichier(const string& a, const string& b) override {
    struct stat ea, eb;
    return stat(a.c_str(), &ea) == 0 && stat(b.c_str(), &eb) == 0 &&
           ea.st_dev == eb.st_dev && ea.st_ino == eb.st_ino;
  }

  std::vector<string> Lister() override { return ListerDans(""); }

  std::vector<string> ListerDans(const string& dossier) override {
    std::vector<string> noms;
    DIR* d = opendir(dossier.empty() ? "." : dossier.c_str());
    if (d == nullptr) return noms;
    while (const dirent* e = readdir(d)) noms.emplace_back(e->d_name);
    closedir(d);
    return noms;
  }

  unsigned long Processus() override {
    return static_cast<unsigned long>(getpid());
  }

  string NomUtf8(const string& nom) override { return nom; }

  // Linux names are their bytes, UTF-8 as the system's locales write them.
  string NomEnTexte(const string& nom) override { return nom; }
  string TexteEnNom(const string& texte) override { return texte; }

  bool SansMessages(const std::function<bool()>& travail) override {
    fflush(stderr);
    const int garde = dup(STDERR_FILENO);
    const int nulle = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (garde >= 0 && nulle >= 0) dup2(nulle, STDERR_FILENO);
    if (nulle >= 0) close(nulle);
    const bool fait = travail();
    fflush(stderr);
    if (garde >= 0) {
      dup2(garde, STDERR_FILENO);
      close(garde);
    }
    return fait;
  }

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
  static bool Reguliere(int f) {
    struct stat etat;
    return fstat(f, &etat) == 0 && S_ISREG(etat.st_mode);
  }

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

std::vector<string> ArgumentsDuProgramme(int argc, char** argv) {
  return std::vector<string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
