// A workbook's parts for the tests that change them: read through minizip's
// unzip, written again through its zip (the one libxlsxwriter brings, for
// Windows), in a folder of their own on the real disk.

#ifndef COMPTAGE_TESTS_PARTIES_H_
#define COMPTAGE_TESTS_PARTIES_H_

#include <unzip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// For Windows the writer is the one libxlsxwriter holds, minizip 1.1's,
// whose header tools/build-lecture-mingw installs beside unzip.h.
#include <zip.h>

/// One entry of a ZIP: its name and its bytes inflated. `crc_faux`: its
/// CRC is written wrong (stored, not deflated).
struct Partie {
  std::string nom, octets;
  bool crc_faux = false;
};

/// A file of its own in a folder of its own, removed with it.
class FichierTemporaire {
 public:
  FichierTemporaire() {
    std::random_device hasard;
    dossier_ = std::filesystem::temp_directory_path() /
               ("comptage-parties-" + std::to_string(hasard()));
    std::filesystem::create_directories(dossier_);
  }
  ~FichierTemporaire() {
    std::error_code ignore;
    std::filesystem::remove_all(dossier_, ignore);
  }
  FichierTemporaire(const FichierTemporaire&) = delete;
  FichierTemporaire& operator=(const FichierTemporaire&) = delete;

  std::string Chemin() const { return (dossier_ / "c.zip").string(); }
  void Ecrire(const std::string& octets) const {
    std::ofstream(Chemin(), std::ios::binary) << octets;
  }
  std::string Lire() const {
    std::ifstream f(Chemin(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f),
                       std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dossier_;
};

/// The entries of the ZIP `octets`, in order; none when it cannot be read.
inline std::vector<Partie> Parties(const std::string& octets) {
  FichierTemporaire f;
  f.Ecrire(octets);
  std::vector<Partie> parties;
  unzFile zip = unzOpen64(f.Chemin().c_str());
  if (zip == nullptr) return parties;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char nom[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nom, sizeof nom, nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
      break;
    Partie p{nom, std::string(), false};
    char morceau[1 << 14];
    int n;
    while ((n = unzReadCurrentFile(zip, morceau, sizeof morceau)) > 0)
      p.octets.append(morceau, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    parties.push_back(p);
  }
  unzClose(zip);
  return parties;
}

/// The ZIP of `parties`, in order; "" when it could not be made.
inline std::string Zipper(const std::vector<Partie>& parties) {
  FichierTemporaire f;
  zipFile zip = zipOpen64(f.Chemin().c_str(), 0);
  if (zip == nullptr) return std::string();
  bool fait = true;
  for (const Partie& p : parties) {
    const unsigned taille = static_cast<unsigned>(p.octets.size());
    // A wrong CRC is written with the bytes raw: stored as they are.
    fait =
        fait &&
        zipOpenNewFileInZip2(zip, p.nom.c_str(), nullptr, nullptr, 0, nullptr,
                             0, nullptr, p.crc_faux ? 0 : Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, p.crc_faux) == ZIP_OK &&
        zipWriteInFileInZip(zip, p.octets.data(), taille) == ZIP_OK;
    if (!fait) break;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(p.octets.data()), taille);
    fait = (p.crc_faux ? zipCloseFileInZipRaw(zip, taille, crc ^ 1)
                       : zipCloseFileInZip(zip)) == ZIP_OK;
  }
  fait = zipClose(zip, nullptr) == ZIP_OK && fait;
  return fait ? f.Lire() : std::string();
}

/// `octets`, a ZIP, with the offset of the local header of its entry `nom`
/// made `decalage` in the central directory, found by minizip's listing;
/// "" when there is no such entry.
inline std::string Decaler(const std::string& octets, const std::string& nom,
                           uint32_t decalage) {
  FichierTemporaire f;
  f.Ecrire(octets);
  unzFile zip = unzOpen64(f.Chemin().c_str());
  if (zip == nullptr) return std::string();
  const bool trouve = unzLocateFile(zip, nom.c_str(), 1) == UNZ_OK;
  // The entry's record in the central directory; its offset is at 42.
  const ZPOS64_T fiche = unzGetOffset64(zip);
  unzClose(zip);
  if (!trouve || fiche + 46 > octets.size()) return std::string();
  std::string change = octets;
  for (int k = 0; k < 4; ++k)
    change[fiche + 42 + k] = static_cast<char>(decalage >> (8 * k) & 0xFF);
  return change;
}

#endif  // COMPTAGE_TESTS_PARTIES_H_
