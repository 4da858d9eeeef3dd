// The console of a POSIX system: the standard streams as they are; a
// terminal window is the shell's, never the program's own.

#include <iostream>

#include "system/console.h"

Console OuvrirConsole() {
  return Console{&std::cin, &std::cout, &std::cerr, false};
}
