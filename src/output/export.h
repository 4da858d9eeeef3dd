// The export: the operator names the file, and the .csv (see csv.h) is
// written under that name, asked again until a name gives a file.

#ifndef COMPTAGE_OUTPUT_EXPORT_H_
#define COMPTAGE_OUTPUT_EXPORT_H_

#include <cstddef>
#include <ostream>
#include <string>

#include "entry/count_tables.h"
#include "entry/input.h"
#include "output/disk.h"

/// Longest file name accepted: the name buffer holds 255 characters.
constexpr std::size_t LongueurNomMax = 255;

/// Printed when a name gave no file; the name prompt follows it again.
extern const char MessageEchecFichier[];

enum class NomLu {
  Lu,      ///< a name is in `NomFichier`
  Refuse,  ///< the line can never name a file: longer than LongueurNomMax
           ///< (the whole line is consumed) or holding a NUL byte
  Absent,  ///< the input has ended: `NomFichier` is unchanged
};

/// Prints the file-name prompt, reads the line typed into `NomFichier` (see
/// LireLigne: spaces inside are kept) and prints "\n\n" after the read.
NomLu DemanderNomFichier(Lecteur& in, std::ostream& out,
                         std::string& NomFichier);

/// Asks a file name and writes the export under it, whole or not at all
/// (EcrireEntier): a file it replaces is kept as it was until the new one
/// is complete on the disk. While a name gives no file, prints
/// MessageEchecFichier and asks again, so the counting is not lost to a
/// typo. At the first prompt an input that has ended leaves the name
/// "data". Returns the exit status: 0 once a file is written whole, its
/// name then in `NomFichier`; 1 when the input ends at a later prompt
/// (nothing is printed after that prompt's "\n\n").
int ExporterComptage(Lecteur& in, std::ostream& out,
                     const TablesComptage& tables, Disque& disque,
                     std::string& NomFichier);

#endif  // COMPTAGE_OUTPUT_EXPORT_H_
