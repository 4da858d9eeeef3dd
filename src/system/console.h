// The operator's console: the standard streams as the run reads and writes
// them. Only main opens it.

#ifndef COMPTAGE_SYSTEM_CONSOLE_H_
#define COMPTAGE_SYSTEM_CONSOLE_H_

#include <istream>
#include <ostream>

struct Console {
  std::istream* entree;
  std::ostream* sortie;
  std::ostream* erreurs;
  /// The program has a console window of its own (started by a
  /// double-click): it waits for Entree before the window closes.
  bool fenetre_a_soi;
};

/// The standard streams, ready for the run. On Windows a console is read
/// with ReadConsoleW and written with WriteConsoleW: every character typed
/// reaches the program, in UTF-8, and every one it writes shows; from a pipe
/// or a file, and on other systems, the bytes pass as they are.
Console OuvrirConsole();

/// Whether a program whose input is a console (`console`) that
/// `processus` processes share has that window to itself: it alone, as
/// when it was started by a double-click.
bool FenetreASoi(bool console, unsigned long processus);

#endif  // COMPTAGE_SYSTEM_CONSOLE_H_
