// libFuzzer target: arbitrary bytes as the operator's keystrokes drive the
// program's whole run (ExecuterComptage) on a disk in memory, the workbook
// left out. Besides crashes and sanitizer reports, it checks what must hold
// for every input:
//  - at most NombreOeufsMax records, exactly the ones echoed as confirmed;
//  - the console list and the export's egg table list exactly those;
//  - the export has 7 + NombreOeufs lines plus 8 + k per stage with k eggs,
//    every line ending in CR LF, no other CR or LF;
//  - after the list, the file-name prompt comes again only right after the
//    failure message, and the message only after a failed attempt or a
//    name refused by its form (one that reads as an egg's values never
//    reaches the disk); the run ends with status 0 right after the one
//    attempt that wrote a file, and with status 1 only at a prompt that
//    found the input ended, its last line saying where the eggs are;
//  - the dialogue is what a plain reading of its rules, one character at a
//    time, gives (Reference below): an answer is the first character
//    after its question and blanks, o/O/n/N with its whole word; any other
//    character drops its line and asks again; a number question takes a
//    whole number (a sign, digits, then a blank or the end, within int32)
//    or drops its line and asks again, and a count of cells a negative one
//    the same way; "a" alone on its line at a stage question offers to
//    undo the last egg, and undoes it once confirmed; a summary of a stage
//    above 12 says it has no block, once, before its question; the 100th
//    egg's echo is followed, after its recovery file's line, by the line
//    saying entry is over;
//  - the recovery file, on a disk where every write fails while the echoes
//    so far are a multiple of three (after egg 3, 6, 9... and an egg
//    undone before the next echo), is removed once the export is written;
//    when none is, it holds the export of the eggs of its last write that
//    went through, and none once every egg is undone; the warning follows
//    the write that fails first, the line saying it is back the next one
//    that goes through; no temporary file is ever left;
//  - the file written is the export of the echoed records, and the workbook
//    is asked for beside it, only then.
// An input whose first byte is 1 is instead, after it, an interrupted
// counting's recovery file, and the run answers o to take it up: it is
// taken up only when its eggs, written again, give its very bytes, and the
// export is then those bytes; otherwise it is said unreadable and left.
// An input whose first byte is 2 is instead, after it, a .csv named on the
// command line: read by its table of eggs when it is not the program's own
// writing, refused with a line and a cause otherwise; what is read, written
// again, reads back to the same eggs both ways. With 3, a workbook: the
// same, or refused as no workbook or a comparison's.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "faux_disque.h"
#include "files/export.h"
#include "files/recovery.h"
#include "files/saved.h"
#include "run.h"
#include "sheet/csv.h"
#include "sheet/workbook.h"
#include "system/names.h"

namespace {

void Exiger(bool condition, const char* quoi) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", quoi);
    std::abort();
  }
}

struct Oeuf {
  long n, s, av, ar;
};

// The lines a write of the recovery file may add.
const char kAttention[] =
    "Attention : le fichier de secours n'a pas pu etre ecrit ; en cas "
    "d'interruption, les oeufs saisis seraient perdus.\n";
const char kAJour[] = "Le fichier de secours est de nouveau a jour.\n";

std::string Ligne(const Oeuf& o, const char* sep) {
  return std::to_string(o.n) + sep + std::to_string(o.s) + sep +
         std::to_string(o.av) + sep + std::to_string(o.ar);
}

// The file system as the fuzzer sees it: a name whose first byte is odd
// gives no file. Every attempt is kept.
struct Tentatives {
  std::vector<std::string> noms;
  bool ecrit = false;  // the last attempt wrote the file
};

bool Commence(const std::string& s, const char* debut) {
  return s.rfind(debut, 0) == 0;
}

// A name typed as an egg's values: a digit, and only digits, signs,
// blanks, commas and dots.
bool CommeUnOeuf(const std::string& nom) {
  const std::string permis = "0123456789+- \t,.";
  return nom.find_first_not_of(permis) == std::string::npos &&
         nom.find_first_of("0123456789") != std::string::npos;
}

