// The warnings' automaton: one state a byte, over the input as the filter reads it: letters and
// the marks their vowels take, crossed d's, the input's backslashes, troff's escapes, request
// names and UTF-8. A state is reached with an event where a warning may be due, so the bytes
// between are read with one table lookup each. Built, with the syllable model, when diaset
// itself is built (by diaset_tables), since building it takes longer than filtering most files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diaset {

// What a state was reached with. The event comes at the byte after what it is about, once that
// is known to be whole: a word at the byte after it, a mark at the one after the mark.
enum Event : std::uint8_t {
  NoEvent,
  NoWord,            // a word with a letter made from marks, or a crossed d, that no syllables make
  StopTaken,         // a word whose last vowel took "." or "?" as a tone where its rhyme has none:
                     // "nhau.", "to^i."
  FinalTone,         // a tone typed after the final consonant of a syllable that has none: "tha^n'"
  SecondTone,        // a second tone in one run of vowels that doubles as punctuation: "ba'o."
  AfterNumber,       // a vowel that took a mark right after a digit: "0.5i'"
  InRequestName,     // a crossed d in the name of a request or macro: ".Dd"
  InEscapeName,      // a crossed d or a mark in the name a troff escape takes: "\\(dd", "\\(a."
  NeedlessBackslash, // a backslash that protects nothing: "\fB"
  Utf8Letter,        // the last byte of what may be a Vietnamese letter in UTF-8
  ViqrWord,          // read as UTF-8: a word that VIQR would make Vietnamese letters of
  EVENT_COUNT
};

// The automaton as the filter runs it: each state is a row of next states, one for each class
// of byte and one more, HOLD, that leaves every state as it is; a state is named by where its
// row starts. The states reached with an event come last, and each has a second row from
// EVENT_ROWS on, where every byte leaves it as it is: a state reached with an event is entered
// there. So a stretch read with no check on the way ends at EVENT_ROWS or past it if, and only
// if, it met an event; read again, each event is taken where one is entered, and the reading goes
// on from the state's own row.
inline constexpr std::uint32_t EVENT_ROWS = 0x8000;

// The class after the last byte value: HOLD, for a stretch that has ended.
inline constexpr std::size_t HOLD_BYTE = 256;

struct Automaton {
  const std::uint8_t* classes; // by byte, and HOLD_BYTE
  const std::uint16_t* next;   // by row + class: the next state's row
  const std::uint8_t* events;  // the event a state is reached with, by its row / row_size
  std::uint32_t row_size;      // the classes, and HOLD
  std::uint32_t line_start;    // at the start of a line, as at the start of a file
  std::uint32_t event_rows;    // the own row of the first state reached with an event

  // The own row of a state reached with an event, from its row past EVENT_ROWS.
  std::uint32_t own_row(std::uint32_t state) const { return state - EVENT_ROWS + event_rows; }
};

// For VIQR input, and for UTF-8 input read with -u.
extern const Automaton VIQR_AUTOMATON;
extern const Automaton UTF8_AUTOMATON;

// The automaton of a piece of a word joined to others by hyphens that only a transliteration
// spells (An-ge^-ri, Che^-dd), as the syllable model builds it: a word that no syllables make is
// read again with it where a hyphen joins it. By state * WORD_SYMBOLS + symbol, from state 1.
struct LoanAutomaton {
  const std::uint16_t* next;
  const std::uint8_t* ends;
};
extern const LoanAutomaton LOAN_AUTOMATON;

// The automaton as built, for the tool that writes it into the filter's source.
struct BuiltAutomaton {
  std::vector<std::uint8_t> classes;
  std::vector<std::uint32_t> next;
  std::vector<std::uint8_t> events;
  std::uint32_t row_size = 0;
  std::uint32_t line_start = 0;
  std::uint32_t event_rows = 0;
};

BuiltAutomaton build_automaton(bool utf8);

} // namespace diaset
