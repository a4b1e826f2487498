// The warnings' automaton: one state a byte, over the input as the filter reads it: letters and
// the marks their vowels take, crossed d's, the input's escapes, troff's own escapes, request
// names and UTF-8. A state is reached with an event where a warning may be due, so the bytes
// between are read with one table lookup each. Built, with the syllable model, when diaset
// itself is built (by diaset_tables), since building it takes longer than filtering most files.
#pragma once

#include <cstdint>
#include <vector>

namespace diaset {

// What a state was reached with. The event comes at the byte after what it is about, once that
// is known to be whole: a word at the byte after it, a mark at the one after the mark.
enum Event : std::uint8_t {
  NoEvent,
  NoWord,         // a word with a letter made from marks, or a crossed d, that no syllables make
  SecondTone,     // a second tone in one run of vowels that doubles as punctuation: "ba'o."
  AfterNumber,    // a vowel that took a mark right after a digit: "0.5i'"
  InRequestName,  // a crossed d in the name of a request or macro: ".Dd"
  NeedlessEscape, // a backslash that protects nothing: "\fB"
  Utf8Letter,     // the last byte of what may be a Vietnamese letter in UTF-8
  ViqrWord,       // read as UTF-8: a word that VIQR would make Vietnamese letters of
  EVENT_COUNT
};

// The automaton as the filter runs it: each state is a row of next states, one for each class
// of byte, and a state is named by where its row starts. The states reached with an event have
// their rows from EVENT_ROWS on, so that one bit tells them from the others.
inline constexpr std::uint32_t EVENT_ROWS = 0x8000;

struct Automaton {
  const std::uint8_t* classes; // by byte
  const std::uint16_t* next;   // by row + class: the next state's row
  const std::uint8_t* events;  // by (row - EVENT_ROWS) / class_count
  std::uint32_t class_count;
  std::uint32_t line_start; // at the start of a line, as at the start of a file
};

// For VIQR input, and for UTF-8 input read with -u.
extern const Automaton VIQR_AUTOMATON;
extern const Automaton UTF8_AUTOMATON;

// The automaton as built, for the tool that writes it into the filter's source.
struct BuiltAutomaton {
  std::vector<std::uint8_t> classes;
  std::vector<std::uint32_t> next;
  std::vector<std::uint8_t> events;
  std::uint32_t class_count = 0;
  std::uint32_t line_start = 0;
};

BuiltAutomaton build_automaton(bool utf8);

} // namespace diaset