// The dialogue read the plainest way, one character at a time, apart from
// the program's buffered reader: the console text it must print for the
// bytes `b`, up to the end of entry.
class Reference {
 public:
  explicit Reference(const std::string& b) : b_(b) {}

  std::string Console() {
    std::string out;
    long stade = 1, av = 0, ar = 0;
    while (oeufs_.size() < static_cast<size_t>(NombreOeufsMax)) {
      const long n = static_cast<long>(oeufs_.size()) + 1;
      bool annule = false;
      for (;;) {
        if (Nombre(out, "\nOeuf: " + std::to_string(n) + ", Stade = ", stade,
                   false, true)) {
          if (oeufs_.empty()) {
            out += "Aucun oeuf a annuler.\n";
            continue;
          }
          const Oeuf& o = oeufs_.back();
          const std::string question =
              " -> Annuler l'oeuf " + std::to_string(o.n) + " (stade " +
              std::to_string(o.s) + ", cellules AV " + std::to_string(o.av) +
              ", AR " + std::to_string(o.ar) + ") (n pour non, o pour oui) ?  ";
          out += "\n" + question;
          int r;
          while ((r = Reponse()) == 0)
            out += "Repondre o pour oui ou n pour non.\n" + question;
          if (r < 0) return out + kFinSaisie;
          if (r == 'n') continue;
          oeufs_.pop_back();
          stade = oeufs_.empty() ? 1 : oeufs_.back().s;
          av = oeufs_.empty() ? 0 : oeufs_.back().av;
          ar = oeufs_.empty() ? 0 : oeufs_.back().ar;
          out += "Oeuf " + std::to_string(n - 1) + " annule.\n" + Ecrire();
          annule = true;
          break;
        }
        if (stade >= 1) {
          Nombre(out, ">>> Cellules AV: ", av, true);
          Nombre(out, ">>> Cellules AR: ", ar, true);
          out += "\nPour Oeuf no. " + std::to_string(n) +
                 ", stade = " + std::to_string(stade) +
                 ", cellules AV = " + std::to_string(av) +
                 ", Cellules AR = " + std::to_string(ar) +
                 (stade > 12 ? kAuDela : "") + "\n" + kCorrect;
        } else {
          av = ar = 0;
          out += std::string("\n") + kArret;
        }
        int r;
        while ((r = Reponse()) == 0)
          out += "Repondre o pour oui ou n pour non.\n" +
                 std::string(stade >= 1 ? kCorrect : kArret);
        if (r < 0 || (r == 'o' && stade < 1)) return out + kFinSaisie;
        if (r == 'o') break;
      }
      if (annule) continue;
      oeufs_.push_back({n, stade, av, ar});
      ++echos_;
      long meme = 0;
      for (const Oeuf& o : oeufs_) meme += (o.s == stade);
      out += "\nRemplissage des tableaux :\nStadeOeuf[" + std::to_string(n) +
             "]=" + std::to_string(stade) + ", CellAV[" + std::to_string(n) +
             "]=" + std::to_string(av) + ", CellAR[" + std::to_string(n) +
             "]=" + std::to_string(ar) + ", NombreStade[" +
             std::to_string(stade) + "]=" + std::to_string(meme) + "\n" +
             Ecrire();
    }
    return out + kCentieme;
  }

  /// The eggs at the end of entry.
  const std::vector<Oeuf>& Oeufs() const { return oeufs_; }
  /// The eggs the recovery file holds: those of its last write that went
  /// through; none once every egg was undone, or before any.
  const std::vector<Oeuf>& Garde() const { return garde_; }

 private:
  static constexpr const char* kCorrect =
      " -> Est-ce correct (n pour non, o pour oui) ?  ";
  static constexpr const char* kArret =
      " -> Souhaitez-vous VRAIMENT interrompre le\n"
      "comptage (n pour non, o pour oui) ?  ";
  static constexpr const char* kAuDela =
      "\nAttention : pas de tableau par stade au-dela du stade 12 dans le "
      "fichier .csv.";
  static constexpr const char* kCentieme =
      "\nLe centieme oeuf est saisi : la saisie est terminee.\n";
  static constexpr const char* kFinSaisie =
      "\nFin de la saisie, le programme va afficher l'ensemble\n"
      "des chiffres saisis puis les exporter dans un fichier.\n\n\n";

