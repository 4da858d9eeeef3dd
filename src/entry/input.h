// The input reader: the operator's one input stream, read in three ways
// (integers, answer letters, a line of text) in any interleaving. What one read
// leaves unread is exactly what the next read sees.
//
// Every read of a run goes through one Lecteur, which takes the stream's
// bytes into a buffer of its own: as many as the stream already holds, and
// never waits for more than one read of the console. Before it reads the
// stream, it flushes the output tied to it (std::cout, for std::cin). Once the
// input has ended, every later read finds the end at once, so a console whose
// end was typed is never waited on again.

#ifndef COMPTAGE_ENTRY_INPUT_H_
#define COMPTAGE_ENTRY_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

/// Reader state over one input stream; only the functions below touch it.
/// Start it as `Lecteur lecteur{&in};`.
struct Lecteur {
  std::istream* in;
  std::size_t debut = 0;  ///< unread bytes are tampon[debut, fin)
  std::size_t fin = 0;
  bool termine = false;  ///< the input has ended; `in` is never read again
  char tampon[1 << 14] = {};
};

/// True once the input has ended: every later read finds the end at once.
bool EntreeTerminee(const Lecteur& lecteur);

/// White space for the number and word reads: space, \t, \n, \v, \f, \r.
bool EstBlanc(int c);

/// What LireEntier found.
enum class ResultatEntier {
  Lu,      ///< a whole number, now in the target
  Refuse,  ///< something else; its line was dropped
  Fin,     ///< the input ended first
  Mot,     ///< the word asked for (LireEntierOuMot only)
};

/// Reads a whole number: skips and consumes white space, line breaks
/// included, then takes an optional "+" or "-" and decimal digits, which
/// must be followed by white space or the end of the input and fit int32_t.
/// Lu: `cible` holds the value, and the white space after the digits stays
/// unread. Refuse: anything else came ("d", "2,5", "12o", "-", a value out
/// of range); the rest of its line, through its line break, is dropped and
/// `cible` is unchanged. Fin: the input ended before anything but white
/// space; `cible` is unchanged.
ResultatEntier LireEntier(Lecteur& lecteur, int32_t& cible);

/// LireEntier, where a line that holds `lettre` (a small letter) or its
/// capital as its only word, white space around it, is a word of its own:
/// that line is consumed through its line break (or the end of the input)
/// and Mot is returned, `cible` unchanged. Any other line that begins with
/// the letter ("ab", "a 5", "annuler") is refused as LireEntier refuses it.
ResultatEntier LireEntierOuMot(Lecteur& lecteur, int32_t& cible, char lettre);

/// LireReponse's result for a line that does not answer.
constexpr int ReponseRefusee = 0;

/// The answer step: skips and consumes white space, line breaks included.
/// When the next character is "o", "O", "n" or "N", takes it with the rest
/// of its line, through the line break ("non merci" answers no; "o 5"
/// answers yes, its 5 never read), and returns it. When it is any other
/// character, drops its line, through the line break, and returns
/// ReponseRefusee: "yes", "5" or "x o" answer nothing. Returns -1 when the
/// input ends first.
int LireReponse(Lecteur& lecteur);

/// Skips and consumes white space, line breaks included, and returns the
/// next character, left unread; -1 when the input ends first.
int ProchainCaractere(Lecteur& lecteur);

/// Drops the input up to and including the next line break ("\n").
/// Returns false when the input ended first.
bool SauterLigne(Lecteur& lecteur);

enum class ResultatMot {
  Lu,        ///< a text of at most `longueur_max` characters is in `mot`
  TropLong,  ///< the text was longer; it was consumed, and `mot` holds its
             ///< beginning, at most `longueur_max` characters
  Fin,       ///< the input ended before a text began; `mot` is unchanged
};

/// Whether LireLigne skips empty lines, or takes one as a text.
enum class LignesVides { Sautees, Texte };

/// Reads the rest of a line as one text, spaces inside kept: skips and
/// consumes leading white space and empty lines, then consumes the line up
/// to and including its line break (or the end of the input); white space at
/// the end of the line (a CR among it) is not part of the text. Too long
/// means more than `longueur_max` characters once that end is cut; the whole
/// line is consumed all the same. Memory stays bounded by `longueur_max`
/// however long the typed line is. `nul`, when given, tells whether a NUL
/// byte lies anywhere in the text, kept or not.
/// With LignesVides::Texte, a line of white space only is a text too, "":
/// only the white space before its line break is skipped (the end of the
/// input right after it stays Fin).
ResultatMot LireLigne(Lecteur& lecteur, std::string& mot,
                      std::size_t longueur_max, bool* nul = nullptr,
                      LignesVides vides = LignesVides::Sautees);

#endif  // COMPTAGE_ENTRY_INPUT_H_
