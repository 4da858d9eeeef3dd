// Taking an interrupted counting up: at the start of a run, the recovery
// files a killed run left are found, grouped by counting, offered one after
// the other, and the one the operator takes goes on in this run.

#ifndef COMPTAGE_FILES_TAKE_UP_H_
#define COMPTAGE_FILES_TAKE_UP_H_

#include <ostream>
#include <string>

#include "entry/count_tables.h"
#include "entry/input.h"
#include "files/recovery.h"
#include "system/disk.h"

/// "Reprise du comptage de NAME : N oeufs deja saisis.", a line ("1 oeuf
/// deja saisi", "0 oeuf ..."): a counting of N eggs taken up or gone on
/// with.
std::string MessageReprise(const std::string& nom, int32_t n);

/// "Le fichier NAME ne peut pas etre repris : il ne contient pas un
/// comptage intact.", a line: said of a file that holds no counting the
/// program wrote, as it wrote it.
std::string MessageNonRepris(const std::string& nom);

/// At the start of a run: first removes what killed runs left in the
/// current folder (lock companions no run holds, but those of recovery
/// files there; ".origine" companions whose recovery file is gone;
/// temporary names whose lock is free), then prints one line per recovery
/// file, in the order of their names ("Comptage interrompu garde dans le
/// fichier NAME", or "Comptage en cours dans une autre fenetre : NAME" for
/// one whose lock a running program holds, or that goes on with a saved
/// file a running program holds), each that holds no intact counting of
/// one egg or more said so right under it; a leftover temporary file that
/// holds one is listed too. The intact countings (one counting's copies,
/// the files of its identity, a temporary file marked with it among them,
/// counting once, as its newest write (see recovery.h); a file of the older
/// form is a counting alone) are then offered one after the other, newest
/// first, as "Reprendre le comptage de NAME (N oeufs)", NAME the saved
/// file it goes on with, if any.
///
/// A counting goes on with the saved file F its ".origine" names only if
/// F, read as it is now, and the workbook or .csv beside it where it reads,
/// begin it (Continue): otherwise, and when F holds no counting now, it is
/// offered as a counting of its own, named by its recovery file, after
/// MessageChange's line naming the file that changed.
///
/// Answered o or O (the one yes-or-no reader, LireOuiNon), its eggs go into
/// `tables`, `secours` takes its recovery file over (its name, identity,
/// lock), the saved file it goes on with goes into `suivi` with its locks,
/// its other copies are to be removed, and true is returned; n or N keeps
/// it ("Le fichier de secours NAME est garde.") and offers the next; a
/// number or the end of the input starts a new counting, nothing consumed;
/// any other line asks again. With nothing offered, an empty line ends the
/// notice. With `suivi` Present (a run going on with that saved file,
/// whose locks it holds), only the countings that continue it are offered;
/// the others are named and left.
bool ReprendreSecours(Lecteur& in, std::ostream& out, Disque& disque,
                      TablesComptage& tables, Secours& secours,
                      FichierSuivi& suivi);

#endif  // COMPTAGE_FILES_TAKE_UP_H_