  // The recovery file brought to the eggs: it fails while the echoes so
  // far are a multiple of three. What it says.
  std::string Ecrire() {
    if (oeufs_.empty()) {
      garde_.clear();
      return "";
    }
    const bool ecrit = echos_ % 3 != 0;
    if (ecrit) garde_ = oeufs_;
    if (ecrit != en_defaut_) return "";
    en_defaut_ = !ecrit;
    return ecrit ? kAJour : kAttention;
  }

  int Lire() {  // the next byte, taken; -1 at the end
    if (i_ >= b_.size()) return -1;
    return static_cast<unsigned char>(b_[i_++]);
  }
  int Voir() const {
    return i_ < b_.size() ? static_cast<unsigned char>(b_[i_]) : -1;
  }
  static bool Blanc(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // A whole number into `v`: after blanks, a sign and digits followed by a
  // blank or the end, within int32. 1 when read; 0, `v` kept and the line
  // dropped, for anything else; -1, `v` kept, at the end.
  int Entier(long& v) {
    while (Blanc(Voir())) Lire();
    if (Voir() < 0) return -1;
    bool moins = false;
    if (Voir() == '+' || Voir() == '-') moins = Lire() == '-';
    long long x = 0;
    bool chiffre = false, loin = false;
    while (Voir() >= '0' && Voir() <= '9') {
      chiffre = true;
      x = x * 10 + (Lire() - '0');
      if (x > 2147483648LL) loin = true, x = 2147483648LL;
    }
    if (!chiffre || loin || x > (moins ? 2147483648LL : 2147483647LL) ||
        (Voir() >= 0 && !Blanc(Voir()))) {
      SauterLigne();
      return 0;
    }
    v = static_cast<long>(moins ? -x : x);
    return 1;
  }
  // Asks `question` until a whole number comes (with `cellules`, one of 0
  // or more: a negative one drops its line) or the input ends. With
  // `annuler`, true for "a" or "A" alone on its line, blanks around it;
  // any other line that begins with it is refused.
  bool Nombre(std::string& out, const std::string& question, long& v,
              bool cellules = false, bool annuler = false) {
    out += question;
    const std::string encore = question.substr(question[0] == '\n' ? 1 : 0);
    for (;;) {
      while (Blanc(Voir())) Lire();
      if (annuler && (Voir() == 'a' || Voir() == 'A')) {
        Lire();
        while (Voir() != '\n' && Blanc(Voir())) Lire();
        if (Voir() < 0 || Lire() == '\n') return true;
        SauterLigne();
        out += "Entrer un nombre entier.\n" + encore;
        continue;
      }
      long lu = v;
      const int r = Entier(lu);
      if (r == 0) {
        out += "Entrer un nombre entier.\n" + encore;
      } else if (r == 1 && cellules && lu < 0) {
        SauterLigne();
        out += "Entrer un nombre de cellules, 0 ou plus.\n" + encore;
      } else {
        v = lu;
        return false;
      }
    }
  }
  void SauterLigne() {
    int c;
    while ((c = Lire()) >= 0 && c != '\n') {
    }
  }
  // After blanks, 'o' or 'n' with the rest of its line; 0, the line
  // dropped, for any other character; -1 at the end.
  int Reponse() {
    while (Blanc(Voir())) Lire();
    const int c = Lire();
    if (c < 0) return -1;
    SauterLigne();
    if (c != 'o' && c != 'O' && c != 'n' && c != 'N') return 0;
    return c == 'o' || c == 'O' ? 'o' : 'n';
  }

  const std::string& b_;
  size_t i_ = 0;
  std::vector<Oeuf> oeufs_;  // the tables
  std::vector<Oeuf> garde_;  // the recovery file's
  long echos_ = 0;
  bool en_defaut_ = false;
};

}  // namespace

