/*
 * Asks the operator for a file name and saves the counting's text under it, looping until a write
 * succeeds or the input ends. The text is built once, before the first prompt, so each new attempt
 * writes the same bytes. A refused name is not passed to the disk; it gets the same message as a
 * failed write.
 */
#include "output/export.h"

#include "output/csv.h"

using std::string;

const char MessageEchecFichier[] =
    "Impossible d'ecrire ce fichier : nom trop long ou interdit, dossier "
    "absent,\n"
    "acces refuse ou disque plein.\n"
    "Le comptage n'est pas perdu : donner un autre nom.\n";

NomLu DemanderNomFichier(Lecteur& in, std::ostream& out, string& NomFichier) {
  out << "\nDonner le nom du fichier (avec extension .csv)\n"
         "pour enregistrement du comptage : ";
  out.flush();
  ResultatMot lu = LireLigne(in, NomFichier, LongueurNomMax);
  out << "\n\n";
  if (lu == ResultatMot::Fin) return NomLu::Absent;
  if (lu == ResultatMot::TropLong) return NomLu::Refuse;
  // The system would cut the name at a NUL and write elsewhere.
  return NomFichier.find('\0') == string::npos ? NomLu::Lu : NomLu::Refuse;
}

int ExporterComptage(Lecteur& in, std::ostream& out,
                     const TablesComptage& tables, Disque& disque,
                     string& NomFichier) {
  const string texte = TexteExport(tables);
  NomFichier = "data";
  for (bool premiere = true;; premiere = false) {
    const NomLu lu = DemanderNomFichier(in, out, NomFichier);
    out.flush();
    // "data" stands for a name only at the first prompt.
    if (lu == NomLu::Absent && !premiere) return 1;
    // Absent reaches this test only on the first pass, with the name still "data".
    if (lu != NomLu::Refuse &&
        EcrireEntier(disque, NomFichier, texte, SiPresent::Remplacer))
      return 0;
    out << MessageEchecFichier;
  }
}
