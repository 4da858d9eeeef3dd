#include "entry/input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// What the reads left: the reader's buffer, then the rest of the stream.
std::string Reste(Lecteur& l) {
  std::string reste(l.tampon + l.debut, l.fin - l.debut);
  l.debut = l.fin;
  if (!EntreeTerminee(l)) {
    std::ostringstream suite;
    suite << l.in->rdbuf();
    reste += suite.str();
  }
  return reste;
}

TEST(LireEntier, ReadsOrKeepsTargetAndLeavesTheRest) {
  static const struct {
    const char* entree;
    bool lu;
    int32_t valeur;  // the target afterwards; it starts at 77
    const char* reste;
  } cas[] = {
      {"12", true, 12, ""},
      {"  \n\t 12\n", true, 12, "\n"},
      {"\r\n3\r\n", true, 3, "\r\n"},  // CR is white space
      {"-1 o", true, -1, " o"},
      {"+5x", true, 5, "x"},
      {"007", true, 7, ""},
      {"0", true, 0, ""},
      {"2147483647", true, 2147483647, ""},
      {"-2147483648", true, INT32_MIN, ""},
      {"12abc", true, 12, "abc"},
      {"3-4", true, 3, "-4"},
      // Failed reads: the target keeps 77.
      {"", false, 77, ""},
      {"   \n", false, 77, ""},
      {"non\n", false, 77, "non\n"},
      {"oui", false, 77, "oui"},
      {"\n\no", false, 77, "o"},
      {"-x", false, 77, "x"},
      {"--5", false, 77, "-5"},
      {"+", false, 77, ""},
      {".5", false, 77, ".5"},
      // Out of the int32_t range: the whole run of digits goes.
      {"2147483648 o", false, 77, " o"},
      {"-2147483649\n", false, 77, "\n"},
      {"18446744073709551616x", false, 77, "x"},
      {"99999999999999999999999999999999999999", false, 77, ""},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    int32_t cible = 77;
    EXPECT_EQ(c.lu, LireEntier(l, cible)) << '"' << c.entree << '"';
    EXPECT_EQ(c.valeur, cible) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(l)) << '"' << c.entree << '"';
  }
}

TEST(LireEntier, FailedReadDoesNotBlockTheNextOnes) {
  std::istringstream in("x 5");
  Lecteur l{&in};
  int32_t cible = 1;
  EXPECT_FALSE(LireEntier(l, cible));
  EXPECT_EQ('x', l.tampon[l.debut]);
  ++l.debut;
  EXPECT_TRUE(LireEntier(l, cible));
  EXPECT_EQ(5, cible);
}

TEST(LireReponse, TakesTheFirstAnswerLetterWithItsWord) {
  static const struct {
    std::string entree;
    int reponse;
    std::string reste;
  } cas[] = {
      {"o\n", 'o', "\n"},
      {"O", 'O', ""},
      {"non\n", 'n', "\n"},
      {"oui\n", 'o', "\n"},
      {"ok", 'o', ""},
      {"nOn\r\n", 'n', "\r\n"},
      {"o 4\n", 'o', " 4\n"},
      {"o\n4 1 1\n", 'o', "\n4 1 1\n"},
      {"\n\n \t\r\n\v\fo7x 1", 'o', " 1"},  // the word runs on
      // Any other first character: its line is dropped, nothing answered.
      {"yes\r\nN\r\n", ReponseRefusee, "N\r\n"},
      {"5\no", ReponseRefusee, "o"},
      {"si\n", ReponseRefusee, ""},
      {"x o\nn", ReponseRefusee, "n"},
      {"\n\n\t 12 -?! Ok\tx", ReponseRefusee, ""},
      {std::string("\0n\nn", 4), ReponseRefusee, "n"},
      {std::string(100000, 'x') + "N\nO", ReponseRefusee, "O"},
      {"", -1, ""},
      {" \r\n\t", -1, ""},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    EXPECT_EQ(c.reponse, LireReponse(l)) << c.entree.substr(0, 40);
    EXPECT_EQ(c.reste, Reste(l)) << c.entree.substr(0, 40);
  }
}

// Every one of the 256 byte values as the first character: only the four
// letters answer, white space is skipped, anything else takes its line.
TEST(LireReponse, EveryByteValueFirst) {
  for (int octet = 0; octet < 256; ++octet) {
    const bool reponse =
        octet == 'o' || octet == 'O' || octet == 'n' || octet == 'N';
    std::istringstream in(std::string(1, static_cast<char>(octet)) + "z\nO");
    Lecteur l{&in};
    const int lu = LireReponse(l);
    if (reponse) {
      EXPECT_EQ(octet, lu) << octet;
      EXPECT_EQ("\nO", Reste(l)) << octet;
    } else {
      // A blank is skipped, then "z" takes the line.
      EXPECT_EQ(ReponseRefusee, lu) << octet;
      EXPECT_EQ("O", Reste(l)) << octet;
    }
  }
}

