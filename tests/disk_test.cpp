// The disk module: Windows' name rules, and the write-whole-then-rename
// steps through a disk in memory that fails at any step; then the same
// steps on the machine's own disk.

#include "system/disk.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "faux_disque.h"
#include "files/recovery.h"
#include "sheet/csv.h"
#include "system/names.h"

#ifndef _WIN32
// Runs once, right before the next flock of the real disk: a test puts
// there what another run does at that moment.
std::function<void()> avant_flock;

// This program's flock, which the disk module's calls reach first; it
// hands the call on to the C library's.
extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock reel = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  if (avant_flock) {
    const std::function<void()> action = std::move(avant_flock);
    avant_flock = nullptr;
    action();
  }
  return reel(fd, operation);
}

// Runs once, right before the next unlink of the real disk, with the name.
std::function<void(const char*)> avant_unlink;

// This program's unlink, handing the call on as flock above does.
extern "C" int unlink(const char* nom) {
  using Unlink = int (*)(const char*);
  static const Unlink reel =
      reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
  if (avant_unlink) {
    const std::function<void(const char*)> action = std::move(avant_unlink);
    avant_unlink = nullptr;
    action(nom);
  }
  return reel(nom);
}
#endif

namespace {

using std::string;
using Journal = std::vector<string>;

const string kTemporaire = "comptage-temporaire-42-1.tmp";

TEST(EcrireEntier, WritesWholeThenRenames) {
  for (bool present : {false, true}) {
    FauxDisque d;
    if (present) d.fichiers["f.csv"] = "hier";
    ASSERT_TRUE(EcrireEntier(d, "f.csv", "abc", SiPresent::Remplacer));
    // The lock over the run's temporary names, before the first one.
    Journal attendu = {"Nature f.csv", "Verrouiller comptage-temporaire-42",
                       "Creer " + kTemporaire, "Ecrire " + kTemporaire};
    // A file replaced passes its permission bits and group on.
    if (present) attendu.push_back("CopierDroits f.csv " + kTemporaire);
    for (const string& l :
         {"Synchroniser " + kTemporaire, "Fermer " + kTemporaire,
          "Remplacer " + kTemporaire + " f.csv",
          string("SynchroniserDossier f.csv")})
      attendu.push_back(l);
    EXPECT_EQ(attendu, d.journal);
    EXPECT_EQ((std::map<string, string>{{"f.csv", "abc"}}), d.fichiers);
  }
}

// What bears the name decides what is replaced: a symbolic link is kept
// and its target replaced (created when the link leads to nothing); a file
// with several names is written in place, so that every name shows it.
TEST(EcrireEntier, ALinkIsKeptAndItsTargetReplaced) {
  static const struct {
    const char* cas;
    const char* ecrit;     // the name whose content becomes "abc"
    const char* derniere;  // the journal's last line
  } cas[] = {
      {"lien", "partage/f.csv", "SynchroniserDossier partage/f.csv"},
      {"lien vers rien", "partage/f.csv", "SynchroniserDossier partage/f.csv"},
      {"liens durs", "f.csv", "Fermer f.csv"},
  };
  for (const auto& c : cas) {
    const string nom = c.cas;
    FauxDisque d;
    if (nom == "lien") d.fichiers["partage/f.csv"] = "hier";
    if (nom != "liens durs") {
      d.symboliques["f.csv"] = "partage/f.csv";
    } else {
      d.fichiers["f.csv"] = "hier";
      d.noms["f.csv"] = 2;
    }
    ASSERT_TRUE(EcrireEntier(d, "f.csv", "abc", SiPresent::Remplacer)) << nom;
    EXPECT_EQ((std::map<string, string>{{c.ecrit, "abc"}}), d.fichiers) << nom;
    EXPECT_EQ(c.derniere, d.journal.back()) << nom;
    EXPECT_EQ(nom != "liens durs", d.symboliques.count("f.csv") == 1) << nom;
  }
  // A recovery file's first write never goes through a link.
  FauxDisque d;
  d.symboliques["f.csv"] = "partage/f.csv";
  EXPECT_FALSE(EcrireEntier(d, "f.csv", "abc", SiPresent::NePasEcraser));
  EXPECT_TRUE(d.fichiers.empty());
}

// RemplacerLeNom: whatever file or link bears the name, the new file is
// renamed over the name itself; a link's target is never written, and what
// the system would write in place is refused.
TEST(EcrireEntier, TheNameItselfIsReplaced) {
  static const struct {
    const char* cas;
    bool ecrit;
  } cas[] = {
      {"absent", true},         {"fichier", true}, {"lien", true},
      {"lien vers rien", true}, {"tube", false},   {"dossier", false},
  };
  for (const auto& c : cas) {
    const string k = c.cas;
    FauxDisque d;
    d.fichiers["partage/f.csv"] = "a garder";
    if (k == "fichier") d.fichiers["f.csv"] = "hier";
    if (k == "lien") d.symboliques["f.csv"] = "partage/f.csv";
    if (k == "lien vers rien") d.symboliques["f.csv"] = "partage/g.csv";
    if (k == "tube") d.autres = {"f.csv"};
    if (k == "dossier") d.interdits = {"f.csv"};
    Echec echec = Echec::Aucun;
    EXPECT_EQ(c.ecrit, EcrireEntier(d, "f.csv", "abc",
                                    SiPresent::RemplacerLeNom, &echec))
        << k;
    EXPECT_EQ("a garder", d.fichiers["partage/f.csv"]) << k;
    EXPECT_EQ(0u, d.fichiers.count("partage/g.csv")) << k;
    EXPECT_TRUE(d.ouverts.empty()) << k;
    if (!c.ecrit) {
      EXPECT_EQ(k == "tube" ? Echec::PasUnFichier : Echec::Dossier, echec);
      EXPECT_EQ(0u, d.fichiers.count("f.csv")) << k;
      continue;
    }
    EXPECT_EQ("abc", d.fichiers["f.csv"]) << k;
    EXPECT_EQ(0u, d.symboliques.count("f.csv")) << k;
    EXPECT_EQ("Remplacer " + kTemporaire + " f.csv",
              d.journal[d.journal.size() - 2])
        << k;
  }
}

TEST(EcrireEntier, TheTemporaryFileLiesBesideTheName) {
  FauxDisque d;
  d.fichiers["sous/dossier/comptage-temporaire-42-1.tmp"] = "un crash";
  ASSERT_TRUE(
      EcrireEntier(d, "sous/dossier/f.csv", "abc", SiPresent::Remplacer));
  EXPECT_EQ(
      "Remplacer sous/dossier/comptage-temporaire-42-2.tmp "
      "sous/dossier/f.csv",
      d.journal[d.journal.size() - 2]);
  EXPECT_EQ("SynchroniserDossier sous/dossier/f.csv", d.journal.back());
  EXPECT_EQ("un crash",
            d.fichiers["sous/dossier/comptage-temporaire-42-1.tmp"]);
}

// Whichever step fails, the file that was there is as it was, no
// temporary file is left and nothing stays open.
TEST(EcrireEntier, AFailureAtAnyStepKeepsTheEarlierFile) {
  // Step 2, the lock over temporary names, is one the write does without.
  for (int etape : {1, 3, 4, 5, 6, 7, 8}) {
    FauxDisque d;
    d.fichiers["veille.csv"] = "hier";
    d.echec_a = etape;
    // Creer fails for every name when it is the failing kind of step.
    if (etape == 3) d.echoue = [](const string& l) { return l[0] == 'C'; };
    EXPECT_FALSE(
        EcrireEntier(d, "veille.csv", "aujourd'hui", SiPresent::Remplacer))
        << etape;
    EXPECT_EQ((std::map<string, string>{{"veille.csv", "hier"}}), d.fichiers)
        << etape;
    EXPECT_TRUE(d.ouverts.empty()) << etape;
  }
  FauxDisque d;
  d.echec_a = 2;
  EXPECT_TRUE(EcrireEntier(d, "f.csv", "abc", SiPresent::Remplacer));
}

TEST(EcrireEntier, ADeviceIsWrittenInPlaceAForbiddenNameNever) {
  FauxDisque d;
  d.autres = {"/dev/stdout"};
  d.interdits = {"dossier"};
  EXPECT_TRUE(EcrireEntier(d, "/dev/stdout", "abc", SiPresent::Remplacer));
  EXPECT_EQ((Journal{"Nature /dev/stdout", "OuvrirSurPlace /dev/stdout",
                     "Ecrire /dev/stdout", "Fermer /dev/stdout"}),
            d.journal);
  EXPECT_FALSE(EcrireEntier(d, "/dev/stdout", "abc", SiPresent::NePasEcraser));
  EXPECT_FALSE(EcrireEntier(d, "dossier", "abc", SiPresent::Remplacer));
  d.echoue = [](const string& l) { return l.rfind("Fermer", 0) == 0; };
  EXPECT_FALSE(EcrireEntier(d, "/dev/stdout", "abc", SiPresent::Remplacer));
}

TEST(EcrireEntier, NeverReplacesWhenAskedNotTo) {
  FauxDisque d;
  d.fichiers["a"] = "autre";
  EXPECT_FALSE(EcrireEntier(d, "a", "x", SiPresent::NePasEcraser));
  EXPECT_EQ("autre", d.fichiers["a"]);
  // A file that appears between the look and the rename is kept too.
  FauxDisque e;
  e.echoue = [&e](const string& l) {
    if (l.rfind("Renommer", 0) == 0) e.fichiers["b"] = "arrive";
    return false;
  };
  EXPECT_FALSE(EcrireEntier(e, "b", "x", SiPresent::NePasEcraser));
  EXPECT_EQ((std::map<string, string>{{"b", "arrive"}}), e.fichiers);
  EXPECT_TRUE(EcrireEntier(e, "c", "x", SiPresent::NePasEcraser));
}

// The same steps on this machine's disk, in a folder of the test's own.
class DisqueReel : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ =
        std::filesystem::temp_directory_path() /
        ("comptage-disque-" + std::to_string(DisqueSysteme().Processus()));
    std::filesystem::remove_all(dossier_);
    std::filesystem::create_directory(dossier_);
    avant_ = std::filesystem::current_path();
    std::filesystem::current_path(dossier_);
  }
  void TearDown() override {
    LacherTemporaires(DisqueSysteme());  // held in this test's folder
    std::filesystem::current_path(avant_);
    std::filesystem::remove_all(dossier_);
  }
  static string Lire(const string& nom) {
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
  }
  std::filesystem::path dossier_, avant_;
};

