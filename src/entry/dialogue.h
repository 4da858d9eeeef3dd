// The egg record dialogue: asks one egg until the operator confirms.

#ifndef COMPTAGE_ENTRY_DIALOGUE_H_
#define COMPTAGE_ENTRY_DIALOGUE_H_

#include <cstdint>
#include <ostream>

#include "entry/count_tables.h"
#include "entry/input.h"

/// The values typed for the egg being asked. A question is asked again
/// until a whole number is typed, so only the end of the input leaves a
/// value as it was: the egg's own stage typed before, or at its first
/// question the previous egg's (or the initial one).
struct SaisieCourante {
  int32_t Stade = 1;  ///< 1 or more: a record; 0 or less: a stop request
  int32_t NbCellAV = 0;
  int32_t NbCellAR = 0;
  bool SaisieValidee = false;  ///< false whenever a new egg begins
};

enum class Reponse {
  Oui,
  Non,
  Fin,     ///< the input ended first
  Nombre,  ///< a number begins the line (asked for with `nombre` only)
};

/// Whether a number typed at a question is an answer of its own.
enum class NombreTape { Refuse, Accepte };

/// The one reader of every yes-or-no question of the program (an egg's
/// confirmation, the stop's, taking a counting up, replacing a file), the
/// question, `question`, already printed: the first o/O/n/N after blanks
/// and line breaks answers, and an answer is its line: the rest of it is
/// dropped, through its line break (see LireReponse). A line that begins
/// with anything else is dropped whole, and "Repondre o pour oui ou n pour
/// non.\n" then `question` are printed before the next line is read. With
/// NombreTape::Accepte, a line that begins with a number (a sign or a
/// digit) answers Nombre, nothing of it consumed: it is the next read's.
/// Fin when the input ends first.
Reponse LireOuiNon(Lecteur& in, std::ostream& out, const std::string& question,
                   NombreTape nombre = NombreTape::Refuse);

/// How one egg's dialogue ended.
enum class IssueOeuf {
  Stocke,   ///< a record was confirmed: stored at egg `n` and echoed
  Annuler,  ///< "a" alone on the line at the stage question: nothing said
  Fin,      ///< entry is to end: its message was printed
};

/// Leads the dialogue for egg `n` (1..NombreOeufsMax, the next free number)
/// until the operator confirms, printing every prompt before reading. The
/// summary of a stage above NombreStades says, before its question, that
/// the .csv has no block for it. At the stage question, "a" or "A" as the
/// only word of its line asks to undo the last egg (Annuler), nothing
/// printed after it and nothing stored. Fin on a confirmed stop request,
/// and also when the input ends at the answer step, which ends entry the
/// same way: nothing is stored then, and the end-of-entry message is
/// printed.
IssueOeuf SaisirOeuf(Lecteur& in, std::ostream& out, int32_t n,
                     SaisieCourante& saisie, TablesComptage& tables);

/// Asks whether to undo egg `tables.NombreOeufs` (one at least), its values
/// in the question: Oui, Non, or Fin when the input ends first.
Reponse DemanderAnnulation(Lecteur& in, std::ostream& out,
                           const TablesComptage& tables);

/// The end-of-entry message, after a stop or the end of the input.
void DireFinDeSaisie(std::ostream& out);

#endif  // COMPTAGE_ENTRY_DIALOGUE_H_
