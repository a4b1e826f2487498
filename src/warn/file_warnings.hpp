// What the warnings know of the file at hand, and what their parts share: the runner (warn.cpp),
// the automaton's lanes (lanes.cpp), the word list's stops (stops.cpp) and the texts (texts.cpp).
#pragma once

#include "kernel/kernel.hpp"
#include "warn/automaton.hpp"
#include "warn/warn.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace diaset::warnings {

// The newlines from one place to another: every block's are counted, many at a time.
inline unsigned long long count_lines(const unsigned char* from, const unsigned char* to) {
  const auto size = static_cast<std::size_t>(to - from);
  if (kernel->count_newlines != nullptr) return kernel->count_newlines(from, size);
  return static_cast<unsigned long long>(std::count(from, to, '\n'));
}

// A warning held until its file ends.
struct Held {
  unsigned long long line;
  unsigned long long offset; // where in the file it was found, for the order they are given in
  bool backslash;            // advice on a backslash, which a UTF-8 file read as VIQR is not given
  bool not_utf8;             // of bytes the filter found not UTF-8, given after the line's others
  std::string text;          // whole, however long the file names it quotes
};

// The kinds of warning, each held up to WARNING_LIMIT times.
enum Kind { Other, Needless, Unattested, NotUtf8, KINDS };

// What is known of the file at hand.
struct FileWarnings {
  const char* name;
  bool started; // whether the file's warnings were started, and not yet given
  const Automaton* automaton;
  std::uint32_t state;
  bool utf8;
  // Whether the filter tells of bytes that are not UTF-8, so that lines are counted to the end;
  // false too between files, and for a file whose warnings were not started.
  bool checks_utf8;
  // The lines: newlines before the block at hand, and from its start up to `counted`.
  unsigned long long lines_before;
  unsigned long long lines;
  const unsigned char* block;
  const unsigned char* counted;
  // The last bytes before the block at hand, for what a warning quotes.
  unsigned char history[64];
  std::size_t history_size;
  // The bytes before the block at hand.
  unsigned long long offset;
  // The warnings held: at most WARNING_LIMIT of each kind, and how many there were of each.
  Held held[KINDS * WARNING_LIMIT];
  unsigned held_count;
  unsigned long long found[KINDS];
  // For the filter's warnings of bytes that are not UTF-8: the block's lines counted up to a
  // place in it (none counted yet where it is nullptr), and the line of the last warning.
  const unsigned char* told_at;
  unsigned long long told_lines;
  unsigned long long not_utf8_line;
  // Where the automaton's events were, in order, for the word list's warnings not to repeat
  // them: those of the block at hand, and of the bytes before it that a word may start in;
  // and a full stop or question mark that ended the last block, to be read with the byte
  // after it.
  std::vector<unsigned long long> events;
  bool stop_at_end;
  // Whether the line the blocks before ended in has a troff comment; the last place of the
  // block at hand asked about, and whether its line has one before it.
  bool in_comment;
  unsigned long long asked;
  bool commented;
  // The lines that pass as they stand, from the block before the one at hand on: each from its
  // first byte to its last, its newline or the place after the file's end.
  std::vector<std::pair<unsigned long long, unsigned long long>> passed;
  // The mode's warning: UTF-8 letters read as VIQR, or a VIQR word read as UTF-8.
  bool utf8_letters;
  unsigned long long utf8_line;
  std::string utf8_text;
  bool viqr_word;
  Held viqr;
};

extern FileWarnings file;

// The byte at a place in the block at hand, or before it; -1 where none is kept.
inline int byte_at(const unsigned char* at) {
  if (at >= file.block) return *at;
  const auto back = static_cast<std::size_t>(file.block - at);
  return back <= file.history_size ? file.history[file.history_size - back] : -1;
}

inline unsigned long long offset_of(const unsigned char* at) {
  return file.offset + static_cast<unsigned long long>(at - file.block);
}

// Read as UTF-8, a file with UTF-8 letters needs nothing more.
inline bool reading_done() { return file.utf8 && file.utf8_letters; }

// The block is read a part at a time, up to PART bytes (lanes.cpp).
inline constexpr std::size_t PART = 16 * 1024;

// The line of a place in the block at hand, or just before it.
unsigned long long line_of(const unsigned char* at);
// Whether a place is in a line that passes as it stands, where nothing is warned of.
bool passed_over(const unsigned char* at);
// Holds a warning until the file ends.
void hold(unsigned long long line, unsigned long long offset, bool backslash,
          const std::string& text, bool not_utf8 = false);
// Takes an event of the automaton at a byte of the block at hand.
void take_event(Event event, const unsigned char* at);

// What a warning quotes and says (texts.cpp): a text in double quotes; the bytes from one place
// to another and the word that ends before a place, kept or in the block at hand; the advice for
// a stop read as a tone and for an automaton's event; whether bytes that end at a place are a
// letter in UTF-8, and the advice for one; whether a word is a piece of a hyphenated loan word.
std::string quoted(const std::string& s);
std::string bytes_from(const unsigned char* from, const unsigned char* end);
std::string word_before(const unsigned char* end);
std::string stop_text(const std::string& typed, const char* what);
std::string warning_text(Event event, const unsigned char* at);
bool utf8_letter(const unsigned char* last);
std::string utf8_letter_text(const unsigned char* last);
bool loan_piece(const unsigned char* end);

// The automaton's lanes (lanes.cpp): reads a part of the block at hand; returns its newlines.
std::size_t read_part(const unsigned char* part, std::size_t size);

// The word list's stops (stops.cpp): the block's stops looked up in the list; whether the line
// the block ends in has a troff comment so far; one stop looked up, and whether a byte before
// it, the stop and the byte after it are a stop after a vowel.
void find_unattested(const unsigned char* block, std::size_t size);
bool ends_in_comment(const unsigned char* block, std::size_t size);
bool look_up_syllable(const unsigned char* stop);
bool stop_after_vowel(int before, int stop, int after);

} // namespace diaset::warnings