TEST_F(DisqueReel, WritesReplacesListsAndRemoves) {
  Disque& d = DisqueSysteme();
  EXPECT_EQ(NatureNom::Absent, d.Nature("f.csv"));
  ASSERT_TRUE(EcrireEntier(d, "f.csv", "un\r\n", SiPresent::Remplacer));
  EXPECT_EQ(NatureNom::Fichier, d.Nature("f.csv"));
  ASSERT_TRUE(EcrireEntier(d, "f.csv", "deux\r\n", SiPresent::Remplacer));
  EXPECT_EQ("deux\r\n", Lire("f.csv"));
  EXPECT_FALSE(EcrireEntier(d, "f.csv", "trois", SiPresent::NePasEcraser));
  EXPECT_EQ("deux\r\n", Lire("f.csv"));
  std::filesystem::create_directory("sous");
  EXPECT_EQ(NatureNom::Dossier, d.Nature("sous"));
  EXPECT_FALSE(EcrireEntier(d, "sous", "x", SiPresent::Remplacer));
  EXPECT_FALSE(EcrireEntier(d, "absent/f.csv", "x", SiPresent::Remplacer));
  ASSERT_TRUE(EcrireEntier(d, "sous/g.csv", "g", SiPresent::NePasEcraser));
  EXPECT_TRUE(d.MemeFichier("sous/g.csv", "sous/../sous/g.csv"));
  EXPECT_FALSE(d.MemeFichier("sous/g.csv", "f.csv"));
  LacherTemporaires(d);
  std::vector<string> noms = d.Lister();
  std::sort(noms.begin(), noms.end());
  noms.erase(std::remove_if(noms.begin(), noms.end(),
                            [](const string& n) { return n[0] == '.'; }),
             noms.end());
  EXPECT_EQ((std::vector<string>{"f.csv", "sous"}), noms);  // no temporary
  EXPECT_TRUE(d.Supprimer("f.csv"));
  EXPECT_EQ(NatureNom::Absent, d.Nature("f.csv"));
}

