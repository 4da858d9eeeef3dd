/*
 * Tests console ownership without system calls; counts 0 and 2 give false.
 */
#include "system/console.h"

bool FenetreASoi(bool console, unsigned long processus) {
  return console && processus == 1;
}
