#include "entry/input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// What a read consumed and left: the rest of the stream after it.
std::string Reste(std::istream& in) {
  std::string reste;
  int c;
  while ((c = LireCaractere(in)) != -1) reste.push_back(static_cast<char>(c));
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
    int32_t cible = 77;
    EXPECT_EQ(c.lu, LireEntier(in, cible)) << '"' << c.entree << '"';
    EXPECT_EQ(c.valeur, cible) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(in)) << '"' << c.entree << '"';
  }
}

TEST(LireEntier, FailedReadDoesNotBlockTheNextOnes) {
  std::istringstream in("x 5");
  int32_t cible = 1;
  EXPECT_FALSE(LireEntier(in, cible));
  EXPECT_EQ('x', LireCaractere(in));
  EXPECT_TRUE(LireEntier(in, cible));
  EXPECT_EQ(5, cible);
}

TEST(LireCaractere, ReturnsBytesAsUnsignedThenEnd) {
  std::istringstream in(std::string("a\xE9\0", 3));
  EXPECT_EQ('a', LireCaractere(in));
  EXPECT_EQ(0xE9, LireCaractere(in));
  EXPECT_EQ(0, LireCaractere(in));
  EXPECT_EQ(-1, LireCaractere(in));
  EXPECT_EQ(-1, LireCaractere(in));
}

// A console can deliver more after its end was typed; once the end has been
// seen, no read goes back to the stream.
TEST(Lecture, EndOfInputIsFinal) {
  std::stringstream in;
  int32_t cible = 4;
  EXPECT_FALSE(LireEntier(in, cible));
  in.rdbuf()->sputn("9 word", 6);  // more arrives after the end
  EXPECT_FALSE(LireEntier(in, cible));
  EXPECT_EQ(4, cible);
  EXPECT_EQ(-1, LireCaractere(in));
  std::string mot = "data";
  EXPECT_EQ(ResultatMot::Fin, LireMot(in, mot, 255));
  EXPECT_EQ("data", mot);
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
    std::string mot = "data";
    EXPECT_EQ(c.resultat, LireMot(in, mot, 5)) << '"' << c.entree << '"';
    EXPECT_EQ(c.mot, mot) << '"' << c.entree << '"';
    EXPECT_EQ(c.reste, Reste(in)) << '"' << c.entree << '"';
  }
}

}  // namespace