// A saved counting's lock is the file's, whatever name reaches it: another
// spelling of its path, and on Linux a symbolic link, another hard link, a
// folder reached through a link; under Windows another case.
TEST_F(DisqueReel, ASavedFilesLockFollowsTheFile) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  std::ofstream("lot.csv", std::ios::binary) << "x";
  bool ailleurs = true;
  const Poignee v = d.VerrouillerFichier("lot.csv", ailleurs);
  ASSERT_NE(Disque::kAucune, v);
  EXPECT_FALSE(ailleurs);
  std::vector<string> noms = {"./lot.csv", (dossier_ / "lot.csv").string()};
#ifdef _WIN32
  noms.push_back("LOT.CSV");
#else
  fs::create_symlink("lot.csv", "lien.csv");
  fs::create_hard_link("lot.csv", "dur.csv");
  fs::create_directory_symlink(".", "ici");
  noms.insert(noms.end(), {"lien.csv", "dur.csv", "ici/lot.csv"});
#endif
  for (const string& nom : noms) {
    ailleurs = false;
    EXPECT_EQ(Disque::kAucune, d.VerrouillerFichier(nom, ailleurs)) << nom;
    EXPECT_TRUE(ailleurs) << nom;
  }
  // Absent: no lock, and nobody holds it.
  EXPECT_EQ(Disque::kAucune, d.VerrouillerFichier("absent.csv", ailleurs));
  EXPECT_FALSE(ailleurs);
  d.DeverrouillerFichier(v);
  const Poignee w = d.VerrouillerFichier(noms.back(), ailleurs);
  EXPECT_NE(Disque::kAucune, w);
  EXPECT_FALSE(ailleurs);
  if (w != Disque::kAucune) d.DeverrouillerFichier(w);
  EXPECT_EQ("x", Lire("lot.csv"));
}

