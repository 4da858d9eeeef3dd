// The local date and time at which a counting starts: it names the
// recovery file and heads the workbook.

#ifndef COMPTAGE_SYSTEM_DATE_H_
#define COMPTAGE_SYSTEM_DATE_H_

/// A local date and time, to the second.
struct DateHeure {
  int annee, mois, jour, heure, minute, seconde;
};

/// What row 2 of a counting's workbook says: when the counting began, or,
/// for one gone on with from a .csv (which keeps no date), when it was
/// taken up again ("Repris le").
struct Commencement {
  DateHeure quand;
  bool repris;
};

/// True when `a` and `b` are the same second.
bool MemeDebut(const DateHeure& a, const DateHeure& b);

/// The local date and time now.
DateHeure MaintenantLocal();

#endif  // COMPTAGE_SYSTEM_DATE_H_
