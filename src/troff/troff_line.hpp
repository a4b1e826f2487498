// How troff reads a line: whether the newline after it ends it, or is taken into an escape that
// the line leaves unfinished, so that the next line joins it; and whether it is a request that
// names the input file, whose name is never text.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace diaset {

// Where troff stands in the line read so far: in text or in an escape, and in which delimited
// arguments.
struct LineReader {
  unsigned char at = 0; // where in an escape (troff_line.cpp)
  int left = 0;         // characters left of a name of fixed length
  // The delimiters of the arguments the reader is in, innermost last; those too deep to keep
  // are counted, and never matched.
  std::array<char, 16> delimiters{};
  std::size_t depth = 0;
  bool begun = false; // whether the line has a byte
  char first = 0;     // and its first

  // Reads on through more of the line, which holds no newline.
  void read(std::string_view text);
  // Whether troff joins the line that follows to this one: the line ends in a continuation (an
  // odd backslash), in a comment that takes the newline (\#), or inside an escape that the
  // newline does not end, such as a motion whose closing delimiter is missing (\h'1). An escape
  // name cut short (\f, \(x, \[ab) is ended by the newline, with troff's error.
  bool joins_next_line() const;
  // Whether the line is a request, whose arguments a newline ends.
  bool is_request() const { return first == '.' || first == '\''; }
};

// How a text that troff reads ends, given a piece at a time as it is written, whatever the
// length of its lines: its last line, the one its last newline ends where it ends in one. Only
// what may be that line is kept, and read when asked.
class TextEnd {
public:
  void add(std::string_view text);
  // Whether the text is empty or ends in a newline.
  bool ends_line() const { return ends_line_; }
  LineReader last_line() const { return ends_line_ ? ended_.whole() : open_.whole(); }

private:
  // A line: its first bytes read, and those after them kept, up to a bound, to be read if asked.
  struct Line {
    LineReader start;
    std::string rest;
    void add(std::string_view text);
    void clear();
    LineReader whole() const;
  };
  Line open_;  // the line the text ends in, that no newline has ended yet
  Line ended_; // the line the last newline ended
  bool ends_line_ = true;
};

// A request that names the file and line troff reads, as soelim, tbl and others write it (.lf 1
// ./note.viqr), passes as it stands, from the blank after its name to its newline: a file name
// is never a Vietnamese word, nor its marks a slip. A line is read for one from its start, a
// byte at a time: a control character, any blanks, "lf", then a blank.
enum class NamingLine : unsigned char {
  Start,   // at a line's start
  Control, // after its control character, and any blanks
  L,       // after the l
  F,       // after lf
  Named,   // at the blank after lf: the line passes as it stands, to its newline
  Other,   // any other line, up to its newline
  COUNT
};

inline constexpr std::string_view CONTROL_CHARACTERS = ".'";
inline constexpr std::string_view BLANKS = " \t";

// Where each byte takes a line read for a request that names a file: in the header, as the
// byte-by-byte path asks it of every byte.
using NamingTable =
    std::array<std::array<NamingLine, 256>, static_cast<std::size_t>(NamingLine::COUNT)>;

constexpr NamingTable naming_steps() {
  NamingTable next{};
  const auto row = [&](NamingLine state) -> auto& { return next[static_cast<std::size_t>(state)]; };
  for (std::size_t state = 0; state < next.size(); ++state) {
    next[state].fill(NamingLine::Other);
    next[state]['\n'] = NamingLine::Start;
  }
  for (const char c : CONTROL_CHARACTERS)
    row(NamingLine::Start)[static_cast<unsigned char>(c)] = NamingLine::Control;
  for (const char c : BLANKS) {
    row(NamingLine::Control)[static_cast<unsigned char>(c)] = NamingLine::Control;
    row(NamingLine::F)[static_cast<unsigned char>(c)] = NamingLine::Named;
  }
  row(NamingLine::Control)['l'] = NamingLine::L;
  row(NamingLine::L)['f'] = NamingLine::F;
  row(NamingLine::Named).fill(NamingLine::Named);
  row(NamingLine::Named)['\n'] = NamingLine::Start;
  return next;
}

inline constexpr NamingTable NAMING_STEPS = naming_steps();

// The state after a byte.
inline NamingLine next_naming(NamingLine state, unsigned char byte) {
  return NAMING_STEPS[static_cast<std::size_t>(state)][byte];
}

// What the bytes of a line from its start up to `end` say of it.
enum class Naming : unsigned char { No, Yes, NotYet };
Naming names_file(const unsigned char* line, const unsigned char* end);

// The name of the request, whose two bytes the walks' maps look for: rare in text, so that a walk
// stops seldom to look back at the start of the line they are in.
inline constexpr std::string_view NAMING_REQUEST = "lf";

// Where the request's name is among some bytes, as the walks' maps have it, for those the kernel
// does not map: each place, from `from`, given to `found`; the byte after the last is read. The
// C library's search for the name's second byte reads many bytes at once: compared at every
// byte, the name took a fifth of the time of the UTF-8 walk's byte-at-a-time maps. An f, which
// no Vietnamese word is spelled with, is rarer in text than an l, and each place it stops at
// costs a call, whose end the processor mispredicts.
template <class Found>
void find_naming_requests(const unsigned char* from, std::size_t size, Found found) {
  const unsigned char* const end = from + size + 1;
  for (const unsigned char* at = from + 1; at < end; ++at) {
    at = static_cast<const unsigned char*>(
        std::memchr(at, NAMING_REQUEST[1], static_cast<std::size_t>(end - at)));
    if (at == nullptr) return;
    if (at[-1] == NAMING_REQUEST[0]) found(static_cast<std::size_t>(at - 1 - from));
  }
}

// The start of the line that a request's name at a place starts, as far as the bytes from `floor`
// tell: its control character, after a newline and before any blanks; nullptr where the name
// starts no line.
const unsigned char* naming_line_start(const unsigned char* name, const unsigned char* floor);

} // namespace diaset