// A killed run's private folder goes whole, a file the library made there
// under a name of its own included.
TEST_F(DisqueReel, AKilledRunsFolderGoesWhole) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  const string mort = "comptage-temporaire-999999-d1";
  fs::create_directory(mort);
  std::ofstream(mort + "/tmp.AbC123", std::ios::binary) << "x";
  std::ofstream(mort + "/classeur.tmp", std::ios::binary) << "y";
  RetirerTemporairesLaisses(d, d.Lister(), [](const string&) { return false; });
  EXPECT_FALSE(fs::exists(mort));
  EXPECT_FALSE(fs::exists("comptage-temporaire-999999.verrou"));
}

#ifndef _WIN32
// A link named like a killed run's private folder is never followed: the
// folder it leads to keeps every file.
TEST_F(DisqueReel, ALinkNamedLikeAPrivateFolderIsNeverFollowed) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  fs::create_directory("garde");
  std::ofstream("garde/resultats.csv", std::ios::binary) << "x";
  fs::create_directory_symlink("garde", "comptage-temporaire-999999-d1");
  EXPECT_FALSE(d.ViderDossier("comptage-temporaire-999999-d1"));
  RetirerTemporairesLaisses(d, d.Lister(), [](const string&) { return false; });
  EXPECT_EQ("x", Lire("garde/resultats.csv"));
  EXPECT_FALSE(fs::exists("comptage-temporaire-999999.verrou"));
}

