// libFuzzer target: arbitrary bytes as the operator's keystrokes drive a
// whole run in memory (dialogue, list, file name, export). Besides crashes
// and sanitizer reports, it checks what must hold for every input:
//  - at most NombreOeufsMax records, exactly the ones echoed as confirmed;
//  - the console list and the export's egg table list exactly those;
//  - the export has 7 + NombreOeufs lines plus 8 + k per stage with k eggs,
//    every line ending in CR LF, no other CR or LF;
//  - after the list, the file-name prompt comes again only right after the
//    failure message, and the message only after a failed attempt; the run
//    ends with status 0 right after the one attempt that wrote a file, and
//    with status 1 only at a prompt that found the input ended;
//  - the dialogue is what a plain reading of its rules, one character at a
//    time, gives (Reference below): an answer is the first o/O/n/N after
//    its question, its whole word taken with it, and after a number read
//    that failed on something typed, only from the lines after that one;
//  - the recovery file, rewritten after every egg on a disk in memory that
//    fails now and then, holds the export of every egg confirmed so far
//    whenever its last write went through, and no temporary file is left.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "entry/count_tables.h"
#include "entry/entry.h"
#include "faux_disque.h"
#include "output/export.h"
#include "output/list.h"
#include "output/recovery.h"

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

// The records as the echo lines announced them.
std::vector<Oeuf> Echos(const std::string& console) {
  std::vector<Oeuf> oeufs;
  const std::string cle = "Remplissage des tableaux :\nStadeOeuf[";
  for (size_t p = console.find(cle); p != std::string::npos;
       p = console.find(cle, p + 1)) {
    Oeuf o{};
    long n2, n3;
    int lus = std::sscanf(console.c_str() + p + cle.size(),
                          "%ld]=%ld, CellAV[%ld]=%ld, CellAR[%ld]=%ld", &o.n,
                          &o.s, &n2, &o.av, &n3, &o.ar);
    Exiger(lus == 6 && n2 == o.n && n3 == o.n, "echo line");
    oeufs.push_back(o);
  }
  return oeufs;
}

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

// The dialogue read the plainest way, one character at a time, apart from
// the program's buffered reader: the console text it must print for the
// bytes `b`, up to the end of entry.
class Reference {
 public:
  explicit Reference(const std::string& b) : b_(b) {}

  std::string Console() {
    std::string out;
    long stade = 1, av = 0, ar = 0;
    std::vector<long> stades;  // of the eggs stored so far
    for (long n = 1; n <= NombreOeufsMax; ++n) {
      for (;;) {
        out += "\nOeuf: " + std::to_string(n) + ", Stade = ";
        bool rate = !Entier(stade);
        if (stade >= 1) {
          out += ">>> Cellules AV: ";
          rate = !Entier(av) || rate;
          out += ">>> Cellules AR: ";
          rate = !Entier(ar) || rate;
          out += "\nPour Oeuf no. " + std::to_string(n) +
                 ", stade = " + std::to_string(stade) +
                 ", cellules AV = " + std::to_string(av) +
                 ", Cellules AR = " + std::to_string(ar) +
                 "\n -> Est-ce correct (n pour non, o pour oui) ?  ";
        } else {
          av = ar = 0;
          out +=
              "\n -> Souhaitez-vous VRAIMENT interrompre le\n"
              "comptage (n pour non, o pour oui) ?  ";
        }
        if (rate && !fin_) SauterLigne();
        const int r = Reponse();
        if (r < 0 || (r == 'o' && stade < 1)) return out + kFinSaisie;
        if (r == 'o') break;
      }
      stades.push_back(stade);
      long meme = 0;
      for (long s : stades) meme += (s == stade);
      out += "\nRemplissage des tableaux :\nStadeOeuf[" + std::to_string(n) +
             "]=" + std::to_string(stade) + ", CellAV[" + std::to_string(n) +
             "]=" + std::to_string(av) + ", CellAR[" + std::to_string(n) +
             "]=" + std::to_string(ar) + ", NombreStade[" +
             std::to_string(stade) + "]=" + std::to_string(meme) + "\n";
    }
    return out;
  }

 private:
  static constexpr const char* kFinSaisie =
      "\nFin de la saisie, le programme va afficher l'ensemble\n"
      "des chiffres saisis puis les exporter dans un fichier.\n\n\n";

