#include "output/disk.h"

#include <algorithm>
#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using std::string;

namespace {

const char kPrefixeTemporaire[] = "comptage-temporaire-";
const char kSuffixeTemporaire[] = ".tmp";

}  // namespace

string DossierDe(const string& nom) {
#ifdef _WIN32
  const size_t fin = nom.find_last_of("/\\");
  if (fin != string::npos) return nom.substr(0, fin + 1);
  if (nom.size() >= 2 && nom[1] == ':') return nom.substr(0, 2);  // "D:x"
  return "";
#else
  const size_t fin = nom.rfind('/');
  return fin == string::npos ? "" : nom.substr(0, fin + 1);
#endif
}

bool NomInterditSousWindows(const string& nom) {
  for (size_t i = 0; i < nom.size(); ++i) {
    if (nom[i] != ':') continue;
    const bool lecteur =
        i == 1 && std::isalpha(static_cast<unsigned char>(nom[0]));
    if (!lecteur) return true;  // a stream of a file, or no name at all
  }
  // The last part, up to its first dot, trailing spaces cut: "nul.csv",
  // "NUL .txt" and "nul." all name the device NUL.
  const size_t debut = nom.find_last_of("/\\:");
  string base = nom.substr(debut == string::npos ? 0 : debut + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
    return true;
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool EstNomTemporaire(const string& nom) {
  const size_t p = sizeof kPrefixeTemporaire - 1;
  const size_t s = sizeof kSuffixeTemporaire - 1;
  return nom.size() > p + s && nom.compare(0, p, kPrefixeTemporaire) == 0 &&
         nom.compare(nom.size() - s, s, kSuffixeTemporaire) == 0;
}

namespace {

// Creates a temporary file beside `nom` under a name no other run uses (one
// left by a crash is passed over); its name in `temporaire`.
Poignee CreerTemporaire(Disque& disque, const string& nom, string& temporaire) {
  const string prefixe = DossierDe(nom) + kPrefixeTemporaire +
                         std::to_string(disque.Processus()) + "-";
  Poignee f = Disque::kAucune;
  for (int k = 1; k <= 8 && f == Disque::kAucune; ++k) {
    temporaire = prefixe + std::to_string(k) + kSuffixeTemporaire;
    f = disque.Creer(temporaire);
  }
  return f;
}

// Whether a whole write to a name of this nature goes through a temporary
// file: a new name, or a file on a disk when it may be replaced. (A device
// or a pipe, which EcrireEntier writes in place, and a forbidden name never
// do.)
bool ParTemporaire(NatureNom nature, bool remplacer) {
  return nature == NatureNom::Absent ||
         (nature == NatureNom::Fichier && remplacer);
}

// The end of every whole write: the temporary file, open as `f` and holding
// the whole content when `ecrit`, is flushed to the disk, closed and renamed
// over `nom`; on any failure it is removed instead.
bool Achever(Disque& disque, Poignee f, bool ecrit, const string& temporaire,
             const string& nom, bool remplacer) {
  ecrit = ecrit && disque.Synchroniser(f);
  ecrit = disque.Fermer(f) && ecrit;
  ecrit = ecrit && disque.Renommer(temporaire, nom, remplacer);
  if (!ecrit) disque.Supprimer(temporaire);
  return ecrit;
}

}  // namespace

bool EcrireEntier(Disque& disque, const string& nom, const string& contenu,
                  SiPresent si_present) {
  const bool remplacer = si_present == SiPresent::Remplacer;
  const NatureNom nature = disque.Nature(nom);
  if (nature == NatureNom::Autre && remplacer) {
    // A device or a pipe has nothing to keep: a script asked for it.
    const Poignee f = disque.OuvrirSurPlace(nom);
    if (f == Disque::kAucune) return false;
    const bool ecrit = disque.Ecrire(f, contenu);
    return disque.Fermer(f) && ecrit;
  }
  if (!ParTemporaire(nature, remplacer)) return false;
  string temporaire;
  const Poignee f = CreerTemporaire(disque, nom, temporaire);
  if (f == Disque::kAucune) return false;
  const bool ecrit = disque.Ecrire(f, contenu);
  return Achever(disque, f, ecrit, temporaire, nom, remplacer);
}

bool EcrireEntierPar(Disque& disque, const string& nom,
                     const std::function<bool(const string& chemin)>& produire,
                     SiPresent si_present) {
  const bool remplacer = si_present == SiPresent::Remplacer;
  if (!ParTemporaire(disque.Nature(nom), remplacer)) return false;
  // The name is taken by creating the file; the library then rewrites it.
  string temporaire;
  Poignee f = CreerTemporaire(disque, nom, temporaire);
  if (f == Disque::kAucune) return false;
  const string chemin = disque.NomPourFopen(temporaire);
  bool ecrit = disque.Fermer(f) && !chemin.empty() && produire(chemin);
  f = disque.Rouvrir(temporaire);
  if (f == Disque::kAucune) {
    disque.Supprimer(temporaire);
    return false;
  }
  return Achever(disque, f, ecrit, temporaire, nom, remplacer);
}

// ---------------------------------------------------------------------------
// The system's disk: Windows calls, then POSIX ones.

namespace {

#ifdef _WIN32

// A console hands typed bytes over in its input code page (850 on a French
// Windows), while a narrow name is read in the ANSI one (1252): "é", byte
// 0x82 in page 850, would name the file with "‚". A name typed at a console
// is turned into UTF-16 from the console's page; from a pipe or a file the
// bytes keep the ANSI reading that scripts rely on. Empty when the system
// cannot convert them.
std::wstring Large(const string& nom) {
  UINT page = CP_ACP;
  HANDLE entree = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode_console;
  if (GetFileType(entree) == FILE_TYPE_CHAR &&
      GetConsoleMode(entree, &mode_console))
    page = GetConsoleCP();
  const int taille = static_cast<int>(nom.size());
  const int n = MultiByteToWideChar(page, 0, nom.data(), taille, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring large(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, nom.data(), taille, &large[0], n);
  return large;
}

// Opens `nom` only to ask what it is (no read, no write).
HANDLE OuvrirPourQuestion(const std::wstring& nom) {
  return CreateFileW(nom.c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

Poignee VersPoignee(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? Disque::kAucune
                                   : reinterpret_cast<Poignee>(h);
}

HANDLE VersHandle(Poignee f) { return reinterpret_cast<HANDLE>(f); }

class DisqueWindows : public Disque {
 public:
  NatureNom Nature(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty() || NomInterditSousWindows(nom))
      return NatureNom::Interdit;
    const DWORD attributs = GetFileAttributesW(large.c_str());
    if (attributs == INVALID_FILE_ATTRIBUTES) return NatureNom::Absent;
    if (attributs & FILE_ATTRIBUTE_DIRECTORY) return NatureNom::Interdit;
    HANDLE h = OuvrirPourQuestion(large);
    if (h == INVALID_HANDLE_VALUE) return NatureNom::Interdit;
    const bool disque = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disque ? NatureNom::Fichier : NatureNom::Interdit;
  }

  Poignee Creer(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty()) return kAucune;
    HANDLE h = CreateFileW(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kAucune;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // never a device
      CloseHandle(h);
      return kAucune;
    }
    return VersPoignee(h);
  }

  // Windows writes only files on a disk: Nature never answers Autre.
  Poignee OuvrirSurPlace(const string&) override { return kAucune; }

  Poignee Rouvrir(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty()) return kAucune;
    return VersPoignee(CreateFileW(large.c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
  }

  bool Ecrire(Poignee f, const string& octets) override {
    size_t fait = 0;
    while (fait < octets.size()) {
      const DWORD morceau =
          static_cast<DWORD>(std::min<size_t>(octets.size() - fait, 1 << 20));
      DWORD ecrits = 0;
      if (!WriteFile(VersHandle(f), octets.data() + fait, morceau, &ecrits,
                     nullptr) ||
          ecrits == 0)
        return false;
      fait += ecrits;
    }
    return true;
  }

  bool Synchroniser(Poignee f) override {
    return FlushFileBuffers(VersHandle(f)) != 0;
  }

  bool Fermer(Poignee f) override { return CloseHandle(VersHandle(f)) != 0; }

  bool Renommer(const string& de, const string& vers, bool remplacer) override {
    const std::wstring a = Large(de), b = Large(vers);
    if (a.empty() || b.empty()) return false;
    DWORD drapeaux = MOVEFILE_WRITE_THROUGH;
    if (remplacer) drapeaux |= MOVEFILE_REPLACE_EXISTING;
    return MoveFileExW(a.c_str(), b.c_str(), drapeaux) != 0;
  }

  bool Supprimer(const string& nom) override {
    const std::wstring large = Large(nom);
    return !large.empty() && DeleteFileW(large.c_str()) != 0;
  }

  bool MemeFichier(const string& a, const string& b) override {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!Informations(a, ia) || !Informations(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
  }

  std::vector<string> Lister() override {
    std::vector<string> noms;
    WIN32_FIND_DATAW trouve;
    HANDLE h = FindFirstFileW(L"*", &trouve);
    if (h == INVALID_HANDLE_VALUE) return noms;
    do {
      char nom[MAX_PATH * 4];
      const int n = WideCharToMultiByte(CP_UTF8, 0, trouve.cFileName, -1, nom,
                                        sizeof nom, nullptr, nullptr);
      if (n > 0) noms.emplace_back(nom);
    } while (FindNextFileW(h, &trouve));
    FindClose(h);
    return noms;
  }

  unsigned long Processus() override { return GetCurrentProcessId(); }

  // The C library opens a narrow name in the ANSI code page.
  string NomPourFopen(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty()) return string();
    BOOL perdu = FALSE;
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, large.c_str(), -1,
                            nullptr, 0, nullptr, &perdu);
    if (n <= 0 || perdu) return string();
    string etroit(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, large.c_str(), -1,
                        &etroit[0], n, nullptr, &perdu);
    etroit.resize(static_cast<size_t>(n - 1));
    return etroit;
  }

 private:
  static bool Informations(const string& nom, BY_HANDLE_FILE_INFORMATION& i) {
    const std::wstring large = Large(nom);
    if (large.empty()) return false;
    HANDLE h = OuvrirPourQuestion(large);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool lu = GetFileInformationByHandle(h, &i) != 0;
    CloseHandle(h);
    return lu;
  }
};

#else  // POSIX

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

#endif

}  // namespace

Disque& DisqueSysteme() {
#ifdef _WIN32
  static DisqueWindows disque;
#else
  static DisquePosix disque;
#endif
  return disque;
}
