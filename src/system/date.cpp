/*
 * Reads the system clock as local calendar fields, and compares two such readings field by field.
 */
#include "system/date.h"

#include <ctime>

DateHeure MaintenantLocal() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool MemeDebut(const DateHeure& a, const DateHeure& b) {
  return a.annee == b.annee && a.mois == b.mois && a.jour == b.jour &&
         a.heure == b.heure && a.minute == b.minute && a.seconde == b.seconde;
}