// What a replaced file was stays: its permission bits and group, its link,
// its other names; a file marked read-only is not replaced, even by root.
TEST_F(DisqueReel, AReplacedFileStaysWhatItWas) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  const auto ecrire = [](const string& nom, const string& octets) {
    std::ofstream(nom, std::ios::binary) << octets;
  };
  fs::create_directory("partage");

  ecrire("protege.csv", "hier");
  fs::permissions("protege.csv", fs::perms(0444));
  EXPECT_EQ(NatureNom::Protege, d.Nature("protege.csv"));
  EXPECT_FALSE(EcrireEntier(d, "protege.csv", "x", SiPresent::Remplacer));
  EXPECT_EQ("hier", Lire("protege.csv"));

  ecrire("partage.csv", "hier");
  fs::permissions("partage.csv", fs::perms(0664));
  struct stat avant;
  ASSERT_EQ(0, stat("partage.csv", &avant));
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown("partage.csv", 0, 65534));  // nogroup
    avant.st_gid = 65534;
  }
  ASSERT_TRUE(EcrireEntier(d, "partage.csv", "abc", SiPresent::Remplacer));
  struct stat apres;
  ASSERT_EQ(0, stat("partage.csv", &apres));
  EXPECT_EQ(0664u, apres.st_mode & 07777);
  EXPECT_EQ(avant.st_gid, apres.st_gid);
  EXPECT_NE(avant.st_ino, apres.st_ino);  // whole, through a rename

  ecrire("partage/resultats.csv", "hier");
  fs::create_symlink("partage/resultats.csv", "lien.csv");
  fs::create_symlink("../partage/nouveau.csv", "partage/vers-rien.csv");
  fs::create_symlink("partage/vers-rien.csv", "lien2.csv");
  ASSERT_TRUE(EcrireEntier(d, "lien.csv", "abc", SiPresent::Remplacer));
  ASSERT_TRUE(EcrireEntier(d, "lien2.csv", "def", SiPresent::Remplacer));
  EXPECT_TRUE(fs::is_symlink("lien.csv"));
  EXPECT_EQ("abc", Lire("partage/resultats.csv"));
  EXPECT_TRUE(fs::is_symlink("lien2.csv"));
  EXPECT_EQ("def", Lire("partage/nouveau.csv"));
  // A link to nothing is a name taken: never written through by a write
  // that must not replace.
  fs::create_symlink("nulle-part.csv", "pendant.csv");
  EXPECT_TRUE(d.Existe("pendant.csv"));
  EXPECT_FALSE(EcrireEntier(d, "pendant.csv", "x", SiPresent::NePasEcraser));
  EXPECT_FALSE(fs::exists("nulle-part.csv"));

  ecrire("un.csv", "hier");
  fs::create_hard_link("un.csv", "autre-nom.csv");
  EXPECT_EQ(2, d.NombreDeNoms("un.csv"));
  ASSERT_TRUE(EcrireEntier(d, "un.csv", "abc", SiPresent::Remplacer));
  EXPECT_EQ("abc", Lire("autre-nom.csv"));

  // A link at the temporary file's name is passed over, never written
  // through.
  ecrire("autre.txt", "a moi");
  fs::create_symlink("autre.txt", "comptage-temporaire-" +
                                      std::to_string(d.Processus()) + "-1.tmp");
  ASSERT_TRUE(EcrireEntier(d, "f.csv", "abc", SiPresent::Remplacer));
  EXPECT_EQ("a moi", Lire("autre.txt"));
  EXPECT_EQ("abc", Lire("f.csv"));

  // The library's folder: private, removed after.
  ASSERT_TRUE(d.CreerDossierPrive("partage/prive"));
  EXPECT_FALSE(d.CreerDossierPrive("partage/prive"));
  EXPECT_EQ(fs::perms(0700),
            fs::status("partage/prive").permissions() & fs::perms::all);
  EXPECT_TRUE(d.SupprimerDossier("partage/prive"));
  EXPECT_TRUE(d.SynchroniserDossier("partage/f.csv"));
}

