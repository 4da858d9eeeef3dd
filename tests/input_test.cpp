#include "entry/input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// What the reads left: the reader's buffer, then the rest of the stream.
std::string Reste(Lecteur& l) {
  std::string reste(l.tampon + l.debut, l.fin - l.debut);
  l.debut = l.fin;
  if (!l.termine) {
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

TEST(LireReponse, TakesTheFirstAnswerLetterAndLeavesTheRest) {
  static const struct {
    std::string entree;
    int reponse;
    std::string reste;
  } cas[] = {
      {"o\n", 'o', "\n"},
      {"O", 'O', ""},
      {"non\n", 'n', "on\n"},
      {"oui\n", 'o', "ui\n"},
      {"yes\r\nN\r\n", 'N', "\r\n"},
      {"\n\n\t 12 -?!abcdefghijklmpqrstuvwxyz Ok", 'O', "k"},
      {std::string("\0\xEE\xCF\xCE\x6E", 5), 'n', ""},  // only 0x6E is n
      {"", -1, ""},
      {"yes\n", -1, ""},
      {std::string(100000, 'x') + "N" + std::string(9, 'y'), 'N',
       std::string(9, 'y')},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    EXPECT_EQ(c.reponse, LireReponse(l)) << c.entree.substr(0, 40);
    EXPECT_EQ(c.reste, Reste(l)) << c.entree.substr(0, 40);
  }
}

// Every one of the 256 byte values at every place of an 8-byte word: only
// the four letters are answers.
TEST(LireReponse, EveryByteValueAtEveryPlace) {
  for (int octet = 0; octet < 256; ++octet) {
    bool reponse = octet == 'o' || octet == 'O' || octet == 'n' || octet == 'N';
    for (int place = 0; place < 17; ++place) {
      std::string entree(17, 'z');
      entree[place] = static_cast<char>(octet);
      std::istringstream in(entree + "o");
      Lecteur l{&in};
      EXPECT_EQ(reponse ? octet : 'o', LireReponse(l)) << octet << ' ' << place;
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
  std::string mot = "data";
  EXPECT_EQ(ResultatMot::Fin, LireMot(l, mot, 255));
  EXPECT_EQ("data", mot);
}

// Reads that cross the reader's buffer see one continuous input.
TEST(Lecteur, ReadsAcrossBufferRefills) {
  const size_t taille = sizeof(Lecteur::tampon);
  std::string entree = std::string(taille - 2, ' ') + "-12345 " +
                       std::string(taille, 'x') + "o" +
                       std::string(taille - 3, '\n') + "mot";
  std::istringstream in(entree);
  Lecteur l{&in};
  int32_t cible = 0;
  EXPECT_TRUE(LireEntier(l, cible));
  EXPECT_EQ(-12345, cible);
  EXPECT_EQ('o', LireReponse(l));
  std::string mot;
  EXPECT_EQ(ResultatMot::Lu, LireMot(l, mot, 255));
  EXPECT_EQ("mot", mot);
}

TEST(LireMot, ReadsOneWordUpToWhiteSpace) {
  static const struct {
    const char* entree;
    ResultatMot resultat;
    const char* mot;  // starts as "data"
    const char* reste;
  } cas[] = {
      {"f.csv\n", ResultatMot::Lu, "f.csv", "\n"},
      {"\n\r\n  a/b.c x", ResultatMot::Lu, "a/b.c", " x"},
      {"nom\r\n", ResultatMot::Lu, "nom", "\r\n"},
      {"", ResultatMot::Fin, "data", ""},
      {" \n\t", ResultatMot::Fin, "data", ""},
      {"abcde", ResultatMot::Lu, "abcde", ""},
      {"abcdef\n", ResultatMot::TropLong, "data", "\n"},
  };
  for (const auto& c : cas) {
    std::istringstream in(c.entree);
    Lecteur l{&in};
    std::string mot = "data";
    EXPECT_EQ(c.resultat, LireMot(l, mot, 5)) << '"' << c.entree << '"';
    EXPECT_EQ(c.mot, mot) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(l)) << '"' << c.entree << '"';
  }
}

}  // namespace
