// The local date and time at which a counting starts: it names the
// recovery file and heads the workbook.

#ifndef COMPTAGE_SYSTEM_DATE_H_
#define COMPTAGE_SYSTEM_DATE_H_

/// A local date and time, to the second.
struct DateHeure {
  int annee, mois, jour, heure, minute, seconde;
};

/// The local date and time now.
DateHeure MaintenantLocal();

#endif  // COMPTAGE_SYSTEM_DATE_H_
