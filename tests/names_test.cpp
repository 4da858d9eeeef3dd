// The names' text and every name the program makes and reads back.

#include "system/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string;

// Checks the names the program builds and the functions that recognise or take them apart, mostly
// through tables that pair a name with the verdict and fields expected of it. Where a form has
// both a maker and a reader, the two are held to each other: what one writes, the other must
// accept and give back. The start below and number 42 run through several tests, so the literal
// names in the tables have to change with them. Refused rows mostly differ from an accepted one by
// one detail, and so mark where each form ends.
const DateHeure kDebut = {2026, 12, 15, 14, 30, 12};
// kDebut spelled out with process 42 and rank 1: 2026, 12, 15 gives 20261215 and 14, 30, 12 gives
// 143012. The two constants must be changed together.
const string kNom = "comptage-secours-20261215-143012-p42.csv";

TEST(NomSecours, IdentityThenTheRank) {
  // Rank 1 adds nothing to the name; from rank 2 on, the rank follows the process after a hyphen.
  EXPECT_EQ(kNom, NomSecours(kDebut, 42, 1));
  EXPECT_EQ("comptage-secours-20261215-143012-p42-2.csv",
            NomSecours(kDebut, 42, 2));
  // Date and time fields are padded to fixed widths, so 3, 4, 5 becomes 030405, while process and
  // rank are written without padding. 4294967295 is the largest 32-bit value.
  EXPECT_EQ("comptage-secours-20270102-030405-p4294967295-13.csv",
            NomSecours({2027, 1, 2, 3, 4, 5}, 4294967295UL, 13));
}

TEST(EstNomSecours, OnlyTheNamesOfTheForm) {
  static const struct {
    const char* nom;
    bool secours;
    // 0 stands for a name that carries no process. It cannot be confused with a real one, since p0
    // is refused.
    unsigned long processus;
    // A name without a rank suffix reads as rank 1, matching what NomSecours writes.
    int rang;
  } cas[] = {
      {"comptage-secours-20261215-143012-p42.csv", true, 42, 1},
      {"comptage-secours-20261215-143012-p42-2.csv", true, 42, 2},
      {"comptage-secours-20261215-143012-p7-10.csv", true, 7, 10},
      // The older form, without the process: still read.
      {"comptage-secours-20261215-143012.csv", true, 0, 1},
      {"comptage-secours-20261215-143012-2.csv", true, 0, 2},
      {"comptage-secours-20261215-143012-10.csv", true, 0, 10},
      {"comptage-secours-20261215-143012-p.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-p0.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-p042.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-p4294967296.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-p4294967295-1000.csv", true,
       4294967295UL, 1000},
      {"comptage-secours-20261215-143012-p42-.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-p42-02.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-2-p42.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-02.csv", false, 0, 0},
      {"comptage-secours-20261215-143012-x.csv", false, 0, 0},
      {"comptage-secours-2026121-143012.csv", false, 0, 0},
      {"comptage-secours-20261215_143012.csv", false, 0, 0},
      {"comptage-secours-20261215-143012.csv.tmp", false, 0, 0},
      {"comptage-secours-20261215-143012.CSV", false, 0, 0},
      {"comptage-temporaire-42-1.tmp", false, 0, 0},
      {"comptage-15-12.csv", false, 0, 0},
  };
  // Each name goes through both functions, which must agree on every row of this table; the one
  // case where they part is checked after the loop.
  for (const auto& c : cas) {
    EXPECT_EQ(c.secours, EstNomSecours(c.nom)) << c.nom;
    DateHeure d{};
    // 99 is a value no row expects, so the older form passes only if the reader really stores 0
    // for the missing process.
    unsigned long processus = 99;
    int rang = 0;
    EXPECT_EQ(c.secours, LireNomSecours(c.nom, d, processus, rang)) << c.nom;
    // After a refusal nothing is asserted about the three outputs.
    if (!c.secours) continue;
    EXPECT_EQ(c.processus, processus) << c.nom;
    EXPECT_EQ(c.rang, rang) << c.nom;
    // Every accepted row has the same start, so two fixed values are enough here; an accepted row
    // with another day or second would need columns of its own.
    EXPECT_EQ(15, d.jour) << c.nom;
    EXPECT_EQ(12, d.seconde) << c.nom;
  }
  // A rank above 1000 is of the form, and no rank the program takes.
  DateHeure d{};
  unsigned long processus = 0;
  int rang = 0;
  EXPECT_TRUE(EstNomSecours("comptage-secours-20261215-143012-p4-99999.csv"));
  EXPECT_FALSE(LireNomSecours("comptage-secours-20261215-143012-p4-99999.csv",
                              d, processus, rang));
  // The suffix counts only after a full rescue name, in the newer or the older form, which is why
  // lot.csv.origine is refused below.
  EXPECT_TRUE(EstNomOrigine(kNom + ".origine"));
  EXPECT_TRUE(EstNomOrigine("comptage-secours-20261215-143012.csv.origine"));
  EXPECT_FALSE(EstNomOrigine("lot.csv.origine"));
}

