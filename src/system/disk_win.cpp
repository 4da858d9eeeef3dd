// The disk of a Windows machine: the Disque interface over Windows' own
// calls, names handed to them in UTF-16.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "system/disk.h"
#include "system/names.h"

using std::string;

namespace {

// The bytes names are typed in: a console is read in UTF-16 and its names
// reach the program in UTF-8 (see console_win.cpp); from a pipe or a file
// they keep the ANSI reading that scripts rely on.
UINT PageDesNoms() {
  HANDLE entree = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode_console;
  if (GetFileType(entree) == FILE_TYPE_CHAR &&
      GetConsoleMode(entree, &mode_console))
    return CP_UTF8;
  return CP_ACP;
}

// `texte`, in code page `page`, as UTF-16; "" when it cannot be read.
std::wstring DePage(const string& texte, UINT page) {
  const int taille = static_cast<int>(texte.size());
  const int n = MultiByteToWideChar(page, 0, texte.data(), taille, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring large(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, texte.data(), taille, &large[0], n);
  return large;
}

std::wstring Large(const string& nom) { return DePage(nom, PageDesNoms()); }

// `large` in code page `page`; "" when it cannot be converted.
string EnPage(const std::wstring& large, UINT page, DWORD drapeaux) {
  const int taille = static_cast<int>(large.size());
  const int n = WideCharToMultiByte(page, drapeaux, large.data(), taille,
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return string();
  string etroit(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page, drapeaux, large.data(), taille, &etroit[0], n,
                      nullptr, nullptr);
  return etroit;
}

// A name back in the bytes names are typed in; "" when it cannot be.
string Etroit(const std::wstring& large) {
  return EnPage(large, PageDesNoms(), 0);
}

// What GetLastError says of a name that gave no file.
Echec EchecDErreur(DWORD erreur) {
  switch (erreur) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return Echec::SansDossier;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Echec::AccesRefuse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Echec::DisquePlein;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return Echec::NomInterdit;
    case ERROR_FILENAME_EXCED_RANGE:
      return Echec::TropLong;
    default:
      return Echec::Autre;
  }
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

// Opens a lock's companion file `nom` without sharing, made if need be:
// no other process opens it while this one holds it, and Windows deletes
// it once closed, the process's end included.
HANDLE OuvrirCompagnon(const std::wstring& nom) {
  return CreateFileW(
      nom.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

class DisqueWindows : public Disque {
 public:
  NatureNom Nature(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty() || NomInterditSousWindows(nom))
      return NatureNom::Interdit;
    // A drive letter with no volume behind it: no folder to write in.
    if (large.size() >= 2 && large[1] == L':') {
      const wchar_t racine[] = {large[0], L':', L'\\', L'\0'};
      if (GetDriveTypeW(racine) == DRIVE_NO_ROOT_DIR)
        return NatureNom::SansDossier;
    }
    const DWORD attributs = GetFileAttributesW(large.c_str());
    if (attributs == INVALID_FILE_ATTRIBUTES) {
      switch (EchecDErreur(GetLastError())) {
        case Echec::SansDossier:
          return NatureNom::SansDossier;
        case Echec::NomInterdit:
          return NatureNom::Interdit;
        default:
          return NatureNom::Absent;  // the write will say
      }
    }
    if (attributs & FILE_ATTRIBUTE_DIRECTORY) return NatureNom::Dossier;
    if (attributs & FILE_ATTRIBUTE_READONLY) return NatureNom::Protege;
    HANDLE h = OuvrirPourQuestion(large);
    if (h == INVALID_HANDLE_VALUE) return NatureNom::PasUnFichier;
    const bool disque = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disque ? NatureNom::Fichier : NatureNom::PasUnFichier;
  }

  bool Existe(const string& nom) override {
    const std::wstring large = Large(nom);
    return !large.empty() &&
           GetFileAttributesW(large.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Windows' own links are replaced as they are: a file is written under
  // the name itself.
  string Cible(const string& nom) override { return nom; }

  // A reparse point (a symbolic link, a junction) is looked at itself,
  // never followed.
  Porteur PorteurDuNom(const string& nom, IdentiteFichier* identite) override {
    const std::wstring large = Large(nom);
    if (large.empty() || NomInterditSousWindows(nom)) return Porteur::Autre;
    const DWORD attributs = GetFileAttributesW(large.c_str());
    if (attributs == INVALID_FILE_ATTRIBUTES) return Porteur::Rien;
    if (attributs & FILE_ATTRIBUTE_REPARSE_POINT) return Porteur::Lien;
    if (attributs & FILE_ATTRIBUTE_DIRECTORY) return Porteur::Autre;
    HANDLE h = CreateFileW(
        large.c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Porteur::Autre;
    BY_HANDLE_FILE_INFORMATION i;
    const bool fichier = GetFileType(h) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(h, &i) != 0;
    CloseHandle(h);
    if (!fichier) return Porteur::Autre;
    if (identite != nullptr)
      *identite = {i.dwVolumeSerialNumber,
                   uint64_t{i.nFileIndexHigh} << 32 | i.nFileIndexLow};
    return Porteur::Fichier;
  }

  // A rename over a file with several names (NTFS hard links, rare on
  // Windows) replaces only this one.
  int NombreDeNoms(const string&) override { return 1; }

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

  bool Lire(const string& nom, string& octets, size_t taille_max) override {
    const std::wstring large = Large(nom);
    if (large.empty()) return false;
    // Read even while a spreadsheet holds it open.
    HANDLE h = CreateFileW(large.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device
      CloseHandle(h);
      return false;
    }
    octets.clear();
    char morceau[1 << 16];
    DWORD lus = 0;
    bool fait;
    while ((fait = ReadFile(h, morceau, sizeof morceau, &lus, nullptr) != 0) &&
           lus > 0) {
      if (octets.size() + lus > taille_max) {
        fait = false;
        break;
      }
      octets.append(morceau, lus);
    }
    CloseHandle(h);
    return fait;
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

  // A new file inherits its folder's permissions (its ACL); a file marked
  // read-only is refused before.
  bool CopierDroits(const string&, Poignee) override { return true; }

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

  // The rename itself is written through (MOVEFILE_WRITE_THROUGH).
  bool SynchroniserDossier(const string&) override { return true; }

  bool Supprimer(const string& nom) override {
    const std::wstring large = Large(nom);
    return !large.empty() && DeleteFileW(large.c_str()) != 0;
  }

  // The folder takes the permissions of the one that holds it.
  bool CreerDossierPrive(const string& dossier) override {
    const std::wstring large = Large(dossier);
    return !large.empty() && CreateDirectoryW(large.c_str(), nullptr);
  }

  bool SupprimerDossier(const string& nom) override {
    const std::wstring large = Large(nom);
    return !large.empty() && RemoveDirectoryW(large.c_str()) != 0;
  }

  // A link or a junction at the folder's name is never followed: its
  // target is no run's folder.
  bool ViderDossier(const string& dossier) override {
    const std::wstring large = Large(dossier);
    if (large.empty()) return false;
    const DWORD attributs = GetFileAttributesW(large.c_str());
    if (attributs == INVALID_FILE_ATTRIBUTES ||
        (attributs & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(attributs & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    WIN32_FIND_DATAW trouve;
    HANDLE h = FindFirstFileW((large + L"\\*").c_str(), &trouve);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool vide = true;
    do {
      const std::wstring nom = trouve.cFileName;
      if (nom == L"." || nom == L"..") continue;
      if (trouve.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        vide = false;
        continue;
      }
      const std::wstring chemin = large + L"\\" + nom;
      // A file marked read-only is a run's own all the same.
      SetFileAttributesW(chemin.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(chemin.c_str())) vide = false;
    } while (FindNextFileW(h, &trouve));
    FindClose(h);
    return vide;
  }

  // The companion "<nom>.verrou", opened as OuvrirCompagnon says.
  Poignee Verrouiller(const string& nom) override {
    const std::wstring large = Large(nom + kSuffixeVerrou);
    if (large.empty()) return kAucune;
    return VersPoignee(OuvrirCompagnon(large));
  }

  void Deverrouiller(Poignee verrou, const string&) override {
    CloseHandle(VersHandle(verrou));
  }

  bool Verrouille(const string& nom) override {
    const std::wstring large = Large(nom + kSuffixeVerrou);
    if (large.empty()) return false;
    HANDLE h = CreateFileW(large.c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);  // a leftover: a power cut left it
      return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
  }

  // A byte-range lock on the file itself would keep its replace (a rename
  // over it) from going through while the run holds it: the lock is a
  // companion named by what makes the file itself, whatever its name, in
  // the file's own folder (its final path: links and junctions resolved),
  // so that every run that reaches the file meets it, whatever its user,
  // its temporary folder or, on a shared folder, its machine.
  Poignee VerrouillerFichier(const string& nom, bool& ailleurs) override {
    ailleurs = false;
    const std::wstring large = Large(nom);
    if (large.empty()) return kAucune;
    HANDLE h = OuvrirPourQuestion(large);
    if (h == INVALID_HANDLE_VALUE) return kAucune;
    BY_HANDLE_FILE_INFORMATION i;
    const bool lu = GetFileInformationByHandle(h, &i) != 0;
    std::wstring dossier = DossierFinal(h);
    CloseHandle(h);
    if (!lu) return kAucune;
    if (dossier.empty()) dossier = Large(DossierDe(nom));
    const string compagnon = NomVerrouFichier(
        i.dwVolumeSerialNumber,
        static_cast<uint64_t>(i.nFileIndexHigh) << 32 | i.nFileIndexLow);
    HANDLE v = OuvrirCompagnon(
        dossier + std::wstring(compagnon.begin(), compagnon.end()));
    if (v == INVALID_HANDLE_VALUE)
      ailleurs = GetLastError() == ERROR_SHARING_VIOLATION;
    return VersPoignee(v);
  }

  void DeverrouillerFichier(Poignee verrou) override {
    CloseHandle(VersHandle(verrou));
  }

  bool MemeFichier(const string& a, const string& b) override {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!Informations(a, ia) || !Informations(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
  }

  std::vector<string> Lister() override { return ListerDans(""); }

  std::vector<string> ListerDans(const string& dossier) override {
    std::vector<string> noms;
    WIN32_FIND_DATAW trouve;
    HANDLE h = FindFirstFileW((Large(dossier) + L"*").c_str(), &trouve);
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

  Echec DernierEchec() override { return EchecDErreur(GetLastError()); }

  string CheminAbsolu(const string& nom) override {
    const std::wstring large = Large(nom);
    if (large.empty()) return nom;
    const DWORD n = GetFullPathNameW(large.c_str(), 0, nullptr, nullptr);
    if (n == 0) return nom;
    std::wstring chemin(n, L'\0');
    const DWORD ecrit = GetFullPathNameW(large.c_str(), n, &chemin[0], nullptr);
    if (ecrit == 0 || ecrit >= n) return nom;
    chemin.resize(ecrit);
    const string etroit = Etroit(chemin);
    return etroit.empty() ? nom : etroit;
  }

  // libxlsxwriter turns a UTF-8 name into UTF-16 and opens that: every
  // name opens, whatever the system's code page.
  string NomUtf8(const string& nom) override {
    return EnPage(Large(nom), CP_UTF8, WC_ERR_INVALID_CHARS);
  }

  string NomEnTexte(const string& nom) override {
    return EnPage(Large(nom), CP_UTF8, 0);
  }

  string TexteEnNom(const string& texte) override {
    return Etroit(DePage(texte, CP_UTF8));
  }

  bool SansMessages(const std::function<bool()>& travail) override {
    fflush(stderr);
    const int garde = _dup(2);
    const int nulle = _open("NUL", _O_WRONLY);
    if (garde >= 0 && nulle >= 0) _dup2(nulle, 2);
    if (nulle >= 0) _close(nulle);
    const bool fait = travail();
    fflush(stderr);
    if (garde >= 0) {
      _dup2(garde, 2);
      _close(garde);
    }
    return fait;
  }

 private:
  // The folder of the open file `h` as the system finally names it, its
  // separator kept; "" when it cannot tell.
  static std::wstring DossierFinal(HANDLE h) {
    std::wstring chemin(MAX_PATH + 1, L'\0');
    for (int essai = 0; essai < 2; ++essai) {
      const DWORD n = GetFinalPathNameByHandleW(
          h, &chemin[0], static_cast<DWORD>(chemin.size()), VOLUME_NAME_DOS);
      if (n == 0) return std::wstring();
      if (n < chemin.size()) {
        chemin.resize(n);
        const size_t fin = chemin.find_last_of(L'\\');
        return fin == std::wstring::npos ? std::wstring()
                                         : chemin.substr(0, fin + 1);
      }
      chemin.assign(n + 1, L'\0');  // n: the size it needs
    }
    return std::wstring();
  }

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

}  // namespace

Disque& DisqueSysteme() {
  static DisqueWindows disque;
  return disque;
}

std::vector<string> ArgumentsDuProgramme(int, char**) {
  // The narrow argv holds the ANSI code page's approximations of a name;
  // the command line itself is UTF-16.
  int n = 0;
  LPWSTR* large = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<string> arguments;
  for (int i = 1; large != nullptr && i < n; ++i)
    arguments.push_back(Etroit(large[i]));
  if (large != nullptr) LocalFree(large);
  return arguments;
}
