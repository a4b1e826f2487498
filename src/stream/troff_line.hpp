// How troff reads the end of an input line: whether the newline after it ends it, or is taken
// into an escape that the line leaves unfinished, so that the next line joins it.
#pragma once

#include <array>
#include <cstddef>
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

// How a text that troff reads ends, read a piece at a time as it is written, whatever the
// length of its lines: its last line, the one its last newline ends where it ends in one.
class TextEnd {
public:
  void read(std::string_view text);
  // Whether the text is empty or ends in a newline.
  bool ends_line() const { return ends_line_; }
  const LineReader& last_line() const { return ends_line_ ? ended_ : open_; }

private:
  LineReader open_;  // the line the text ends in, that no newline has ended yet
  LineReader ended_; // the line the last newline ended
  bool ends_line_ = true;
};

} // namespace diaset
