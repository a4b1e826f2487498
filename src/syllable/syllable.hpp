// The Vietnamese syllable: an initial consonant or none, a rhyme (an optional medial, a vowel
// nucleus, an optional final) and one tone, with the limits the spelling sets on each. A word
// of VIQR is valid when it splits into such syllables; the word automaton built here says so a
// byte at a time, over the word's bytes as typed, marks included.
#pragma once

#include "letters/letters.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diaset {

// What the word automaton reads: a letter, folded to small, or a tone. A modifier is not read:
// the model takes every vowel with any modifier the letter table gives it.
inline constexpr std::size_t WORD_SYMBOLS = 26 + TONES.size();

constexpr std::array<std::int8_t, 256> word_symbols() {
  std::array<std::int8_t, 256> symbol{};
  symbol.fill(-1);
  for (int c = 0; c < 26; ++c) {
    symbol[static_cast<std::size_t>('a' + c)] = static_cast<std::int8_t>(c);
    symbol[static_cast<std::size_t>('A' + c)] = static_cast<std::int8_t>(c);
  }
  for (std::size_t t = 0; t < TONES.size(); ++t)
    symbol[static_cast<unsigned char>(TONES[t])] = static_cast<std::int8_t>(26 + t);
  return symbol;
}

// Each byte's symbol, or -1 for a byte that is neither a letter nor a tone.
inline constexpr std::array<std::int8_t, 256> WORD_SYMBOL = word_symbols();

// Which rhymes an initial takes: the spelling writes k, gh and ngh before e, ê and i, and c, g
// and ng elsewhere; gi and qu hold the rhyme's first letter themselves. A y with a final is qu's
// alone, whose u is the rhyme's own (quýt, Quỳnh, as huýt and huynh): after any other initial
// the spelling writes i (tính).
enum class Takes : unsigned char { Any, Back, Front, G, Gi, Qu };

struct Initial {
  std::string_view spelling;
  Takes takes;
};

// As typed in VIQR, small.
inline constexpr Initial INITIALS[] = {
    {"", Takes::Any},      {"b", Takes::Any},  {"c", Takes::Back}, {"ch", Takes::Any},
    {"d", Takes::Any},     {"dd", Takes::Any}, {"g", Takes::G},    {"gh", Takes::Front},
    {"gi", Takes::Gi},     {"h", Takes::Any},  {"k", Takes::Any},  {"kh", Takes::Any},
    {"l", Takes::Any},     {"m", Takes::Any},  {"n", Takes::Any},  {"ng", Takes::Back},
    {"ngh", Takes::Front}, {"nh", Takes::Any}, {"p", Takes::Any},  {"ph", Takes::Any},
    {"qu", Takes::Qu},     {"r", Takes::Any},  {"s", Takes::Any},  {"t", Takes::Any},
    {"th", Takes::Any},    {"tr", Takes::Any}, {"v", Takes::Any},  {"x", Takes::Any},
};

// The rhymes over the plain vowels, with a * where the tone may stand: after the vowel it sits
// on, as VIQR types it. Where two stand, either is written (hòa and hoà, thủy and thuỷ). A tone
// on another vowel makes no syllable; a full stop or a question mark taken so as the tone of a
// rhyme's last vowel (nhaụ, tôị, đâủ) is known for a slip even where two syllables would spell
// it (nha and ụ): see MisplacedStop. Each vowel may carry any modifier the letter table gives it:
// real text mistypes modifiers far more often than it needs them told apart, and what this catches,
// English and troff read as VIQR, shows in its consonants and its runs of vowels. Each rhyme names
// the finals it takes besides none ("-" first where it must have one). The tone a final allows is
// not checked either: real text writes "kêt" for "kết".
struct Rhyme {
  std::string_view vowels;
  std::string_view finals;
};