// The name itself replaced on this disk: a link to a file elsewhere or to
// /dev/null becomes a file of its own, the link's target untouched, and a
// file written whole is another file; a pipe is refused at once.
TEST_F(DisqueReel, TheNameItselfIsReplaced) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  fs::create_directory("partage");
  std::ofstream("partage/resultats.csv", std::ios::binary) << "a garder";
  IdentiteFichier avant, apres;
  EXPECT_EQ(Porteur::Rien, d.PorteurDuNom("f.csv", &avant));
  ASSERT_TRUE(EcrireEntier(d, "f.csv", "un", SiPresent::RemplacerLeNom));
  ASSERT_EQ(Porteur::Fichier, d.PorteurDuNom("f.csv", &avant));
  ASSERT_TRUE(EcrireEntier(d, "f.csv", "deux", SiPresent::RemplacerLeNom));
  ASSERT_EQ(Porteur::Fichier, d.PorteurDuNom("f.csv", &apres));
  EXPECT_FALSE(avant == apres);
  EXPECT_EQ("deux", Lire("f.csv"));
  for (const char* cible : {"partage/resultats.csv", "/dev/null"}) {
    fs::remove("f.csv");
    fs::create_symlink(cible, "f.csv");
    EXPECT_EQ(Porteur::Lien, d.PorteurDuNom("f.csv", nullptr)) << cible;
    ASSERT_TRUE(EcrireEntier(d, "f.csv", cible, SiPresent::RemplacerLeNom))
        << cible;
    EXPECT_FALSE(fs::is_symlink("f.csv")) << cible;
    EXPECT_EQ(cible, Lire("f.csv"));
  }
  EXPECT_EQ("a garder", Lire("partage/resultats.csv"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_EQ(0, mkfifo("tube", 0600));
  EXPECT_EQ(Porteur::Autre, d.PorteurDuNom("tube", nullptr));
  Echec echec = Echec::Aucun;
  EXPECT_FALSE(EcrireEntier(d, "tube", "x", SiPresent::RemplacerLeNom, &echec));
  EXPECT_EQ(Echec::PasUnFichier, echec);
  EXPECT_TRUE(fs::is_fifo("tube"));
}

// A temporary name is covered by its run's lock in its folder, taken before
// the first one is made there and let go, its companion removed, at the end.
TEST_F(DisqueReel, TemporaryNamesAreCoveredByTheRunsLock) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  fs::create_directory("partage");
  ASSERT_TRUE(EcrireEntier(d, "partage/f.csv", "abc", SiPresent::Remplacer));
  const string verrou = NomTemporaires(d, "partage/f.csv");
  EXPECT_EQ("partage/comptage-temporaire-" + std::to_string(d.Processus()),
            verrou);
  EXPECT_TRUE(fs::is_regular_file(verrou + ".verrou"));
  EXPECT_TRUE(d.Verrouille(verrou));
  LacherTemporaires(d);
  EXPECT_FALSE(fs::exists(verrou + ".verrou"));
  EXPECT_EQ((std::vector<string>{"f.csv"}), [] {
    std::vector<string> v;
    for (const auto& e : fs::directory_iterator("partage"))
      v.push_back(e.path().filename().string());
    return v;
  }());
}

// A companion that is a symbolic link is never followed, nor one that is a
// pipe opened in a way that waits: the lock is refused at once, and the
// link's target never made.
TEST_F(DisqueReel, ACompanionThatIsNoFileIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  fs::create_symlink("ailleurs", "a.csv.verrou");
  EXPECT_EQ(Disque::kAucune, d.Verrouiller("a.csv"));
  EXPECT_FALSE(d.Verrouille("a.csv"));
  EXPECT_FALSE(fs::exists("ailleurs"));
  ASSERT_EQ(0, mkfifo("b.csv.verrou", 0600));
  ASSERT_EQ(0, mkfifo("b.csv", 0600));
  EXPECT_EQ(Disque::kAucune, d.Verrouiller("b.csv"));
  EXPECT_FALSE(d.Verrouille("b.csv"));
  string octets;
  EXPECT_FALSE(d.Lire("b.csv", octets, 100));  // a pipe is read by nobody
  fs::create_directory("c.csv.verrou");
  EXPECT_EQ(Disque::kAucune, d.Verrouiller("c.csv"));
  fs::create_directory("d.csv");
  EXPECT_FALSE(d.Lire("d.csv", octets, 100));
  // A lock let go removes its companion, then another run takes a new one.
  const Poignee v = d.Verrouiller("e.csv");
  ASSERT_NE(Disque::kAucune, v);
  EXPECT_TRUE(d.Verrouille("e.csv"));
  d.Deverrouiller(v, "e.csv");
  EXPECT_FALSE(fs::exists("e.csv.verrou"));
  const Poignee w = d.Verrouiller("e.csv");
  EXPECT_NE(Disque::kAucune, w);
  d.Deverrouiller(w, "e.csv");
}

