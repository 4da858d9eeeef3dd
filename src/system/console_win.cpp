// The console of Windows. A console hands narrow reads over in its code page
// (850 on a French Windows), which has no "œ": it is read in UTF-16 instead,
// and what is typed reaches the program as UTF-8; what the program writes
// goes back through WriteConsoleW. A pipe or a file keeps its bytes.

#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "system/console.h"

namespace {

bool EstConsole(HANDLE h) {
  DWORD mode;
  return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode) != 0;
}

// Appends `n` UTF-16 units at `large` to `utf8`; a lone surrogate becomes
// U+FFFD.
void VersUtf8(const wchar_t* large, int n, std::string& utf8) {
  if (n <= 0) return;
  const int taille =
      WideCharToMultiByte(CP_UTF8, 0, large, n, nullptr, 0, nullptr, nullptr);
  if (taille <= 0) return;
  const size_t avant = utf8.size();
  utf8.resize(avant + static_cast<size_t>(taille));
  WideCharToMultiByte(CP_UTF8, 0, large, n, &utf8[avant], taille, nullptr,
                      nullptr);
}

// The console's lines, as ReadConsoleW gives them, in UTF-8. Ctrl-Z (0x1A)
// ends the input, as the C library's console read does: what was typed
// before it on its line is kept.
class EntreeConsole : public std::streambuf {
 public:
  explicit EntreeConsole(HANDLE h) : h_(h) {}

 protected:
  int_type underflow() override {
    while (!fini_ && gptr() == egptr()) {
      wchar_t large[4096];
      DWORD lus = 0;
      if (!ReadConsoleW(h_, large, 4095, &lus, nullptr) || lus == 0) {
        fini_ = true;
        break;
      }
      DWORD garde = lus;
      for (DWORD i = 0; i < lus; ++i)
        if (large[i] == 0x1A) {
          garde = i;
          fini_ = true;
          break;
        }
      // A character beyond U+FFFF may arrive in two reads.
      std::wstring texte = haut_;
      texte.append(large, garde);
      haut_.clear();
      if (!fini_ && !texte.empty() && texte.back() >= 0xD800 &&
          texte.back() <= 0xDBFF) {
        haut_ = texte.back();
        texte.pop_back();
      }
      tampon_.clear();
      VersUtf8(texte.data(), static_cast<int>(texte.size()), tampon_);
      setg(&tampon_[0], &tampon_[0], &tampon_[0] + tampon_.size());
    }
    return gptr() == egptr() ? traits_type::eof()
                             : traits_type::to_int_type(*gptr());
  }

  std::streamsize showmanyc() override {
    return fini_ && gptr() == egptr() ? -1 : egptr() - gptr();
  }

 private:
  HANDLE h_;
  bool fini_ = false;
  std::string tampon_;
  std::wstring haut_;  // a high surrogate waiting for its pair
};

// What the program writes, in UTF-8, shown through WriteConsoleW. A
// character cut between two flushes waits for its end.
class SortieConsole : public std::streambuf {
 public:
  explicit SortieConsole(HANDLE h) : h_(h) { setp(tampon_, tampon_ + kTaille); }
  ~SortieConsole() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (!Vider(false)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Vider(true) ? 0 : -1; }

 private:
  static constexpr int kTaille = 1 << 14;

  // Writes what the buffer holds, but an unfinished character at its end
  // (unless `tout`), which stays at the buffer's start.
  bool Vider(bool tout) {
    const char* debut = pbase();
    int n = static_cast<int>(pptr() - debut);
    int fin = n;
    if (!tout) {
      // Back to the start of the last character; keep it if unfinished.
      int i = n - 1, suite = 0;
      while (i >= 0 && (static_cast<unsigned char>(debut[i]) & 0xC0) == 0x80 &&
             suite < 3) {
        --i;
        ++suite;
      }
      if (i >= 0) {
        const unsigned char c = static_cast<unsigned char>(debut[i]);
        const int longueur = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (longueur > suite + 1) fin = i;
      }
    }
    bool fait = true;
    if (fin > 0) {
      const int taille =
          MultiByteToWideChar(CP_UTF8, 0, debut, fin, nullptr, 0);
      std::wstring large(static_cast<size_t>(taille > 0 ? taille : 0), L'\0');
      if (taille > 0)
        MultiByteToWideChar(CP_UTF8, 0, debut, fin, &large[0], taille);
      for (size_t fait_ici = 0; fait && fait_ici < large.size();) {
        DWORD ecrits = 0;
        fait = WriteConsoleW(h_, large.data() + fait_ici,
                             static_cast<DWORD>(large.size() - fait_ici),
                             &ecrits, nullptr) != 0 &&
               ecrits > 0;
        fait_ici += ecrits;
      }
    }
    const int reste = n - fin;
    for (int i = 0; i < reste; ++i) tampon_[i] = debut[fin + i];
    setp(tampon_, tampon_ + kTaille);
    pbump(reste);
    return fait;
  }

  HANDLE h_;
  char tampon_[kTaille];
};

}  // namespace

Console OuvrirConsole() {
  HANDLE entree = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE sortie = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool console = EstConsole(entree);
  std::istream* in = &std::cin;
  std::ostream* out = &std::cout;
  if (EstConsole(sortie)) {
    static SortieConsole tampon(sortie);
    static std::ostream flux(&tampon);
    out = &flux;
  }
  if (console) {
    static EntreeConsole tampon(entree);
    static std::istream flux(&tampon);
    in = &flux;
  }
  std::ostream* err = &std::cerr;
  HANDLE erreurs = GetStdHandle(STD_ERROR_HANDLE);
  if (EstConsole(erreurs)) {
    static SortieConsole tampon(erreurs);
    static std::ostream flux(&tampon);
    err = &flux;
  }
  in->tie(out);
  DWORD processus[2];
  const DWORD n = console ? GetConsoleProcessList(processus, 2) : 0;
  return Console{in, out, err, FenetreASoi(console, n)};
}
