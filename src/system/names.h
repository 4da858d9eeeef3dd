// A name's text: the bytes a file is named with, read as UTF-8 where they
// are, and the forms the program shows, compares and checks them in. Every
// function takes a name of any bytes.

#ifndef COMPTAGE_SYSTEM_NAMES_H_
#define COMPTAGE_SYSTEM_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>

// A character of a name in UTF-8, with its code point and its length;
// a byte that begins no valid character (another code page's, a cut or
// lone piece of one) is read alone, `valide` false, its byte as the point,
// so that a walk over any bytes always moves on.
struct Caractere {
  uint32_t point;
  size_t octets;
  bool valide;
};

/// The character that begins at byte `i` of `t` (i < t.size()).
Caractere LireCaractere(const std::string& t, size_t i);

/// The lower case of `c`, for the letters that have one.
uint32_t Minuscule(uint32_t c);

/// `nom` with every letter in lower case, for comparing names.
std::string Cle(const std::string& nom);

/// The characters of `nom` that hold in `unites` UTF-16 units.
std::string Couper(const std::string& nom, int unites);

/// The UTF-16 units of `nom` (a byte that is no UTF-8 counts one).
int Unites(const std::string& nom);

/// True when `texte` is UTF-8 throughout.
bool EstUtf8(const std::string& texte);

/// True when `nom` ends with `fin` (lower case), in any case of its
/// ASCII letters.
bool FinitPar(const std::string& nom, const char* fin);

/// A name or a path as the console shows it: whole, each control byte
/// (0x00 to 0x1F, 0x7F) shown "?", every other byte as it is.
std::string NomAffiche(const std::string& nom);

/// The beginning of a typed name too long to be one: NomAffiche's first 60
/// bytes, cut back to a whole character when it is UTF-8, and "...".
std::string NomCoupe(const std::string& nom);

/// The workbook's name for the export `NomFichier`: a final ".csv" (any
/// case) becomes ".xlsx", any other name gets ".xlsx" added.
std::string NomClasseur(const std::string& NomFichier);

/// The .csv's name beside the workbook `classeur`: a final ".xlsx" (any
/// case) becomes ".csv", any other name gets ".csv" added.
std::string NomCsv(const std::string& classeur);

/// The folder part of `nom`, its separator kept ("sous/" for "sous/f.csv",
/// on Windows also "D:" for "D:f.csv"); "" for a name in the current folder.
std::string DossierDe(const std::string& nom);

/// True when Windows gives no disk file for `nom`: its last part is a
/// device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, any case,
/// with or without an extension, trailing dots or spaces), it holds a
/// ":" anywhere but right after a drive letter at its start, or a part of
/// it but "." and ".." ends with a dot or a space (Windows would drop them
/// and write another name).
bool NomInterditSousWindows(const std::string& nom);

#endif  // COMPTAGE_SYSTEM_NAMES_H_