bool ClasseurFictif(Disque&, const std::string&, const TablesComptage&,
                    const Commencement&) {
  return true;
}

void Reprendre(const std::string& fichier) {
  FauxDisque disque;
  const std::string nom = "comptage-secours-20261214-090000.csv";
  disque.fichiers[nom] = fichier;
  std::istringstream in("o\n0\no\nf.csv\n");
  std::ostringstream console;
  const int statut = ExecuterComptage(
      in, console, disque, {2026, 12, 15, 14, 30, 12}, ClasseurFictif);
  const std::string tout = console.str();
  TablesComptage lu{};
  const bool intact = RelireExport(fichier, lu) && lu.NombreOeufs >= 1;
  const bool repris = tout.find("Reprise du comptage de ") != std::string::npos;
  Exiger(repris == intact, "taken up exactly when read back whole");
  if (repris) {
    // With 100 eggs the list comes at once: "0" reads as an egg's value
    // and is refused, and "o" is the name.
    const bool plein = lu.NombreOeufs == NombreOeufsMax;
    const std::string ecrit = plein ? "o" : "f.csv";
    Exiger((tout.find("Impossible d'ecrire 0 : ce nom n'a que des chiffres, "
                      "comme les valeurs d'un oeuf.\n") != std::string::npos) ==
               plein,
           "the name 0 refused exactly when it is typed at the prompt");
    Exiger(statut == 0 && disque.fichiers.count(ecrit) == 1 &&
               disque.fichiers.at(ecrit) == fichier,
           "taken up and saved at once: the same bytes");
    Exiger(disque.fichiers.count(nom) == 0, "its recovery file goes");
    Exiger((tout.find(" oeufs deja saisis.\n\nLe centieme oeuf est saisi : "
                      "la saisie est terminee.\nListe globale\n") !=
            std::string::npos) == (lu.NombreOeufs == NombreOeufsMax),
           "a counting of 100 eggs taken up says entry is over, then lists");
  } else {
    Exiger(tout.find("Le fichier " + nom + " ne peut pas etre repris") !=
               std::string::npos,
           "said unreadable");
    Exiger(disque.fichiers.at(nom) == fichier, "left as it was");
  }
  Exiger(disque.verrous.empty(), "no lock kept");
}