  int Lire() {  // the next byte, taken; -1 at the end, for good
    if (i_ >= b_.size()) {
      fin_ = true;
      return -1;
    }
    return static_cast<unsigned char>(b_[i_++]);
  }
  int Voir() const {
    return i_ < b_.size() ? static_cast<unsigned char>(b_[i_]) : -1;
  }
  static bool Blanc(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // Formatted decimal input into `v`; false, `v` kept, when it fails.
  bool Entier(long& v) {
    while (Blanc(Voir())) Lire();
    bool moins = false;
    if (Voir() == '+' || Voir() == '-') moins = Lire() == '-';
    if (Voir() < '0' || Voir() > '9') {
      if (Voir() < 0) fin_ = true;
      return false;
    }
    long long x = 0;
    bool loin = false;
    while (Voir() >= '0' && Voir() <= '9') {
      x = x * 10 + (Lire() - '0');
      if (x > 2147483648LL) loin = true, x = 2147483648LL;
    }
    if (Voir() < 0) fin_ = true;
    if (loin || x > (moins ? 2147483648LL : 2147483647LL)) return false;
    v = static_cast<long>(moins ? -x : x);
    return true;
  }
  void SauterLigne() {
    int c;
    while ((c = Lire()) >= 0 && c != '\n') {
    }
  }
  int Reponse() {
    int c;
    while ((c = Lire()) >= 0) {
      if (c == 'o' || c == 'O' || c == 'n' || c == 'N') {
        while (Voir() >= 0 && !Blanc(Voir())) Lire();
        return c == 'o' || c == 'O' ? 'o' : 'n';
      }
    }
    return -1;
  }

  const std::string& b_;
  size_t i_ = 0;
  bool fin_ = false;  // the end of the input has been met
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Lecteur lecteur{&in};
  std::ostringstream console;
  TablesComptage tables{};
  // Every third egg's recovery write fails at its rename; the file then
  // keeps the eggs of the last write that went through.
  FauxDisque disque;
  Secours secours{{2026, 12, 15, 14, 30, 12}};
  std::string attendu;  // what the recovery file must hold; "" for none
  int oeufs_vus = 0;
  SaisirComptage(lecteur, console, tables, [&](const TablesComptage& t) {
    const bool rate = ++oeufs_vus % 3 == 0;
    disque.echoue = [rate](const std::string& l) {
      return rate && Commence(l, "Re");
    };
    EcrireSecours(disque, secours, t);
    if (!rate) attendu = TexteExport(t);
    Exiger(attendu.empty() ? disque.fichiers.empty()
                           : disque.fichiers.size() == 1 &&
                                 disque.fichiers[secours.nom] == attendu,
           "the recovery file holds the eggs of its last write, alone");
  });
  const std::string saisie = console.str();
  {
    const std::string octets(reinterpret_cast<const char*>(data), size);
    const std::string accueil = saisie.substr(0, saisie.find("\nOeuf: 1,"));
    Exiger(saisie.compare(accueil.size(), std::string::npos,
                          Reference(octets).Console()) == 0,
           "the dialogue follows its rules, character by character");
  }
  AfficherListeGlobale(console, tables);
  const size_t fin_liste = console.str().size();
  Tentatives t;
  disque.echoue = [&t](const std::string& l) {
    if (!Commence(l, "Nature ")) return false;
    Exiger(!t.ecrit, "no attempt after a file is written");
    const std::string nom = l.substr(7);
    t.noms.push_back(nom);
    t.ecrit = (static_cast<unsigned char>(nom[0]) & 1) == 0;
    return !t.ecrit;
  };
  std::string nom_ecrit;
  const int statut =
      ExporterComptage(lecteur, console, tables, disque, nom_ecrit);

  // The console after the list: (prompt, message) once per failed attempt,
  // then the last prompt.
  const std::string invite =
      "\nDonner le nom du fichier (avec extension .csv)\n"
      "pour enregistrement du comptage : \n\n";
  const std::string echec = invite + MessageEchecFichier;
  const std::string fin = console.str().substr(fin_liste);
  Exiger(fin.size() >= invite.size() &&
             (fin.size() - invite.size()) % echec.size() == 0,
         "export console length");
  const size_t echecs = (fin.size() - invite.size()) / echec.size();
  for (size_t i = 0; i < echecs; ++i)
    Exiger(fin.compare(i * echec.size(), echec.size(), echec) == 0,
           "prompt again only right after the message");
  Exiger(fin.compare(echecs * echec.size(), invite.size(), invite) == 0,
         "last prompt");
  // Every message follows a failed attempt: a name tried without a file,
  // or one refused before trying (too long, a NUL byte).
  const size_t rates = t.noms.size() - (t.ecrit ? 1 : 0);
  Exiger(rates <= echecs, "one message per failed attempt");
  if (statut == 0) {
    Exiger(t.ecrit, "status 0 right after a file is written");
  } else {
    Exiger(statut == 1 && !t.ecrit && echecs >= 1,
           "status 1 only at a later prompt");
    Exiger(lecteur.termine && lecteur.debut == lecteur.fin,
           "status 1 only once the input has ended");
  }
  std::ostringstream fichier;
  Exiger(EcrireExport(fichier, tables), "export written");
  const std::vector<Oeuf> oeufs = Echos(saisie);
  const int32_t n = tables.NombreOeufs;
  Exiger(n >= 0 && n <= NombreOeufsMax, "record count in range");
  Exiger(oeufs.size() == static_cast<size_t>(n), "one echo per record");

  std::string liste = "Oeuf,\tStade,\tCellAV,\tCellAR\n";
  for (size_t i = 0; i < oeufs.size(); ++i) {
    Exiger(oeufs[i].n == static_cast<long>(i + 1), "records numbered from 1");
    liste += Ligne(oeufs[i], ",\t") + "\n";
  }
  liste += "\nDonner le nom du fichier";
  Exiger(console.str().find(liste) != std::string::npos, "console list");

  const std::string f = fichier.str();
  std::vector<std::string> lignes;
  size_t debut = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '\r' || f[i] == '\n') {
      Exiger(f[i] == '\r' && i + 1 < f.size() && f[i + 1] == '\n', "CR LF");
      lignes.push_back(f.substr(debut, i - debut));
      debut = ++i + 1;
    }
  }
  Exiger(debut == f.size(), "last line ends in CR LF");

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
