// The input reader: one stream read in three ways (integers, single
// characters, one word), in any interleaving. What one read leaves unread is
// exactly what the next read sees.
//
// The reads work on the stream's buffer and never set failbit, so a bad
// number does not block the reads after it. The first time a read finds the
// end of the input it sets eofbit; from then on every read finds the end at
// once, so a console whose end was typed is never waited on again.

#ifndef COMPTAGE_ENTRY_INPUT_H_
#define COMPTAGE_ENTRY_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

/// White space for the number and word reads: space, \t, \n, \v, \f, \r.
bool EstBlanc(int c);

/// Reads a signed decimal integer the way formatted input does: skips and
/// consumes leading white space, then takes an optional "+" or "-" and every
/// decimal digit that follows; the first character that cannot continue the
/// number stays unread.
/// On success sets `cible` and returns true. Fails, returning false with
/// `cible` unchanged, when no digit follows (a sign, if any, is consumed; the
/// character after it stays), when the input ends, or when the value lies
/// outside int32_t (then the whole run of digits is consumed).
bool LireEntier(std::istream& in, int32_t& cible);

/// Takes the next character, as 0..255, or returns -1 at the end of input.
int LireCaractere(std::istream& in);

enum class ResultatMot {
  Lu,        ///< a word of at most `longueur_max` characters is in `mot`
  TropLong,  ///< the word was longer; it was consumed, `mot` is unchanged
  Fin,       ///< the input ended before a word began; `mot` is unchanged
};

/// Reads one word: skips and consumes leading white space, then consumes
/// every character up to the next white space, which stays unread. Memory
/// stays bounded by `longueur_max` however long the typed word is.
ResultatMot LireMot(std::istream& in, std::string& mot,
                    std::size_t longueur_max);

#endif  // COMPTAGE_ENTRY_INPUT_H_
