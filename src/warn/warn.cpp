#include "warn/warn.hpp"

#include "kernel/kernel.hpp"
#include "letters/letters.hpp"
#include "stream/input.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"
#include "warn/automaton.hpp"
#include "warn/words.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace diaset {

namespace {

// The newlines from one place to another: every block's are counted, many at a time.
unsigned long long count_lines(const unsigned char* from, const unsigned char* to) {
  const auto size = static_cast<std::size_t>(to - from);
  if (kernel->count_newlines != nullptr) return kernel->count_newlines(from, size);
  return static_cast<unsigned long long>(std::count(from, to, '\n'));
}

// A warning held until its file ends.
struct Held {
  unsigned long long line;
  unsigned long long offset; // where in the file it was found, for the order they are given in
  bool escape;               // advice on a backslash, which a UTF-8 file read as VIQR is not given
  bool not_utf8;             // of bytes the filter found not UTF-8, given after the line's others
  std::string text;          // whole, however long the file names it quotes
};

// The kinds of warning, each held up to WARNING_LIMIT times.
enum Kind { Other, Escape, Unattested, NotUtf8, KINDS };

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

FileWarnings file;

// The byte at a place in the block at hand, or before it; -1 where none is kept.
int byte_at(const unsigned char* at) {
  if (at >= file.block) return *at;
  const auto back = static_cast<std::size_t>(file.block - at);
  return back <= file.history_size ? file.history[file.history_size - back] : -1;
}

unsigned long long line_of(const unsigned char* at) {
  if (at < file.block) return file.lines_before + 1 - (byte_at(at) == '\n' ? 1 : 0);
  if (at > file.counted) {
    file.lines += count_lines(file.counted, at);
    file.counted = at;
  }
  return file.lines_before + file.lines + 1 -
         static_cast<unsigned long long>(std::count(at, file.counted, '\n'));
}

bool is_mark(int b) { return b > 0 && MARKS.find(static_cast<char>(b)) != std::string_view::npos; }

// The bytes from one place to another, kept or in the block at hand.
std::string bytes_from(const unsigned char* from, const unsigned char* end) {
  std::string text;
  for (const unsigned char* at = from; at < end; ++at) text += static_cast<char>(byte_at(at));
  return text;
}

// The bytes of the word that ends before a place: letters, and the marks after them.
std::string word_before(const unsigned char* end) {
  const unsigned char* from = end;
  while (end - from < 40) {
    const int b = byte_at(from - 1);
    const bool mark =
        is_mark(b) && (is_ascii_letter(byte_at(from - 2)) || is_mark(byte_at(from - 2)));
    if (!is_ascii_letter(b) && !mark) break;
    --from;
  }
  return bytes_from(from, end);
}

// VIQR as the filter reads it: in UTF-8, and with each mark it takes, and each crossed d,
// written literally instead.
struct Spellings {
  std::string read, literal;
};

Spellings spellings(std::string_view viqr) {
  Spellings s;
  for (std::size_t i = 0; i < viqr.size();) {
    const char c = viqr[i];
    const char next = i + 1 < viqr.size() ? viqr[i + 1] : 0;
    if ((c == 'd' || c == 'D') && (next == 'd' || next == 'D')) {
      put_utf8(s.read, LETTERS[static_cast<std::size_t>(letter_of(c, '-', 0))].code);
      s.literal += std::string{c, '\\', next};
      i += 2;
      continue;
    }
    char modifier = 0, tone = 0;
    std::size_t used = 1;
    if (next != 0 && MODIFIERS.find(next) != std::string_view::npos && letter_of(c, next, 0) >= 0) {
      modifier = next;
      ++used;
    }
    const char after = i + used < viqr.size() ? viqr[i + used] : 0;
    if (after != 0 && TONES.find(after) != std::string_view::npos &&
        letter_of(c, modifier, after) >= 0) {
      tone = after;
      ++used;
    }
    s.literal += c;
    if (modifier == 0 && tone == 0) {
      s.read += c;
    } else {
      put_utf8(s.read, LETTERS[static_cast<std::size_t>(letter_of(c, modifier, tone))].code);
      for (const char m : {modifier, tone})
        if (m != 0) s.literal += std::string{'\\', m};
    }
    i += used;
  }
  return s;
}

unsigned long long offset_of(const unsigned char* at) {
  return file.offset + static_cast<unsigned long long>(at - file.block);
}

// Whether a place is in a line that passes as it stands, where nothing is warned of.
bool passed_over(const unsigned char* at) {
  const unsigned long long offset = offset_of(at);
  const auto line =
      std::lower_bound(file.passed.begin(), file.passed.end(), offset,
                       [](const auto& passed, unsigned long long o) { return passed.second < o; });
  return line != file.passed.end() && line->first <= offset;
}

void hold(unsigned long long line, unsigned long long offset, bool escape, const std::string& text,
          bool not_utf8 = false) {
  Held& h = file.held[file.held_count++];
  h.line = line;
  h.offset = offset;
  h.escape = escape;
  h.not_utf8 = not_utf8;
  h.text = text;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A word, or the bytes before a place, as typed, as read and as it is written literally.
std::string read_as(const std::string& typed, const char* what) {
  const Spellings s = spellings(typed);
  return quoted(typed) + " reads as " + quoted(s.read) + ", " + what + "; write " +
         quoted(s.literal) + " if the marks are meant literally";
}

// The bytes of the line before a place, up to a number of them.
std::string line_before(const unsigned char* end, std::ptrdiff_t most) {
  const unsigned char* from = end;
  while (end - from < most && byte_at(from - 1) >= 0 && byte_at(from - 1) != '\n') --from;
  return bytes_from(from, end);
}

// The bytes of an escape up to a place in its name, from its backslashes on.
std::string escape_before(const unsigned char* end) {
  const std::string line = line_before(end, 24);
  const std::size_t backslash = line.find_last_of('\\');
  if (backslash == std::string::npos) return line;
  return line.substr(line.find_last_not_of('\\', backslash) + 1);
}

std::string escape_text(int escaped) {
  char text[200];
  if (escaped >= 0x20 && escaped < 0x7F)
    std::snprintf(text, sizeof text,
                  "\"\\%c\" is written \"%c\": the backslash protects nothing; write a troff "
                  "escape with a doubled backslash, \"\\\\%c\"",
                  escaped, escaped, escaped);
  else
    std::snprintf(text, sizeof text,
                  "a backslash before byte %d protects nothing; write a troff escape with a "
                  "doubled backslash",
                  escaped);
  return text;
}

// Whether the bytes that end at a place are a Vietnamese letter in UTF-8, or one of its marks.
bool utf8_letter(const unsigned char* last) {
  const int lead = byte_at(last - 1), second = *last;
  if (combining_mark(lead, second) != 0) return true;
  if (LETTER_LEADS.two.holds(lead))
    return letter_of_code(static_cast<char32_t>((lead & 0x1F) << 6 | (second & 0x3F))) >= 0;
  const int first = byte_at(last - 2);
  return LETTER_LEADS.three.holds(first) &&
         letter_of_code(static_cast<char32_t>((first & 0x0F) << 12 | (lead & 0x3F) << 6 |
                                              (second & 0x3F))) >= 0;
}

// The warning of a Vietnamese letter in UTF-8 read as VIQR, whose last byte is at a place: the
// letter, or a combining mark with the vowel before it, and its VIQR spelling. It may be a stray
// character in VIQR, or the first of a file in UTF-8.
std::string utf8_letter_text(const unsigned char* last) {
  std::string typed, viqr;
  if (const char mark = combining_mark(byte_at(last - 1), *last); mark != 0) {
    const int base = byte_at(last - 2);
    if (base > 0 && VOWELS.find(static_cast<char>(base)) != std::string_view::npos)
      typed = viqr = std::string(1, static_cast<char>(base));
    typed += bytes_from(last - 1, last + 1);
    viqr += mark;
  } else {
    const int lead = byte_at(last - 1);
    typed = bytes_from(LETTER_LEADS.two.holds(lead) ? last - 1 : last - 2, last + 1);
    const Character c =
        first_character(reinterpret_cast<const unsigned char*>(typed.data()), typed.size());
    viqr = viqr_spelling(LETTERS[static_cast<std::size_t>(letter_of_code(c.code))]);
  }
  return quoted(typed) + " reads as UTF-8, not VIQR; write " + quoted(viqr) +
         " in VIQR, or read UTF-8 input with diaset -u";
}

// What a tone that doubles as punctuation is, as punctuation.
const char* punctuation_name(char tone) {
  switch (tone) {
  case '.': return "full stop";
  case '?': return "question mark";
  default: return "apostrophe";
  }
}

// The word with its last mark written literally: a full stop, a question mark or an apostrophe
// meant as punctuation.
std::string stop_text(const std::string& typed, const char* what) {
  const char stop = typed.back();
  return quoted(typed) + " reads as " + quoted(spellings(typed).read) + ", " + what + "; write " +
         quoted(typed.substr(0, typed.size() - 1) + '\\' + stop) + " if the " +
         punctuation_name(stop) + " is meant literally";
}

// A tone typed after a syllable's final consonant, and the spelling that puts it on the vowel
// before: every rhyme with a final has its tone on its last vowel.
std::string final_tone_text(const std::string& typed) {
  std::string moved = typed.substr(0, typed.size() - 1);
  std::size_t vowel = moved.find_last_of(VOWELS);
  while (vowel + 1 < moved.size() && MODIFIERS.find(moved[vowel + 1]) != std::string::npos) ++vowel;
  moved.insert(vowel + 1, 1, typed.back());
  return quoted(typed) + " reads as " + quoted(spellings(typed).read) +
         ", a tone after the final consonant; write " + quoted(moved) + " to set it on the vowel";
}

// A warning's text, for an event at a byte of the block at hand.
std::string warning_text(Event event, const unsigned char* at) {
  switch (event) {
  case NoWord: return read_as(word_before(at), "which is no Vietnamese word");
  case StopTaken: return stop_text(word_before(at), "which is no Vietnamese word");
  case FinalTone: return final_tone_text(word_before(at));
  case SecondTone: return stop_text(word_before(at), "a second tone mark in one word");
  case AfterNumber: return read_as(line_before(at + 1, 12), "a mark on a number's unit");
  case InRequestName: return read_as(line_before(at + 1, 12), "a crossed d in a request's name");
  case InEscapeName:
    return read_as(escape_before(at + 1), "a mark or a crossed d in a troff escape's name");
  default: return escape_text(*at);
  }
}

// Whether a word that no syllables make, ending before a place, is a piece of a transliteration
// joined by a hyphen to the word before or after it.
bool loan_piece(const unsigned char* end) {
  const std::string word = word_before(end);
  const unsigned char* const start = end - word.size();
  const int before = byte_at(start - 1);
  const bool joined = byte_at(end) == '-' ||
                      (before == '-' && is_ascii_letter(byte_at(start - 2))) ||
                      (before == '-' && is_mark(byte_at(start - 2)));
  if (!joined) return false;
  std::size_t state = 1;
  for (const char c : word) {
    const std::int8_t symbol = WORD_SYMBOL[static_cast<unsigned char>(c)];
    if (symbol >= 0)
      state = LOAN_AUTOMATON.next[state * WORD_SYMBOLS + static_cast<std::size_t>(symbol)];
  }
  return (LOAN_AUTOMATON.ends[state] & Loan) != 0;
}

// What an event at a byte of the block at hand means. Past the limit a warning is only counted,
// and its text not made.
void take_event(Event event, const unsigned char* at) {
  if (passed_over(at)) return;
  switch (event) {
  case NoEvent:
  case EVENT_COUNT: return;
  case Utf8Letter:
    if (file.utf8_letters || !utf8_letter(at)) return;
    file.utf8_letters = true;
    file.utf8_line = line_of(at - 1);
    file.utf8_text = utf8_letter_text(at);
    return;
  case ViqrWord:
    if (file.viqr_word) return;
    file.viqr_word = true;
    file.viqr.line = line_of(at - 1);
    file.viqr.text =
        quoted(word_before(at)) + " reads as VIQR, not UTF-8; read VIQR input without -u";
    return;
  case NoWord:
    if (loan_piece(at)) return;
    break;
  default: break;
  }
  const bool escape = event == NeedlessEscape;
  if (file.block != nullptr) file.events.push_back(offset_of(at));
  if (file.found[escape ? Escape : Other]++ < WARNING_LIMIT)
    hold(line_of(at - 1), offset_of(at), escape, warning_text(event, at));
}

// Read as UTF-8, a file with UTF-8 letters needs nothing more.
bool reading_done() { return file.utf8 && file.utf8_letters; }

// Reads a stretch alone from a state, taking each event it meets; returns the state at its end.
std::uint32_t read_alone(const Automaton& a, const unsigned char* from, const unsigned char* to,
                         std::uint32_t state) {
  for (; from < to; ++from) {
    state = a.next[state + a.classes[*from]];
    if ((state & EVENT_ROWS) != 0) [[unlikely]] {
      state = a.own_row(state);
      take_event(static_cast<Event>(a.events[state / a.row_size]), from);
      if (reading_done()) return state;
    }
  }
  return state;
}

// A part of a block is read as up to LANES stretches at once, each from a line's start but the
// first, so that each byte's lookup waits on the one before it in its own stretch only. The
// stretches' classes are laid side by side in lanes of one length, the shorter ones made up
// with HOLD, so that one index reads them all and nothing is checked on the way; a stretch that
// met an event is read again, alone, to take it. A lookup waits on a load and an add in its own
// lane; ten lanes keep the loads going, with two to a byte, where eight left them waiting and
// twelve would not fit the registers.
constexpr std::size_t LANES = 10;
constexpr std::size_t PART = 16 * 1024;
constexpr std::size_t LANE = PART / LANES + 512; // a stretch longer is read alone from there
using Lanes = std::uint8_t[LANES][LANE];

// Reads the lanes together, a length of each, from their states. Apart, for the compiler to give
// its loop every register.
[[gnu::noinline]] void read_lanes(const Lanes& lanes, const std::uint16_t* next, std::size_t length,
                                  std::uint32_t* states) {
  std::size_t s[LANES];
  for (std::size_t k = 0; k < LANES; ++k) s[k] = states[k];
#pragma GCC unroll 2
  for (const std::uint8_t *lane = lanes[0], *const end = lane + length; lane != end; ++lane) {
#pragma GCC unroll 10
    for (std::size_t k = 0; k < LANES; ++k) s[k] = next[s[k] + lane[k * LANE]];
  }
  for (std::size_t k = 0; k < LANES; ++k) states[k] = static_cast<std::uint32_t>(s[k]);
}

// The classes of bytes, into a lane; returns the newlines among them, for the lines the warnings
// name.
std::size_t map_classes(const std::uint8_t* classes, const unsigned char* from, std::size_t size,
                        std::uint8_t* to) {
  if (kernel->map_classes != nullptr) return kernel->map_classes(classes, from, size, to);
  for (std::size_t i = 0; i < size; ++i) to[i] = classes[from[i]];
  return count_lines(from, from + size);
}

// A place to start a stretch near a given one: just after a newline that no backslash escapes,
// where the automaton is at a line's start whatever came before.
const unsigned char* line_start_after(const unsigned char* from, const unsigned char* end) {
  for (;;) {
    const auto* newline = static_cast<const unsigned char*>(
        std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (newline == nullptr) return end;
    if (byte_at(newline - 1) != '\\') return newline + 1;
    from = newline + 1;
  }
}

// Reads a part of the block at hand; returns the newlines in it.
std::size_t read_part(const unsigned char* part, std::size_t size) {
  const Automaton& a = *file.automaton;
  // The stretches: where each starts, and the end of the last.
  const unsigned char* starts[LANES + 1];
  std::size_t count = 0;
  starts[count++] = part;
  const unsigned char* const end = part + size;
  // A part of a few lines is read alone.
  for (std::size_t k = 1; k < LANES && size >= 256; ++k) {
    const unsigned char* const at =
        line_start_after(std::max(starts[count - 1], part + size * k / LANES), end);
    if (at < end && at > starts[count - 1]) starts[count++] = at;
  }
  starts[count] = end;
  if (count == 1) {
    file.state = read_alone(a, part, end, file.state);
    return count_lines(part, end);
  }
  // How much of each is read in its lane.
  std::size_t laned[LANES] = {}, length = 0;
  for (std::size_t k = 0; k < count; ++k) {
    laned[k] = std::min(LANE, static_cast<std::size_t>(starts[k + 1] - starts[k]));
    length = std::max(length, laned[k]);
  }
  // Made afresh for each part: nothing of them is kept between parts.
  Lanes lanes;
  std::uint32_t states[LANES];
  std::size_t newlines = 0;
  for (std::size_t k = 0; k < LANES; ++k) {
    if (k < count)
      newlines += map_classes(a.classes, starts[k], laned[k], lanes[k]) +
                  count_lines(starts[k] + laned[k], starts[k + 1]);
    std::memset(lanes[k] + laned[k], a.classes[HOLD_BYTE], length - laned[k]);
    states[k] = k == 0 ? file.state : a.line_start;
  }
  read_lanes(lanes, a.next, length, states);
  std::uint32_t state = file.state;
  for (std::size_t k = 0; k < count && !reading_done(); ++k) {
    const std::uint32_t from = k == 0 ? file.state : a.line_start;
    state = (states[k] & EVENT_ROWS) == 0 ? states[k]
                                          : read_alone(a, starts[k], starts[k] + laned[k], from);
    state = read_alone(a, starts[k] + laned[k], starts[k + 1], state);
  }
  file.state = state;
  return newlines;
}

// The word list's part: a word whose last vowel took a full stop or a question mark as its tone,
// before a space, a line's end or the file's end, whose syllable the list does not have, as
// "ddi." ("đị"). A full stop or a question mark after a vowel is common in real text ("Ho.",
// "dde^?"), so each is looked at here as cheaply as can be, and only one the list lacks is read
// for the rest: that the filter took it as a tone, outside troff's comments and escapes, and
// that the automaton did not warn of the word already.

bool is_stop(int b) { return b == '.' || b == '?'; }

// What each byte is to a syllable, looked at backwards from its tone.
enum Part : std::uint8_t { VowelPart = 1, ModifierPart = 2, ConsonantPart = 4 };
constexpr std::array<std::uint8_t, 256> byte_parts() {
  std::array<std::uint8_t, 256> parts{};
  for (int c = 'a'; c <= 'z'; ++c) {
    parts[static_cast<std::size_t>(c)] = ConsonantPart;
    parts[static_cast<std::size_t>(c - 0x20)] = ConsonantPart;
  }
  for (const char c : VOWELS) parts[static_cast<unsigned char>(c)] = VowelPart;
  for (const char c : MODIFIERS) parts[static_cast<unsigned char>(c)] = ModifierPart;
  return parts;
}
constexpr std::array<std::uint8_t, 256> BYTE_PARTS = byte_parts();

int part_of(int b) { return b < 0 ? 0 : BYTE_PARTS[static_cast<std::size_t>(b)]; }
bool is_vowel(int b) { return part_of(b) == VowelPart; }

// Whether the input's backslash protects the byte at a place: an odd number of them before it,
// counted within the bytes kept before every block, for the same answer wherever it ends.
bool escaped(const unsigned char* at) {
  std::ptrdiff_t backslashes = 0;
  while (backslashes < 16 && byte_at(at - 1 - backslashes) == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Whether the filter takes the byte at a place, a full stop or question mark, as a vowel's tone.
bool taken_as_tone(const unsigned char* stop) {
  int vowel = byte_at(stop - 1);
  const unsigned char* at = stop - 1;
  if (vowel > 0 && MODIFIERS.find(static_cast<char>(vowel)) != std::string_view::npos) {
    if (letter_of(byte_at(stop - 2), vowel, 0) < 0) return false;
    vowel = byte_at(--at);
  }
  // A vowel the input's backslash protects is itself, and takes no mark.
  return is_vowel(vowel) && !escaped(at);
}

// Whether a troff comment starts at a byte: its " or #, after a doubled backslash.
bool comment_at(const unsigned char* at) {
  return (*at == '"' || *at == '#') && byte_at(at - 1) == '\\' && byte_at(at - 2) == '\\';
}

// Whether a place in the block at hand is in a troff comment, which runs to the line's end.
// What was found for the last place asked about is kept, so that the places of a long line are
// read once.
bool in_comment(const unsigned char* start) {
  const unsigned char* at = start - 1;
  const bool kept = file.asked >= file.offset && file.asked <= offset_of(start);
  const unsigned char* const known =
      kept ? file.block + static_cast<std::ptrdiff_t>(file.asked - file.offset) : nullptr;
  bool found = false;
  for (;; --at) {
    if (known != nullptr && at < known) {
      found = file.commented;
      break;
    }
    if (at < file.block) {
      found = file.in_comment;
      break;
    }
    if (*at == '\n') break;
    if (comment_at(at)) {
      found = true;
      break;
    }
  }
  file.asked = offset_of(start);
  file.commented = found;
  return found;
}

// The initials of consonants alone, by their numbers in a syllable's (words.hpp): looked up for
// many words of a text.
constexpr std::array<bool, 1 << 15> INITIAL_CODES = [] {
  std::array<bool, 1 << 15> codes{};
  for (const Initial& i : INITIALS)
    if (!i.spelling.empty() && i.spelling.find_first_of(VOWELS) == std::string_view::npos) {
      std::size_t code = 0;
      for (const char c : i.spelling)
        code = code << 5 | SYLLABLE_CODES[static_cast<unsigned char>(c)];
      codes[code] = true;
    }
  return codes;
}();

// Whether the line that the block at hand ends in has a comment so far.
bool ends_in_comment(const unsigned char* block, std::size_t size) {
  for (const unsigned char* at = block + size; at-- > block;) {
    if (*at == '\n') return false;
    if (comment_at(at)) return true;
  }
  return file.in_comment;
}

// The letters and modifiers of the syllable that a full stop or question mark ends, as its tone,
// where the list lacks it; 0 where it has it, or they are no syllable of the list's. The syllable
// is read in the MOST bytes before the stop, at once, into a window, the byte before the stop
// first: its parts and its number are found there with no branch.
unsigned unlisted_letters(const unsigned char* stop) {
  // The last syllable: its vowels, with their modifiers, and the consonants before them; a run
  // of letters of MOST bytes or more is no syllable.
  constexpr std::size_t MOST = 15;
  // The bytes before the stop, backwards, 0 where none is kept; and room for the three
  // consonants of an initial read past the run's end.
  unsigned char window[MOST + 3] = {};
  if (stop - file.block >= static_cast<std::ptrdiff_t>(MOST)) {
    for (std::size_t i = 0; i < MOST; ++i) window[i] = stop[-1 - static_cast<std::ptrdiff_t>(i)];
  } else {
    for (std::size_t i = 0; i < MOST; ++i)
      window[i] = static_cast<unsigned char>(
          std::max(0, byte_at(stop - 1 - static_cast<std::ptrdiff_t>(i))));
  }
  std::uint32_t bearers = 0, consonants = 0;
  std::uint64_t codes = 0; // of the first SYLLABLE_MOST bytes, the byte before the stop lowest
  for (std::size_t i = 0; i < MOST; ++i) {
    const std::uint8_t part = BYTE_PARTS[window[i]];
    bearers |= static_cast<std::uint32_t>((part & (VowelPart | ModifierPart)) != 0) << i;
    consonants |= static_cast<std::uint32_t>(part == ConsonantPart) << i;
    if (i < SYLLABLE_MOST) codes |= std::uint64_t{SYLLABLE_CODES[window[i]]} << (5 * i);
  }
  const auto vowels = static_cast<unsigned>(std::countr_one(bearers));
  const auto run = static_cast<unsigned>(std::countr_one(consonants >> vowels));
  // The initial: the longest of the last three consonants before the vowels that is one (in
  // "\\fBddi.", the B is the name of troff's font). A vowel alone, as a letter is named or shown
  // (e?, a^.), is no word's slip.
  const std::size_t three = std::size_t{SYLLABLE_CODES[window[vowels + 2]]} << 10 |
                            std::size_t{SYLLABLE_CODES[window[vowels + 1]]} << 5 |
                            SYLLABLE_CODES[window[vowels]];
  const bool of_three = run >= 3 && INITIAL_CODES[three],
             of_two = run >= 2 && INITIAL_CODES[three & 0x3FF],
             of_one = run >= 1 && INITIAL_CODES[three & 0x1F];
  const unsigned initial = of_three ? 3 : of_two ? 2 : of_one ? 1 : 0;
  const unsigned count = vowels + initial;
  // A syllable longer than any of the list's is not looked up.
  if (vowels + run >= MOST || initial == 0 || count > SYLLABLE_MOST) return 0;
  const std::uint64_t letters = codes & ((std::uint64_t{1} << (5 * count)) - 1);
  return word_list_has(letters, count, SYLLABLE_CODES[static_cast<unsigned char>(byte_at(stop))])
             ? 0
             : count;
}

// The letters and modifiers that end at a stop, up to 7 of them, after the stop, as one number:
// for a stop after at least WORD_BYTES of the block, which reads them; 0 where a longer run of
// them ends at it. The eight bytes before the stop are read as one number, the one before the
// stop highest, and each byte's top bit says whether it is a letter or a modifier.
constexpr unsigned WORD_BYTES = 8;
constexpr std::uint64_t EACH = 0x0101010101010101u; // times a byte: that byte in each place
constexpr std::uint64_t TOPS = 0x80 * EACH, LOWS = 0x7F * EACH;

// The top bit of each byte of `bytes` that is `b`.
constexpr std::uint64_t bytes_equal(std::uint64_t bytes, unsigned char b) {
  const std::uint64_t differ = bytes ^ (b * EACH);
  return ~(((differ & LOWS) + LOWS) | differ) & TOPS;
}

inline std::uint64_t run_before(const unsigned char* stop) {
  std::uint64_t bytes;
  std::memcpy(&bytes, stop - WORD_BYTES, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  // A letter of either case is a small one with bit 5 set, from 'a' to 'z', and below 0x80.
  const std::uint64_t small = (bytes & LOWS) | 0x20 * EACH;
  const std::uint64_t letters =
      (small + (0x80 - 'a') * EACH) & ~(small + (0x80 - 'z' - 1) * EACH) & ~bytes & TOPS;
  std::uint64_t in_run = letters;
  for (const char modifier : MODIFIERS)
    in_run |= bytes_equal(bytes, static_cast<unsigned char>(modifier));
  const auto size = static_cast<unsigned>(std::countl_one(in_run | LOWS)) / 8;
  if (size == WORD_BYTES) return 0;
  const std::uint64_t run = size == 0 ? 0 : bytes >> (64 - 8 * size);
  return run | std::uint64_t{*stop} << 56;
}

// Looks at a full stop or question mark that a space, a line's end or the file's end follows,
// and warns of the syllable it ends where the list lacks it; returns whether the list has it, or
// it is none, which the bytes before the stop alone say.
[[gnu::noinline]] bool look_up_syllable(const unsigned char* stop) {
  const unsigned count = unlisted_letters(stop);
  if (count == 0) return true;
  if (!taken_as_tone(stop)) return false;
  // Each warning the automaton gave is at a byte of the word or the one after it.
  const std::string word = word_before(stop + 1);
  const auto event =
      std::lower_bound(file.events.begin(), file.events.end(), offset_of(stop + 1 - word.size()));
  if (event != file.events.end() && *event <= offset_of(stop + 1)) return false;
  const unsigned char* const from = stop - count;
  if (in_comment(from) || escaped(from) || passed_over(stop)) return false;
  if (file.found[Unattested]++ < WARNING_LIMIT)
    hold(line_of(stop), offset_of(stop + 1), false,
         stop_text(bytes_from(from, stop + 1), (std::string("a syllable that the word list ") +
                                                word_list_name() + " does not have")
                                                   .c_str()));
  return false;
}

// The same, for a stop of the block at hand: common in real text ("Ho.", "dde^?"), and most
// often after a word met before, known from its bytes alone.
inline void look_up(const unsigned char* stop, KnownRuns& known_runs) {
  if (stop - file.block < static_cast<std::ptrdiff_t>(WORD_BYTES)) [[unlikely]] {
    look_up_syllable(stop);
    return;
  }
  const std::uint64_t run = run_before(stop);
  std::uint64_t& known = known_runs[(run * 0x9E3779B97F4A7C15u) >> (64 - KNOWN_BITS)];
  if (run != 0 && known == run) return;
  if (look_up_syllable(stop) && run != 0) known = run;
}

// The bytes a sentence's stop may have been read as the tone of: the vowels, either case, and
// the modifiers.
constexpr std::array<bool, 256> TONE_BEARERS = [] {
  std::array<bool, 256> bearers{};
  for (const std::string_view set : {VOWELS, MODIFIERS})
    for (const char c : set) bearers[static_cast<unsigned char>(c)] = true;
  return bearers;
}();

// Whether a vowel or a modifier, a full stop or a question mark, and a space or a newline
// follow each other, as the kernels map them a chunk at a time; with no branch on the bytes, as
// the plain kernel asks it of each.
bool stop_after_vowel(int before, int stop, int after) {
  return before >= 0 && (static_cast<unsigned>(TONE_BEARERS[static_cast<std::size_t>(before)]) &
                         static_cast<unsigned>(stop == '.' || stop == '?') &
                         static_cast<unsigned>(after == ' ' || after == '\n')) != 0;
}

// Finds, in the block at hand, each full stop or question mark after a vowel or a modifier and
// before a space or a line's end; one that ends the block is looked at with the next block's
// first byte.
void find_unattested(const unsigned char* block, std::size_t size) {
  if (file.stop_at_end && stop_after_vowel(byte_at(block - 2), byte_at(block - 1), block[0]))
    look_up_syllable(block - 1);
  file.stop_at_end = is_stop(block[size - 1]);
  if (size >= 2 && stop_after_vowel(byte_at(block - 1), block[0], block[1]))
    look_up_syllable(block);
  // The kernel maps whole chunks from the first boundary of a chunk in memory after the first
  // byte, so that its loads of the chunks' bytes cross none, up to the byte before the last,
  // whose place reads the byte after it; the bytes around them are read a byte at a time.
  KnownRuns& known = word_list_known_runs();
  std::size_t i = 1;
  const std::size_t aligned =
      std::min(size, CHUNK - reinterpret_cast<std::uintptr_t>(block) % CHUNK);
  for (; i < aligned && i + 1 < size; ++i)
    if (stop_after_vowel(block[i - 1], block[i], block[i + 1])) look_up(block + i, known);
  constexpr std::size_t MAPPED = 64;
  std::uint32_t places[MAPPED * CHUNK + PLACES_AFTER];
  while (kernel->map_stops != nullptr && i + CHUNK < size) {
    const std::size_t chunks = std::min(MAPPED, (size - 1 - i) / CHUNK);
    const std::size_t count = kernel->map_stops(block + i, chunks, places);
    for (std::size_t k = 0; k < count; ++k) look_up(block + i + places[k], known);
    i += chunks * CHUNK;
  }
  for (; i + 1 < size; ++i)
    if (stop_after_vowel(block[i - 1], block[i], block[i + 1])) look_up(block + i, known);
}

// Forgets the events before the bytes kept of the blocks before.
void forget_events() {
  const auto kept = std::lower_bound(
      file.events.begin(), file.events.end(),
      file.offset - std::min<unsigned long long>(file.offset, sizeof file.history));
  file.events.erase(file.events.begin(), kept);
  const auto passed = std::find_if(file.passed.begin(), file.passed.end(), [](const auto& line) {
    return line.second + sizeof file.history >= file.offset;
  });
  file.passed.erase(file.passed.begin(), passed);
}

void write_warning(std::string& out, unsigned long long line, const std::string& text) {
  char head[64];
  std::snprintf(head, sizeof head, ":%llu: warning: ", line);
  out += "diaset: ";
  out += file.name;
  out += head;
  out += text;
  out += '\n';
}

} // namespace

std::string start_warnings(const char* name, bool utf8, bool checks_utf8) {
  file.name = name;
  file.started = true;
  file.automaton = utf8 ? &UTF8_AUTOMATON : &VIQR_AUTOMATON;
  file.state = file.automaton->line_start;
  file.utf8 = utf8;
  file.checks_utf8 = checks_utf8;
  file.lines_before = file.lines = 0;
  file.block = file.counted = nullptr;
  file.history_size = 0;
  file.held_count = 0;
  std::fill(std::begin(file.found), std::end(file.found), 0);
  file.offset = 0;
  file.events.clear();
  file.passed.clear();
  file.stop_at_end = file.in_comment = file.commented = false;
  file.asked = ~0ULL;
  file.not_utf8_line = 0;
  file.told_at = nullptr;
  file.utf8_letters = file.viqr_word = false;
  // The list is asked only of VIQR, where a stop may be taken as a tone.
  if (utf8) return {};
  if (const std::string trouble = load_word_list(); !trouble.empty())
    return "diaset: warning: " + trouble + "\n";
  return {};
}

void block_ends(const Input& input) {
  const unsigned char* const block = input.start;
  const auto size = static_cast<std::size_t>(input.end - input.start);
  if (!file.started) return;
  file.told_at = nullptr;
  if (size == 0) return;
  if (reading_done()) {
    if (file.checks_utf8) file.lines_before += count_lines(block, block + size);
    return;
  }
  file.block = file.counted = block;
  file.lines = 0;
  unsigned long long newlines = 0;
  forget_events();
  for (std::size_t done = 0; done < size; done += PART)
    newlines += read_part(block + done, std::min(PART, size - done));
  if (!file.utf8 && have_word_list()) {
    find_unattested(block, size);
    file.in_comment = ends_in_comment(block, size);
  }
  file.lines_before += newlines;
  file.offset += size;
  // The last bytes, for the next block's warnings to quote.
  const std::size_t keep = std::min(size, sizeof file.history);
  const std::size_t kept = std::min(file.history_size, sizeof file.history - keep);
  std::memmove(file.history, file.history + file.history_size - kept, kept);
  std::memcpy(file.history + kept, block + size - keep, keep);
  file.history_size = kept + keep;
  file.block = nullptr;
}

void warn_not_utf8(const Input& input, const unsigned char* bytes, std::size_t size) {
  if (!file.checks_utf8) return;
  // The bytes hold no newline, and end in the block at hand or at its start: its lines are
  // counted on from the last such bytes in it.
  if (file.told_at == nullptr) {
    file.told_at = input.start;
    file.told_lines = 0;
  }
  file.told_lines += count_lines(file.told_at, input.pos);
  file.told_at = input.pos;
  const unsigned long long line = file.lines_before + file.told_lines + 1;
  // One warning a line: a file in another encoding would have one for each letter.
  if (line == file.not_utf8_line) return;
  file.not_utf8_line = line;
  if (file.found[NotUtf8]++ >= WARNING_LIMIT) return;
  std::string text = size == 1 ? "byte" : "bytes";
  for (std::size_t i = 0; i < size; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    text += hex;
  }
  text += size == 1 ? " is" : " are";
  hold(line, file.offset + static_cast<unsigned long long>(input.pos - input.start), false,
       text + " not UTF-8; such bytes on this line are written as \\[uFFFD]; convert a file in "
              "another encoding to UTF-8 first (iconv -t UTF-8)",
       true);
}

void warn_byte_order_mark() {
  if (file.started && file.found[Other]++ < WARNING_LIMIT)
    hold(1, 0, false,
         "a byte-order mark starts the file: it is dropped, as groff would set it as text");
}

void pass_over(const Input& input, const unsigned char* from, const unsigned char* to) {
  if (!file.started) return;
  const auto offset = [&input](const unsigned char* at) {
    return file.offset + static_cast<unsigned long long>(at - input.start);
  };
  // A piece that no newline ends goes on to the next byte, or the place after the file's end.
  file.passed.emplace_back(offset(from), offset(to) - (to[-1] == '\n' ? 1 : 0));
}

// The file's end ends a line for the warnings: the file's last word is read as if a newline
// followed it.
void file_ends() {
  if (reading_done() || file.history_size == 0) return;
  // A newline after the file, with a byte before it that is never read, for the bounds' sake.
  static const unsigned char after_end[3] = {0, 0, '\n'};
  const unsigned char& newline = after_end[2];
  file.block = file.counted = &newline;
  file.lines = 0;
  forget_events();
  const Automaton& a = *file.automaton;
  const std::uint32_t state = a.next[file.state + a.classes[newline]];
  // A backslash that ends the file protects nothing, but no newline either.
  if ((state & EVENT_ROWS) != 0 && byte_at(&newline - 1) != '\\')
    take_event(static_cast<Event>(a.events[a.own_row(state) / a.row_size]), &newline);
  if (file.stop_at_end && !file.utf8 && have_word_list() &&
      stop_after_vowel(byte_at(&newline - 2), byte_at(&newline - 1), newline))
    look_up_syllable(&newline - 1);
  file.block = nullptr;
}

std::string finish_warnings() {
  file_ends();
  file.started = file.checks_utf8 = false;
  std::string out;
  const bool utf8_read_as_viqr = !file.utf8 && file.utf8_letters;
  if (utf8_read_as_viqr) write_warning(out, file.utf8_line, file.utf8_text);
  if (file.utf8 && file.viqr_word && !file.utf8_letters)
    write_warning(out, file.viqr.line, file.viqr.text);
  // In the order of the file, as the kinds are found apart; those of bytes that are not UTF-8,
  // found as the filter reads, after the others of their line, found as each block ends.
  std::stable_sort(file.held, file.held + file.held_count, [](const Held& x, const Held& y) {
    if (x.line != y.line) return x.line < y.line;
    if (x.not_utf8 != y.not_utf8) return y.not_utf8;
    return x.offset < y.offset;
  });
  unsigned said = 0;
  for (unsigned i = 0; i < file.held_count && said < WARNING_LIMIT; ++i) {
    const Held& h = file.held[i];
    if (h.escape && utf8_read_as_viqr) continue;
    write_warning(out, h.line, h.text);
    ++said;
  }
  const unsigned long long all = file.found[Other] + file.found[Unattested] + file.found[NotUtf8] +
                                 (utf8_read_as_viqr ? 0 : file.found[Escape]);
  if (all > said)
    out += std::string("diaset: ") + file.name + ": warning: " + std::to_string(all - said) +
           " more warnings left unsaid\n";
  return out;
}

} // namespace diaset
