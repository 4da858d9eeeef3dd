// Workbooks for the tests on the stand-in disk: the bytes the program
// writes, made on the real disk in a folder of their own and read back.

#ifndef COMPTAGE_TESTS_CLASSEURS_H_
#define COMPTAGE_TESTS_CLASSEURS_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "entry/count_tables.h"
#include "sheet/workbook.h"
#include "system/date.h"
#include "system/disk.h"

/// The workbook the program writes for `tables` begun at `debut`; "" when
/// it could not be made.
inline std::string OctetsClasseur(const TablesComptage& tables,
                                  const DateHeure& debut) {
  namespace fs = std::filesystem;
  std::random_device hasard;
  const fs::path dossier = fs::temp_directory_path() /
                           ("comptage-classeur-" + std::to_string(hasard()));
  fs::create_directories(dossier);
  const fs::path chemin = dossier / "c.xlsx";
  std::string octets;
  if (EcrireClasseur(DisqueSysteme(), chemin.string(), tables,
                     {debut, false})) {
    std::ifstream f(chemin, std::ios::binary);
    octets.assign(std::istreambuf_iterator<char>(f),
                  std::istreambuf_iterator<char>());
  }
  std::error_code ignore;
  fs::remove_all(dossier, ignore);
  return octets;
}

#endif  // COMPTAGE_TESTS_CLASSEURS_H_
