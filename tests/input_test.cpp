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

// A whole number, then a blank, a line break or the end; anything else
// drops its line and leaves the target as it was.
TEST(LireEntier, AWholeNumberOrItsLineDropped) {
  constexpr ResultatEntier Lu = ResultatEntier::Lu;
  constexpr ResultatEntier Refuse = ResultatEntier::Refuse;
  constexpr ResultatEntier Fin = ResultatEntier::Fin;
  static const struct {
    std::string entree;
    ResultatEntier resultat;
    int32_t valeur;  // the target afterwards; it starts at 77
    const char* reste;
  } cas[] = {
      {"12", Lu, 12, ""},
      {"  \n\t 12\n", Lu, 12, "\n"},
      {"\r\n3\r\n", Lu, 3, "\r\n"},  // CR is white space
      {"\n\n3\n", Lu, 3, "\n"},      // a blank line, then 3
      {"-1 o", Lu, -1, " o"},
      {"+7\n", Lu, 7, "\n"},
      {"-0\n", Lu, 0, "\n"},
      {"007\n", Lu, 7, "\n"},
      {"2147483647\n", Lu, 2147483647, "\n"},
      {"-2147483648\n", Lu, INT32_MIN, "\n"},
      {"5 d 4\n", Lu, 5, " d 4\n"},
      {"4\t4\n", Lu, 4, "\t4\n"},
      // Refused: the line goes, its line break too.
      {"d\n4\n", Refuse, 77, "4\n"},
      {"\xC3\xA9\n4\n", Refuse, 77, "4\n"},  // "é", UTF-8
      {"\xE9\n4\n", Refuse, 77, "4\n"},      // "é", Latin-1
      {"'\n", Refuse, 77, ""},
      {"2,5\n1\n", Refuse, 77, "1\n"},
      {"12o\n", Refuse, 77, ""},
      {"12abc 4\n5", Refuse, 77, "5"},
      {"3-4\n", Refuse, 77, ""},
      {"2147483648\n1", Refuse, 77, "1"},
      {"-2147483649\n1", Refuse, 77, "1"},
      {"99999999999\n", Refuse, 77, ""},
      {"18446744073709551616x\n", Refuse, 77, ""},
      {"-\n", Refuse, 77, ""},
      {"- 5\n", Refuse, 77, ""},
      {"--5\n", Refuse, 77, ""},
      {"+", Refuse, 77, ""},
      {".5\n", Refuse, 77, ""},
      {"d", Refuse, 77, ""},  // the input ends inside the refused line
      {std::string("\0"
                   "5\n6",
                   4),
       Refuse, 77, "6"},
      {"", Fin, 77, ""},
      {"   \n\r\n", Fin, 77, ""},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    int32_t cible = 77;
    EXPECT_EQ(c.resultat, LireEntier(l, cible)) << '"' << c.entree << '"';
    EXPECT_EQ(c.valeur, cible) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(l)) << '"' << c.entree << '"';
  }
}

// The letter or its capital alone on its line, blanks around it, is the
// word, taken with its line break; any other line that begins with it is
// refused with its line; anything else is read as LireEntier reads it.
TEST(LireEntierOuMot, TheLetterAloneOnItsLine) {
  constexpr ResultatEntier Mot = ResultatEntier::Mot;
  constexpr ResultatEntier Lu = ResultatEntier::Lu;
  constexpr ResultatEntier Refuse = ResultatEntier::Refuse;
  constexpr ResultatEntier Fin = ResultatEntier::Fin;
  static const struct {
    char lettre;
    std::string entree;
    ResultatEntier resultat;
    int32_t valeur;  // the target afterwards; it starts at 77
    const char* reste;
  } cas[] = {
      {'a', "a\n5\n", Mot, 77, "5\n"},
      {'a', "A\no\n", Mot, 77, "o\n"},
      {'a', "  a \t\r\n1 2 3\n", Mot, 77, "1 2 3\n"},
      {'a', "\n\r\n a\n\n", Mot, 77, "\n"},  // blank lines before it
      {'a', "a\v\f\n4", Mot, 77, "4"},
      {'a', "a", Mot, 77, ""},  // the input ends on the word
      {'a', "a  ", Mot, 77, ""},
      {'x', "X\n2\n", Mot, 77, "2\n"},
      // Not the word alone: its line goes.
      {'a', "ab\n4\n", Refuse, 77, "4\n"},
      {'a', "a 5\n6\n", Refuse, 77, "6\n"},
      {'a', "annuler\n", Refuse, 77, ""},
      {'a', "Aa\r\n7", Refuse, 77, "7"},
      {'a', "a\t-1\n", Refuse, 77, ""},
      {'a', std::string("a\0\n8", 4), Refuse, 77, "8"},
      {'a', "a b", Refuse, 77, ""},
      {'x', "a\n3\n", Refuse, 77, "3\n"},
      {'a', "b\n3\n", Refuse, 77, "3\n"},
      // A number, as LireEntier reads it.
      {'a', "12\n", Lu, 12, "\n"},
      {'a', " -3 a\n", Lu, -3, " a\n"},
      {'a', "5a\n9", Refuse, 77, "9"},
      {'a', "", Fin, 77, ""},
      {'a', " \r\n\t", Fin, 77, ""},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    int32_t cible = 77;
    EXPECT_EQ(c.resultat, LireEntierOuMot(l, cible, c.lettre))
        << '"' << c.entree << '"';
    EXPECT_EQ(c.valeur, cible) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(l)) << '"' << c.entree << '"';
  }
}

TEST(LireReponse, TakesTheFirstAnswerLetterWithItsLine) {
  static const struct {
    std::string entree;
    int reponse;
    std::string reste;
  } cas[] = {
      {"o\n", 'o', ""},
      {"O", 'O', ""},
      {"non\n", 'n', ""},
      {"oui\n", 'o', ""},
      {"ok", 'o', ""},
      {"nOn\r\n", 'n', ""},
      {"non merci\n5\n", 'n', "5\n"},
      {"o 4\n", 'o', ""},  // an answer is its line: the 4 is never read
      {"o 4 1 1 o\n7\n", 'o', "7\n"},
      {"o\n4 1 1\n", 'o', "4 1 1\n"},
      {"\n\n \t\r\n\v\fo7x 1\nn", 'o', "n"},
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
      EXPECT_EQ("O", Reste(l)) << octet;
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
  EXPECT_EQ(ResultatEntier::Fin, LireEntier(l, cible));
  in.rdbuf()->sputn("9 o word", 8);  // more arrives after the end
  EXPECT_EQ(ResultatEntier::Fin, LireEntier(l, cible));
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
  EXPECT_EQ(ResultatEntier::Lu, LireEntier(l, cible));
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