inline constexpr Rhyme RHYMES[] = {
    {"a*", "c ch k m n ng nh p t"},
    {"a*i", ""},
    {"a*o", ""},
    {"a*u", ""},
    {"a*y", ""},
    {"e*", "c ch m n ng nh p t"},
    {"e*o", ""},
    {"e*u", ""},
    {"i*", "c ch m n nh p t"},
    {"i*a", ""},
    {"i*u", ""},
    {"ie*", "- c m n ng p t"},
    {"ie*u", ""},
    {"o*", "c m n ng p t"},
    {"oo*", "- c ng"},
    {"o*i", ""},
    {"u*", "c m n ng p t"},
    {"u*a", ""},
    {"u*i", ""},
    {"u*u", ""},
    {"uo*", "c m n ng p t"},
    {"uo*i", ""},
    {"uo*u", ""},
    {"y*", "nh t"}, // with a final only after qu: see Takes
    {"ye*", "- m n ng t"},
    {"ye*u", ""},
    {"o*a*", ""},
    {"oa*", "- c ch m n ng nh p t"},
    {"oa*i", ""},
    {"oa*o", ""},
    {"oa*y", ""},
    {"o*e*", ""},
    {"oe*", "- n t"},
    {"oe*o", ""},
    {"ua*", "- n ng t"},
    {"ua*y", ""},
    {"ue*", "ch nh"},
    {"u*y*", ""},
    {"uy*", "- ch n nh p t"},
    {"uy*a", ""},
    {"uy*u", ""},
    {"uye*", "- n t"},
};

// A word may start with one consonant before a syllable that has an initial: one that stands
// for a syllable (tbi`nh for trung bi`nh), or a loanword's cluster (Ô-xtrây-li-a, Mát-xcơ-va).
// One consonant may also stand alone before punctuation (DD.SO^'), and two or more consonants
// alone are an abbreviation (TDD). A d is always read with the d after it, so only the crossed d
// stands alone here; a plain d joins an abbreviation only after two consonants (HDDND, Hội đồng
// nhân dân), so that ddd, as the debugger is named, still reads as "đd", a slip.
inline constexpr std::string_view CONSONANTS[] = {"b", "c", "dd", "f", "g", "h", "j",
                                                  "k", "l", "m",  "n", "p", "q", "r",
                                                  "s", "t", "v",  "w", "x", "z"};
inline constexpr std::string_view ABBREVIATION_D = "d";

// The initials that transliterations write before any rhyme, in a piece joined by hyphens to
// the syllables around it: An-ge^-ri. Such a piece may also be a consonant alone: Che^-dd.
inline constexpr std::string_view LOAN_INITIALS[] = {"g"};

// A deterministic automaton over word symbols that accepts a run of one or more valid
// syllables. State 0 is dead: no run of syllables begins so; state 1 is where a word starts.
struct WordAutomaton {
  std::size_t states;
  std::vector<std::uint16_t> next; // by state * WORD_SYMBOLS + symbol
  std::vector<std::uint8_t> ends;  // by state: a WordEnd
};

// Where a word may end, or what it is where it ends.
enum WordEnd : std::uint8_t {
  Syllables = 1,      // after syllables
  Abbreviated = 2,    // after one consonant that abbreviates a syllable, or is named as a
                      // letter, where punctuation follows (DD.SO^', chu+~ dd:)
  ToneAfterFinal = 4, // a slip: a syllable with its tone after its final consonant (Nguye^n~)
  Loan = 8,           // a piece of a transliteration (An-ge^-ri, Che^-dd): see LOAN_INITIALS
  MisplacedStop = 16, // a slip: a full stop or a question mark taken as a tone where the
                      // syllable's vowels have none (nhau., though nha and u. are syllables)
};

WordAutomaton build_word_automaton();

// The same for one piece of a word joined to others by hyphens that only a transliteration
// spells: ends Loan.
WordAutomaton build_loan_automaton();

// Whether a run of vowels that ends its syllable may take the tone on its last vowel: "oa"
// (hoạ) and "uy" (thuỵ) may, "au" (nhaụ) and "oi" (tôị) may not.
bool tone_ends_run(std::string_view run);

} // namespace diaset

namespace diaset {

// Every syllable the model takes that is written in plain letters alone: no tone, no modifier,
// no crossed d; small, sorted, each once. These are the ones a reader cannot tell from English.
std::vector<std::string> unmarked_syllables();

} // namespace diaset
