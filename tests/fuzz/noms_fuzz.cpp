// libFuzzer target: arbitrary bytes as the names of 1 to 20 files compared,
// given to the sheet names' function (NomsDeFeuilles). The first byte says
// how many names (1 + its value modulo 20); the rest is cut into them at
// each NUL byte. Besides crashes, hangs and sanitizer reports, it checks
// what must hold for any names: one sheet name per file, every one valid
// UTF-8, of 1 to 31 UTF-16 units, holding none of [ ] : * ? / \ ' nor a
// control, and no two alike whatever the case of their ASCII letters, nor
// like "Comparaison" or "History".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet/comparison.h"
#include "sheet/sheet.h"

namespace {

void Exiger(bool condition, const char* quoi) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", quoi);
    std::abort();
  }
}

// The UTF-16 units of `nom`, or -1 when it is not valid UTF-8 (overlong
// forms, surrogates and points beyond Unicode included).
int Unites(const std::string& nom) {
  int unites = 0;
  for (size_t i = 0; i < nom.size();) {
    const unsigned char c = static_cast<unsigned char>(nom[i]);
    size_t n = c < 0x80                 ? 1
               : c >= 0xC2 && c <= 0xDF ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
    if (n == 0 || i + n > nom.size()) return -1;
    uint32_t point = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char s = static_cast<unsigned char>(nom[i + k]);
      if ((s & 0xC0) != 0x80) return -1;
      point = point << 6 | (s & 0x3F);
    }
    if ((n == 3 && point < 0x800) ||
        (n == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF))
      return -1;
    unites += point > 0xFFFF ? 2 : 1;
    i += n;
  }
  return unites;
}

std::string Ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t combien = 1 + data[0] % 20;
  std::vector<std::string> fichiers(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && fichiers.size() < combien)
      fichiers.emplace_back();
    else
      fichiers.back().push_back(static_cast<char>(data[i]));
  }
  const std::vector<std::string> noms = NomsDeFeuilles(fichiers);
  Exiger(noms.size() == fichiers.size(), "one sheet name per file");
  std::vector<std::string> cles = {"comparaison", "history"};
  for (const std::string& nom : noms) {
    const int u = Unites(nom);
    Exiger(u >= 1 && u <= 31, "valid UTF-8 of 1 to 31 UTF-16 units");
    for (char c : nom)
      Exiger(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F &&
                 std::string("[]:*?/\\'").find(c) == std::string::npos,
             "no character a sheet name may not hold");
    const std::string cle = Ascii(nom);
    for (const std::string& autre : cles)
      Exiger(cle != autre, "unique whatever the case");
    cles.push_back(cle);
  }
  return 0;
}