void LireFichier(const std::string& octets, bool classeur) {
  FauxDisque disque;
  const std::string nom = classeur ? "lot.xlsx" : "lot.csv";
  disque.fichiers[nom] = octets;
  TablesComptage tables{};
  Lu lu;
  const Refus refus = OuvrirComptage(disque, nom, tables, nullptr, &lu);
  Exiger(tables.NombreOeufs == 0 || refus == Refus::Aucun,
         "a file refused gives no egg");
  if (refus != Refus::Aucun) {
    Exiger((refus == Refus::NonIntact && lu.lecture.arret != Arret::Aucun &&
            lu.lecture.ligne >= 1) ||
               (classeur &&
                (refus == Refus::Illisible || refus == Refus::Comparaison)),
           "a file refused says why");
    return;
  }
  const std::string texte = TexteExport(tables);
  Exiger(classeur || lu.tableur == (texte != octets),
         "a spreadsheet's saving said exactly when it is not the program's");
  TablesComptage encore{};
  Exiger(RelireExport(texte, encore) && TexteExport(encore) == texte,
         "what is read, written again, reads back as the program's own");
  encore = TablesComptage{};
  Exiger(LireCsv(texte, encore).arret == Arret::Aucun &&
             TexteExport(encore) == texte,
         "what is read, written again, reads back by its table");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 1) {
    Reprendre(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
  }
  if (size > 0 && (data[0] == 2 || data[0] == 3)) {
    LireFichier(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                data[0] == 3);
    return 0;
  }
  const std::string octets(reinterpret_cast<const char*>(data), size);
  std::istringstream in(octets);
  std::ostringstream console;
  const DateHeure debut = {2026, 12, 15, 14, 30, 12};
  const std::string secours = NomSecours(debut, 42, 1);

  // Until the list is printed, every rename of the recovery file fails
  // after egg 3, 6, 9... After it, a name whose first byte is odd gives no
  // file.
  FauxDisque disque;
  bool liste = false;
  size_t vu = 0;
  int echos = 0;
  Tentatives t;
  disque.echoue = [&](const std::string& l) {
    const std::string c = console.str();
    liste = liste || c.find("Liste globale\n") != std::string::npos;
    for (size_t p;
         (p = c.find("Remplissage des tableaux", vu)) != std::string::npos;
         vu = p + 1)
      ++echos;
    if (!liste)
      return (Commence(l, "Renommer ") || Commence(l, "Remplacer ")) &&
             echos % 3 == 0;
    if (!Commence(l, "Nature ")) return false;
    const std::string nom = l.substr(7);
    // The workbook's name is looked at before a replace; a typed .xlsx name
    // never reaches the disk. The write looks at its name once more.
    const size_t n = nom.size();
    if (n >= 5 && nom.compare(n - 5, 5, ".xlsx") == 0) return false;
    if (!t.noms.empty() && t.noms.back() == nom) return !t.ecrit;
    Exiger(!t.ecrit, "no attempt after a file is written");
    Exiger(!CommeUnOeuf(nom), "a name that reads as an egg never reaches it");
    t.noms.push_back(nom);
    t.ecrit = (static_cast<unsigned char>(nom[0]) & 1) == 0;
    return !t.ecrit;
  };
  std::vector<std::string> classeurs;  // the workbooks asked for
  const int statut =
      ExecuterComptage(in, console, disque, debut,
                       [&](Disque&, const std::string& nom,
                           const TablesComptage&, const Commencement&) {
                         classeurs.push_back(nom);
                         return true;
                       });
  const std::string tout = console.str();

  const size_t debut_saisie = tout.find("\nOeuf: 1,");
  const size_t debut_liste = tout.find("Liste globale\n");
  Exiger(debut_saisie != std::string::npos &&
             debut_liste != std::string::npos && debut_saisie < debut_liste,
         "greeting, entry, list");
  Reference reference(octets);
  Exiger(tout.compare(debut_saisie, debut_liste - debut_saisie,
                      reference.Console()) == 0,
         "the dialogue follows its rules, character by character");

  const std::vector<Oeuf>& oeufs = reference.Oeufs();
  const int32_t n = static_cast<int32_t>(oeufs.size());
  Exiger(n <= NombreOeufsMax, "record count in range");
  TablesComptage tables{};
  std::string liste_attendue = "Oeuf,\tStade,\tCellAV,\tCellAR\n";
  for (int32_t i = 0; i < n; ++i) {
    Exiger(oeufs[i].n == i + 1, "records numbered from 1");
    StockerOeuf(tables, i + 1, static_cast<int32_t>(oeufs[i].s),
                static_cast<int32_t>(oeufs[i].av),
                static_cast<int32_t>(oeufs[i].ar));
    liste_attendue += Ligne(oeufs[i], ",\t") + "\n";
  }
  const std::string invite =
      "\nDonner le nom du fichier (avec extension .csv)\n"
      "pour enregistrement du comptage : \n\n";
  liste_attendue += invite;
  liste_attendue = "Liste globale\n=================\n" + liste_attendue;
  Exiger(tout.compare(debut_liste, liste_attendue.size(), liste_attendue) == 0,
         "console list");

  // The console after the list: a prompt, then a message for each name
  // that gave no file and the prompt again; after the last prompt, with
  // status 0, where the files went.
  const std::string fin =
      tout.substr(debut_liste + liste_attendue.size() - invite.size());
  const std::string nom_ecrit = t.ecrit ? t.noms.back() : "";
  const std::string message_debut = "Impossible d'ecrire ";
  const std::string message_fin =
      ".\nLe comptage n'est pas perdu : donner un autre nom.\n";
  size_t echecs = 0, pos = 0;
  for (;;) {
    Exiger(fin.compare(pos, invite.size(), invite) == 0,
           "a prompt first, and again only right after a message");
    pos += invite.size();
    if (fin.compare(pos, message_debut.size(), message_debut) != 0) break;
    const size_t bout = fin.find(message_fin, pos);
    Exiger(bout != std::string::npos, "a whole message");
    pos = bout + message_fin.size();
    ++echecs;
  }
  // The recovery file holds the eggs of its last write that went through.
  const int32_t garde = static_cast<int32_t>(reference.Garde().size());
  const std::string n_oeufs = std::to_string(n);
  const std::string dans = " dans /faux/" + secours + ".\n";
  std::string ou;
  if (statut == 0)
    ou = "Fichier enregistre : /faux/" + NomAffiche(nom_ecrit) +
         "\nClasseur enregistre : /faux/" + NomAffiche(NomClasseur(nom_ecrit)) +
         "\n";
  else if (n >= 1 && garde == 0)
    ou = n == 1 ? "L'oeuf saisi n'a pu etre garde dans aucun fichier.\n"
                : "Les " + n_oeufs +
                      " oeufs saisis n'ont pu etre gardes dans aucun "
                      "fichier.\n";
  else if (n >= 1 && garde >= n)
    ou = n == 1 ? "L'oeuf saisi est garde" + dans
                : "Les " + n_oeufs + " oeufs saisis sont gardes" + dans;
  else if (n >= 1)
    ou = garde == 1
             ? "Seul le premier oeuf sur " + n_oeufs + " est garde" + dans
             : "Seuls les " + std::to_string(garde) + " premiers oeufs sur " +
                   n_oeufs + " sont gardes" + dans;
  Exiger(fin.compare(pos, std::string::npos, ou) == 0,
         "where the files went, after the last prompt");
  // Every message follows a failed attempt: a name tried without a file,
  // or one refused before trying (too long, a NUL byte).
  const size_t rates = t.noms.size() - (t.ecrit ? 1 : 0);
  Exiger(rates <= echecs, "one message per failed attempt");

  const std::string texte = TexteExport(tables);
  std::map<std::string, std::string> restent;
  if (statut == 0) {
    Exiger(t.ecrit, "status 0 right after a file is written");
    Exiger(classeurs == std::vector<std::string>{NomClasseur(nom_ecrit)},
           "the workbook beside the file");
    restent[nom_ecrit] = texte;
  } else {
    Exiger(statut == 1 && !t.ecrit && echecs >= 1,
           "status 1 only at a later prompt");
    Exiger(classeurs.empty(), "no workbook without a file");
    if (garde > 0) {
      TablesComptage avant{};
      for (const Oeuf& o : reference.Garde())
        StockerOeuf(avant, static_cast<int32_t>(o.n), static_cast<int32_t>(o.s),
                    static_cast<int32_t>(o.av), static_cast<int32_t>(o.ar));
      restent[secours] = TexteExport(avant);
    }
  }
  Exiger(disque.fichiers == restent,
         "the files left: the export, or the recovery file alone");
  Exiger(disque.ouverts.empty(), "no file left open");

  // The export's shape: 7 + NombreOeufs lines plus 8 + k per stage with k
  // eggs, each ending in CR LF.
  std::vector<std::string> lignes;
  size_t depuis = 0;
  for (size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '\r' || texte[i] == '\n') {
      Exiger(texte[i] == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n',
             "CR LF");
      lignes.push_back(texte.substr(depuis, i - depuis));
      depuis = ++i + 1;
    }
  }
  Exiger(depuis == texte.size(), "last line ends in CR LF");
  size_t attendues = 7 + oeufs.size();
  for (int32_t s = 1; s <= NombreStades; ++s) {
    size_t k = 0;
    for (const Oeuf& o : oeufs) k += (o.s == s);
    if (k > 0) attendues += 8 + k;
  }
  Exiger(lignes.size() == attendues, "line count");
  for (size_t i = 0; i < oeufs.size(); ++i)
    Exiger(lignes[4 + i] == Ligne(oeufs[i], "\t"), "egg table");
  return 0;
}