// The race of two runs and a lock let go: this run opens the companion,
// its holder then removes it and lets go, and only then does this run lock
// what it opened, a file no longer named. It must not count as held: a
// third run would make a new companion and hold that too.
TEST_F(DisqueReel, ALockOnACompanionRemovedMeanwhileIsNeverHeld) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  const Poignee autre = d.Verrouiller("a.csv");
  ASSERT_NE(Disque::kAucune, autre);
  bool fait = false;
  avant_flock = [&] {
    d.Deverrouiller(autre, "a.csv");
    fait = true;
  };
  const Poignee v = d.Verrouiller("a.csv");
  ASSERT_TRUE(fait);
  ASSERT_NE(Disque::kAucune, v);
  // What it holds is the companion at the name: nobody else gets it.
  ASSERT_TRUE(fs::exists("a.csv.verrou"));
  struct stat tenu, nomme;
  ASSERT_EQ(0, fstat(static_cast<int>(v), &tenu));
  ASSERT_EQ(0, stat("a.csv.verrou", &nomme));
  EXPECT_EQ(tenu.st_ino, nomme.st_ino);
  EXPECT_TRUE(d.Verrouille("a.csv"));
  EXPECT_EQ(Disque::kAucune, d.Verrouiller("a.csv"));
  d.Deverrouiller(v, "a.csv");
}

// A lock let go loses its name first, and only then the lock itself: a
// run that opened the companion before finds, once it gets the lock, a
// file no longer named (see the race above). The other order would let it
// hold a companion still named, while a third run makes a new one.
TEST_F(DisqueReel, ALockLetGoLosesItsNameWhileStillHeld) {
  Disque& d = DisqueSysteme();
  const Poignee v = d.Verrouiller("u.csv");
  ASSERT_NE(Disque::kAucune, v);
  string nom;
  bool tenu = false;
  avant_unlink = [&](const char* n) {
    nom = n;
    tenu = d.Verrouille("u.csv");
  };
  d.Deverrouiller(v, "u.csv");
  EXPECT_EQ("u.csv.verrou", nom);
  EXPECT_TRUE(tenu);
  EXPECT_FALSE(std::filesystem::exists("u.csv.verrou"));
}

// A pipe with no reader is refused at once, never waited on.
TEST_F(DisqueReel, APipeWithNoReaderIsRefusedAtOnce) {
  ASSERT_EQ(0, mkfifo("tube", 0600));
  Disque& d = DisqueSysteme();
  EXPECT_EQ(NatureNom::Autre, d.Nature("tube"));
  Echec echec = Echec::Aucun;
  EXPECT_FALSE(EcrireEntier(d, "tube", "x", SiPresent::Remplacer, &echec));
  EXPECT_EQ(Echec::PasUnFichier, echec);
}
#endif

#ifdef _WIN32
// An environment variable of this process set for a test, and put back.
class Variable {
 public:
  Variable(const wchar_t* nom, const std::wstring& valeur) : nom_(nom) {
    wchar_t avant[32768];
    const DWORD n = GetEnvironmentVariableW(nom, avant, 32768);
    avait_ = n > 0 && n < 32768;
    if (avait_) avant_.assign(avant, n);
    SetEnvironmentVariableW(nom, valeur.c_str());
  }
  ~Variable() {
    SetEnvironmentVariableW(nom_, avait_ ? avant_.c_str() : nullptr);
  }

 private:
  const wchar_t* nom_;
  bool avait_;
  std::wstring avant_;
};