TEST(NomInterditSousWindows, DeviceNamesColonsAndPartEndings) {
  static const struct {
    const char* nom;
    bool interdit;
  } cas[] = {
      {"nul", true},
      {"NUL", true},
      {"nul.csv", true},
      {"Nul.tar.gz", true},
      {"aux", true},
      {"con.txt", true},
      {"PRN", true},
      {"com1.csv", true},
      {"COM9", true},
      {"lpt1", true},
      {"LPT9.csv", true},
      {"nul.", true},
      {"nul .csv", true},
      {"nul  ", true},
      {"dossier\\aux.csv", true},
      {"D:\\x\\CON", true},
      {"a/b/com3.csv", true},
      {"D:nul", true},
      // Close to a device name, but a name all the same.
      {"nulle.csv", false},
      {"com10.csv", false},
      {"com0.csv", false},
      {"lpt", false},
      {"xaux.csv", false},
      {"auxiliaire", false},
      {"comptage.csv", false},
      {"nul\\x.csv", false},
      {"conseil-15.csv", false},
      // A dot or a space ending a part: Windows would write another name.
      {"a.csv.", true},
      {"a.csv ", true},
      {"dossier.\\a.csv", true},
      {"dossier /a.csv", true},
      {"D:\\x.\\f.csv", true},
      {"..\\x.csv", false},
      {".\\x.csv", false},
      {"../../x.csv", false},
      {"a.b.csv", false},
      {". a.csv", false},
      // A colon only as the second character, after a letter.
      {"15:30.csv", true},
      {"a:b.csv", false},
      {"D:\\comptages\\15-12.csv", false},
      {"D:15-12.csv", false},
      {"z:x", false},
      {"1:x.csv", true},
      {":x.csv", true},
      {"D:\\a:b.csv", true},
      {"f.csv:cache", true},
      {"D::x", true},
      {"", false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(c.interdit, NomInterditSousWindows(c.nom)) << c.nom;
}

// The temporary names: what each maker writes is read back as what it is,
// and only those forms are.
TEST(LireNomTemporaire, TheFormsAndNothingElse) {
  // The prefix already ends with a hyphen, so the number is appended directly; the makers then add
  // their own hyphen and rank.
  const string p = string(kPrefixeTemporaire) + "42";
  // An empty mark leaves no trailing hyphen, a form the reader refuses.
  EXPECT_EQ("comptage-temporaire-42-3.tmp", NomFichierTemporaire(p, 3, ""));
  EXPECT_EQ("comptage-temporaire-42-1-20261215-143012-p42.tmp",
            NomFichierTemporaire(p, 1, "20261215-143012-p42"));
  // The d before the rank, and the lack of an extension, tell a folder from a file.
  EXPECT_EQ("comptage-temporaire-42-d2", NomDossierTemporaire(p, 2));
  // This path is not itself a temporary name: the table below expects Aucun for it.
  EXPECT_EQ("comptage-temporaire-42-d2/classeur.tmp",
            FichierDuDossierTemporaire(NomDossierTemporaire(p, 2)));
  static const struct {
    const char* nom;
    Temporaire genre;
    // Kept as text and limited in length: the ten digits of 4294967295 are accepted, the eleven of
    // 12345678901 are not.
    const char* numero;
    // Letters of either case, digits and inner hyphens are accepted, as in a-B-9; an underscore is
    // not, nor a hyphen with nothing after it.
    const char* marque;
  } cas[] = {
      {"comptage-temporaire-42-3.tmp", Temporaire::Fichier, "42", ""},
      {"comptage-temporaire-42-1-20261215-143012-p42.tmp", Temporaire::Fichier,
       "42", "20261215-143012-p42"},
      {"comptage-temporaire-42-1-a-B-9.tmp", Temporaire::Fichier, "42",
       "a-B-9"},
      {"comptage-temporaire-4294967295-12.tmp", Temporaire::Fichier,
       "4294967295", ""},
      {"comptage-temporaire-42-d2", Temporaire::Dossier, "42", ""},
      {"comptage-temporaire-42-d17", Temporaire::Dossier, "42", ""},
      {"comptage-temporaire-42.verrou", Temporaire::Verrou, "42", ""},
      // Not of the forms.
      {"comptage-temporaire-42", Temporaire::Aucun, "", ""},
      {"comptage-temporaire--1.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-12345678901-1.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-x.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-1-.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-1-a_b.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-1.TMP", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-1.tmp.csv", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-d", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-d2x", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42-d2/classeur.tmp", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42.verrou.csv", Temporaire::Aucun, "", ""},
      {"comptage-temporaire-42x.verrou", Temporaire::Aucun, "", ""},
      {"Comptage-temporaire-42-1.tmp", Temporaire::Aucun, "", ""},
      {"lot.csv.tmp", Temporaire::Aucun, "", ""},
  };
  for (const auto& c : cas) {
    // The "?" shows that the reader clears the mark for a file without one, rather than leaving
    // the caller's text.
    string numero, marque = "?";
    EXPECT_EQ(c.genre, LireNomTemporaire(c.nom, numero, &marque)) << c.nom;
    if (c.genre == Temporaire::Aucun) {
      // An empty result has two meanings: a name that is not temporary, and a temporary file
      // without a mark. Only LireNomTemporaire tells them apart.
      EXPECT_EQ("", MarqueDuTemporaire(c.nom)) << c.nom;
      continue;
    }
    EXPECT_EQ(c.numero, numero) << c.nom;
    // Folders and locks carry no mark, and nothing is asserted about what the reader leaves in
    // marque for them.
    if (c.genre == Temporaire::Fichier) {
      EXPECT_EQ(c.marque, marque) << c.nom;
      EXPECT_EQ(c.marque, MarqueDuTemporaire(c.nom)) << c.nom;
    }
  }
}

// A counting's identity, as names and a temporary file's mark spell it.
TEST(LireIdentite, TheStartAndTheProcess) {
  EXPECT_EQ("20261215-143012-p42", Identite(kDebut, 42));
  DateHeure d{};
  unsigned long processus = 0;
  // Stops the test on failure, because the next checks read the fields filled here.
  ASSERT_TRUE(LireIdentite(Identite(kDebut, 42), d, processus));
  EXPECT_TRUE(MemeDebut(kDebut, d));
  EXPECT_EQ(42u, processus);
  // The process is required here, unlike in a rescue name, where the older form goes without it.
  // Also refused are process 0, month 13, and text after the number.
  for (const char* texte :
       {"20261215-143012", "20261215-143012-p0", "20261315-143012-p42",
        "20261215-143012-p42x", "", "p42"})
    EXPECT_FALSE(LireIdentite(texte, d, processus)) << texte;
  // Adding the origin suffix and taking it off again must give back the same rescue name.
  EXPECT_EQ(kNom, SecoursDeOrigine(NomOrigine(kNom)));
}

// Which of the program's own forms a name is, in any case of its letters
// and in any folder; everything else is the operator's.
TEST(GenreDeNom, TheProgramsOwnForms) {
  // Looser than the readers tested above, which refuse .CSV, .TMP or a folder in front. Only the
  // last part of the path is judged, so a folder called comptage-secours- does not make x.csv a
  // rescue file. Since Travail files may be removed, near misses such as lot.csv.verrou must come
  // out as Autre.
  static const struct {
    const char* nom;
    GenreNom genre;
  } cas[] = {
      {"lot.xlsx", GenreNom::Classeur},
      {"d/LOT.XLSX", GenreNom::Classeur},
      {"comptage-secours-20261215-143012-p42.csv", GenreNom::Secours},
      {"COMPTAGE-SECOURS-20261215-143012.CSV", GenreNom::Secours},
      {"sous/dossier/comptage-secours-20261215-143012-p42-2.csv",
       GenreNom::Secours},
      {"comptage-secours-20261215-143012-p42.csv.origine", GenreNom::Origine},
      {"d/Comptage-Secours-20261215-143012.csv.ORIGINE", GenreNom::Origine},
      // The program's working files: a start may remove them.
      {"comptage-temporaire-1.verrou", GenreNom::Travail},
      {"comptage-temporaire-2-1.tmp", GenreNom::Travail},
      {"d/comptage-temporaire-2-d1", GenreNom::Travail},
      {"comptage-secours-20250101-101010-p7.csv.verrou", GenreNom::Travail},
      {"COMPTAGE-VERROU-00000001-0000000000000002.VERROU", GenreNom::Travail},
      {"lot.csv.verrou", GenreNom::Autre},
      {"comptage-temporaire-.tmp", GenreNom::Autre},
      {"lot.csv", GenreNom::Autre},
      {"comptage-secours-20261215-143012-p42.csv.tmp", GenreNom::Autre},
      {"lot.csv.origine", GenreNom::Autre},
      {"comptage-secours-/x.csv", GenreNom::Autre},
  };
  for (const auto& c : cas) EXPECT_EQ(c.genre, GenreDeNom(c.nom)) << c.nom;
  // A bare name gains .xlsx, a .csv ending is replaced by it, and an existing .XLSX keeps its
  // capitals.
  EXPECT_EQ("cmp.xlsx", NomClasseurComparaison("cmp"));
  EXPECT_EQ("cmp.xlsx", NomClasseurComparaison("cmp.csv"));
  EXPECT_EQ("cmp.XLSX", NomClasseurComparaison("cmp.XLSX"));
}

// A saved file's lock companion on Windows: its name spells the file's
// identity, and only a name of that form is one.
TEST(NomVerrouFichier, TheFileIdentityAndOnlyThatForm) {
  // Both numbers are lower-case hexadecimal padded to 8 and 16 digits. The index has a bit set
  // above the low 32, so cutting it to 32 bits would show as ...00000002 without the 1.
  EXPECT_EQ("comptage-verrou-0000abcd-0000000100000002.verrou",
            NomVerrouFichier(0xabcd, (uint64_t{1} << 32) | 2));
  // All bits set fills both widths completely.
  EXPECT_EQ("comptage-verrou-ffffffff-ffffffffffffffff.verrou",
            NomVerrouFichier(0xffffffffu, ~uint64_t{0}));
  static const struct {
    const char* nom;
    bool lu;
    uint32_t serie;
    uint64_t index;
  } cas[] = {
      {"comptage-verrou-0000abcd-0000000100000002.verrou", true, 0xabcd,
       (uint64_t{1} << 32) | 2},
      {"comptage-verrou-12345678-9abcdef012345678.verrou", true, 0x12345678,
       0x9abcdef012345678},
      {"comptage-verrou-0000ABCD-0000000100000002.verrou", false, 0, 0},
      {"comptage-verrou-0000abcd-000000010000002.verrou", false, 0, 0},
      {"comptage-verrou-0000abcd-00000001000000020.verrou", false, 0, 0},
      {"comptage-verrou-0000abcd_0000000100000002.verrou", false, 0, 0},
      {"comptage-verrou-0000abcd-0000000100000002.verrou.verrou", false, 0, 0},
      {"comptage-verrou-0000abcd-000000010000000g.verrou", false, 0, 0},
      {"comptage-0000abcd-0000000100000002.verrou", false, 0, 0},
      {"sous/comptage-verrou-0000abcd-0000000100000002.verrou", false, 0, 0},
      {"notes.verrou", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cas) {
    uint32_t serie = 0;
    uint64_t index = 0;
    // Capitals, a digit too few or too many, and a folder in front are all refused, so an identity
    // has just one accepted spelling.
    EXPECT_EQ(c.lu, LireNomVerrouFichier(c.nom, serie, index)) << c.nom;
    if (!c.lu) continue;
    EXPECT_EQ(c.serie, serie) << c.nom;
    EXPECT_EQ(c.index, index) << c.nom;
    // Writing the values read must give the same name again, which proves that reading lost
    // nothing.
    EXPECT_EQ(c.nom, NomVerrouFichier(serie, index));
  }
}

}  // namespace