// A console can deliver more after its end was typed; once the end has been
// seen, no read goes back to the stream.
TEST(Lecteur, EndOfInputIsFinal) {
  std::stringstream in;
  Lecteur l{&in};
  int32_t cible = 4;
  EXPECT_FALSE(LireEntier(l, cible));
  in.rdbuf()->sputn("9 o word", 8);  // more arrives after the end
  EXPECT_FALSE(LireEntier(l, cible));
  EXPECT_EQ(4, cible);
  EXPECT_EQ(-1, LireReponse(l));
  EXPECT_FALSE(SauterLigne(l));
  std::string mot = "data";
  EXPECT_EQ(ResultatMot::Fin, LireLigne(l, mot, 255));
  EXPECT_EQ("data", mot);
}

// Reads that cross the reader's buffer see one continuous input.
TEST(Lecteur, ReadsAcrossBufferRefills) {
  const size_t taille = sizeof(Lecteur::tampon);
  std::string entree = std::string(taille - 2, ' ') + "-12345 " +
                       std::string(taille, 'x') + "o\n" +
                       std::string(taille - 3, '\n') + "oui" +
                       std::string(taille, '\n') + "mot";
  std::istringstream in(entree);
  Lecteur l{&in};
  int32_t cible = 0;
  EXPECT_TRUE(LireEntier(l, cible));
  EXPECT_EQ(-12345, cible);
  EXPECT_EQ(ReponseRefusee, LireReponse(l));  // the line of x's, o included
  EXPECT_EQ('o', LireReponse(l));
  std::string mot;
  EXPECT_EQ(ResultatMot::Lu, LireLigne(l, mot, 255));
  EXPECT_EQ("mot", mot);
}

// The file name is the line typed: blanks and empty lines before it are
// skipped, blanks at its end cut, spaces inside kept, the line consumed.
TEST(LireLigne, ReadsTheRestOfTheLine) {
  using std::string;  // names of at most 16 characters below
  static const struct {
    std::string entree;
    ResultatMot resultat;
    std::string mot;  // starts as "data"; too long: its beginning
    std::string reste;
  } cas[] = {
      {"f.csv\nx", ResultatMot::Lu, "f.csv", "x"},
      {"\n\r\n  a/b.c x\ny", ResultatMot::Lu, "a/b.c x", "y"},
      {"nom\r\n", ResultatMot::Lu, "nom", ""},
      {"mon comptage.csv \t\r\nsuite", ResultatMot::Lu, "mon comptage.csv",
       "suite"},
      {"", ResultatMot::Fin, "data", ""},
      {" \n\t\r\n", ResultatMot::Fin, "data", ""},
      {"abcde", ResultatMot::Lu, "abcde", ""},
      {"a\\b\tc", ResultatMot::Lu, "a\\b\tc", ""},
      {"a b c" + std::string(1000, ' ') + "\n", ResultatMot::Lu, "a b c", ""},
      {string(17, 'a') + "\nok", ResultatMot::TropLong, string(16, 'a'), "ok"},
      {"abcdefghijklm   d\nok", ResultatMot::TropLong, "abcdefghijklm", "ok"},
      {"abcd" + std::string(100000, 'x') + "\nok", ResultatMot::TropLong,
       "abcd" + string(12, 'x'), "ok"},
      {string("a\0b\n", 4), ResultatMot::Lu, string("a\0b", 3), ""},
      {string(20, 'a') + string("\0\n", 2), ResultatMot::TropLong,
       string(16, 'a'), ""},  // a NUL past the kept part is seen
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    std::string mot = "data";
    const bool attendu = c.entree.find('\0') != string::npos;
    bool nul = !attendu;
    EXPECT_EQ(c.resultat, LireLigne(l, mot, 16, &nul))
        << '"' << c.entree << '"';
    EXPECT_EQ(c.mot, mot) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(l)) << '"' << c.entree << '"';
    EXPECT_EQ(attendu, nul) << '"' << c.entree << '"';
  }
}

// 255 characters are a name, 256 are not, however many blanks follow.
TEST(LireLigne, LongestNameBoundary) {
  for (size_t longueur : {254, 255, 256}) {
    std::istringstream in(std::string(longueur - 1, 'a') + "z   \r\n");
    Lecteur l{&in};
    std::string mot;
    EXPECT_EQ(longueur <= 255 ? ResultatMot::Lu : ResultatMot::TropLong,
              LireLigne(l, mot, 255))
        << longueur;
    EXPECT_EQ(longueur <= 255 ? longueur : 255, mot.size());
  }
}

TEST(SauterLigne, DropsThroughTheLineBreak) {
  static const struct {
    std::string entree;
    bool ligne;
    std::string reste;
  } cas[] = {
      {"o\nn\n", true, "n\n"},
      {"\n", true, ""},
      {"abc\r\n4", true, "4"},
      {"abc", false, ""},
      {"", false, ""},
      {std::string(40000, 'o') + "\nN", true, "N"},  // across refills
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    EXPECT_EQ(c.ligne, SauterLigne(l)) << c.entree.substr(0, 20);
    EXPECT_EQ(c.reste, Reste(l)) << c.entree.substr(0, 20);
  }
}

}  // namespace