// A saved file's lock is a companion in the file's own folder named by the
// file's identity: a run whose temporary folder is another (another user,
// another machine on a shared folder) meets it all the same; one a power
// cut left, which nobody holds open, is taken, and goes when let go.
TEST_F(DisqueReel, ASavedFilesLockLiesInTheFilesOwnFolder) {
  namespace fs = std::filesystem;
  Disque& d = DisqueSysteme();
  fs::create_directory("sous");
  std::ofstream("sous/lot.csv", std::ios::binary) << "x";
  HANDLE h = CreateFileW(L"sous\\lot.csv", 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  BY_HANDLE_FILE_INFORMATION i;
  ASSERT_TRUE(GetFileInformationByHandle(h, &i));
  CloseHandle(h);
  const string compagnon =
      "sous/" +
      NomVerrouFichier(i.dwVolumeSerialNumber,
                       uint64_t{i.nFileIndexHigh} << 32 | i.nFileIndexLow);
  bool ailleurs = true;
  const Poignee v = d.VerrouillerFichier("sous/lot.csv", ailleurs);
  ASSERT_NE(Disque::kAucune, v);
  EXPECT_FALSE(ailleurs);
  EXPECT_TRUE(fs::exists(compagnon));
  fs::create_directory("autre-temp");
  {
    // GetTempPathW reads them at every call.
    const std::wstring autre = (dossier_ / "autre-temp").wstring() + L"\\";
    Variable tmp(L"TMP", autre), temp(L"TEMP", autre);
    ailleurs = false;
    EXPECT_EQ(Disque::kAucune, d.VerrouillerFichier("sous/lot.csv", ailleurs));
    EXPECT_TRUE(ailleurs);
  }
  EXPECT_TRUE(fs::is_empty("autre-temp"));
  d.DeverrouillerFichier(v);
  EXPECT_FALSE(fs::exists(compagnon));
  std::ofstream(compagnon, std::ios::binary) << "";
  const Poignee w = d.VerrouillerFichier("sous/lot.csv", ailleurs);
  EXPECT_NE(Disque::kAucune, w);
  EXPECT_FALSE(ailleurs);
  if (w != Disque::kAucune) d.DeverrouillerFichier(w);
  EXPECT_FALSE(fs::exists(compagnon));
  EXPECT_EQ("x", Lire("sous/lot.csv"));
}

// A spreadsheet holding the recovery file open, without letting it be
// deleted: the next rank takes every egg, nothing is said; once it is let
// go, the export removes every file of the run.
TEST_F(DisqueReel, ARecoveryFileHeldOpenGivesWayToTheNextRank) {
  Disque& d = DisqueSysteme();
  Secours s{DateHeure{2026, 12, 15, 14, 30, 12}, 7};
  std::ostringstream out;
  TablesComptage t{};
  StockerOeuf(t, 1, 3, 2, 6);
  EcrireSecours(d, s, t, out);
  const string premier = "comptage-secours-20261215-143012-p7.csv";
  ASSERT_EQ(premier, s.nom);
  HANDLE tenu = CreateFileW(L"comptage-secours-20261215-143012-p7.csv",
                            GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, tenu);
  StockerOeuf(t, 2, 4, 5, 6);
  EcrireSecours(d, s, t, out);
  StockerOeuf(t, 3, 1, 0, 0);
  EcrireSecours(d, s, t, out);
  const string second = "comptage-secours-20261215-143012-p7-2.csv";
  EXPECT_EQ(second, s.nom);
  EXPECT_EQ(TexteExport(t), Lire(second));
  EXPECT_EQ("", out.str());
  EXPECT_TRUE(std::filesystem::exists(premier));
  CloseHandle(tenu);
  RetirerSecours(d, s, "f.csv");
  EXPECT_FALSE(std::filesystem::exists(premier));
  EXPECT_FALSE(std::filesystem::exists(second));
}

// A library is handed names in UTF-8, whatever code page they were typed
// in: WideCharToMultiByte may not be asked for the ANSI page, which may
// itself be UTF-8 (an option of Windows 10 and 11).
TEST(NomUtf8, FromTheCodePageNamesAreTypedIn) {
  const wchar_t* large = L"dossier \u00e9t\u00e9\\\u0153ufs.csv";
  char etroit[64];
  BOOL perdu = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, large, -1, etroit, sizeof etroit,
                                    nullptr, &perdu);
  ASSERT_GT(n, 0);
  if (perdu) GTEST_SKIP() << "this code page has no oe";
  EXPECT_EQ("dossier \xc3\xa9t\xc3\xa9\\\xc5\x93ufs.csv",
            DisqueSysteme().NomUtf8(etroit));
  // Kept in a file as UTF-8 (a saved file's path in ".origine"), and back.
  const string texte = DisqueSysteme().NomEnTexte(etroit);
  EXPECT_EQ("dossier \xc3\xa9t\xc3\xa9\\\xc5\x93ufs.csv", texte);
  EXPECT_EQ(string(etroit), DisqueSysteme().TexteEnNom(texte));
}
#endif

}  // namespace
