#include "stream/troff_line.hpp"

#include <array>

namespace diaset {

namespace {

// What an escape's letter takes after it.
enum class Takes : unsigned char {
  Nothing,        // \e, \&, \c, \(em's kin without arguments
  Name,           // \fB, \*(xx, \n[reg]: one character, two after (, or up to ]
  TwoChars,       // \(em
  Bracketed,      // \[u1EC7]
  Delimited,      // \h'1m': an argument between two of one character
  Size,           // \s: a sign, then a digit, (nn, [n] or a delimited argument
  Comment,        // \": the rest of the line
  JoiningComment, // \#: the rest of the line and its newline
  Escape,         // \E: an escape character itself
  Character,      // \z: the character after it, which may be an escape
};

constexpr unsigned char byte(char c) { return static_cast<unsigned char>(c); }

constexpr std::array<Takes, 256> takes_table() {
  std::array<Takes, 256> takes{};
  for (const char c : std::string_view("f*ngkmMFYV$O")) takes[byte(c)] = Takes::Name;
  takes['('] = Takes::TwoChars;
  takes['['] = Takes::Bracketed;
  for (const char c : std::string_view("AbBCDhHlLNoRSvwxXZ")) takes[byte(c)] = Takes::Delimited;
  takes['s'] = Takes::Size;
  takes['"'] = Takes::Comment;
  takes['#'] = Takes::JoiningComment;
  takes['E'] = Takes::Escape;
  takes['z'] = Takes::Character;
  return takes;
}

constexpr std::array<Takes, 256> TAKES = takes_table();

// Where in an escape the reader stands.
enum class At : unsigned char {
  Text,        // in text, or in a delimited argument
  Escape,      // after a backslash
  Name,        // before an escape's name
  Chars,       // in a name of a fixed length
  Bracket,     // in a name up to ]
  Delimiter,   // before a delimited argument's delimiter
  Size,        // before a size (or its sign)
  SizeChars,   // in a size of two digits
  SizeBracket, // in a size up to ]
  Character,   // before \z's character
  CommentDone, // in a comment: nothing more is read
  JoinedDone,  // in a comment that takes the newline
};

struct Reader {
  At at = At::Text;
  int left = 0; // characters left of a name of fixed length
  // The delimiters of the arguments the reader is in, innermost last; those too deep to keep
  // are counted, and never matched.
  std::array<char, 16> delimiters{};
  std::size_t depth = 0;

  void open_argument(char delimiter) {
    if (depth < delimiters.size()) delimiters[depth] = delimiter;
    ++depth;
    at = At::Text;
  }
  bool closes_argument(char c) const {
    return depth > 0 && depth <= delimiters.size() && delimiters[depth - 1] == c;
  }
  void fixed_length(At where, int length) {
    at = where;
    left = length;
  }
};

void after_escape(Reader& r, char c) {
  switch (TAKES[byte(c)]) {
  case Takes::Nothing: r.at = At::Text; break;
  case Takes::Name: r.at = At::Name; break;
  case Takes::TwoChars: r.fixed_length(At::Chars, 2); break;
  case Takes::Bracketed: r.at = At::Bracket; break;
  case Takes::Delimited: r.at = At::Delimiter; break;
  case Takes::Size: r.at = At::Size; break;
  case Takes::Comment: r.at = At::CommentDone; break;
  case Takes::JoiningComment: r.at = At::JoinedDone; break;
  case Takes::Escape: r.at = At::Escape; break;
  case Takes::Character: r.at = At::Character; break;
  }
}

// A name's characters: a backslash among them starts an escape, as troff reads it.
void in_name(Reader& r, char c) {
  if (c == '\\')
    r.at = At::Escape;
  else if (c == '(')
    r.fixed_length(At::Chars, 2);
  else if (c == '[')
    r.at = At::Bracket;
  else if (c != '+' && c != '-')
    r.at = At::Text; // \n+x steps the register first
}

// \s12, \s+2, \s(12, \s[12], \s'12': unlike a name, a size cut short takes the newline.
void in_size(Reader& r, char c) {
  if (c == '+' || c == '-') return;
  if (c >= '0' && c <= '9')
    r.at = At::Text;
  else if (c == '(')
    r.fixed_length(At::SizeChars, 2);
  else if (c == '[')
    r.at = At::SizeBracket;
  else
    r.open_argument(c);
}

void step(Reader& r, char c) {
  switch (r.at) {
  case At::Text:
    if (r.closes_argument(c))
      --r.depth;
    else if (c == '\\')
      r.at = At::Escape;
    break;
  case At::Escape: after_escape(r, c); break;
  case At::Name: in_name(r, c); break;
  case At::Chars:
    if (c == '\\')
      r.at = At::Escape;
    else if (--r.left == 0)
      r.at = At::Text;
    break;
  case At::SizeChars:
    if (--r.left == 0) r.at = At::Text;
    break;
  case At::Bracket:
  case At::SizeBracket:
    if (c == ']') r.at = At::Text;
    break;
  case At::Delimiter: r.open_argument(c); break;
  case At::Size: in_size(r, c); break;
  case At::Character: r.at = c == '\\' ? At::Escape : At::Text; break;
  case At::CommentDone:
  case At::JoinedDone: break;
  }
}

} // namespace

bool joins_next_line(std::string_view line) {
  Reader r;
  for (const char c : line) step(r, c);
  switch (r.at) {
  case At::CommentDone: return false;
  case At::Escape:
  case At::Delimiter:
  case At::Size:
  case At::SizeChars:
  case At::SizeBracket:
  case At::Character:
  case At::JoinedDone: return true;
  // A name is ended by the newline; an argument it stands in is not.
  case At::Text:
  case At::Name:
  case At::Chars:
  case At::Bracket: return r.depth > 0;
  }
  return false;
}

} // namespace diaset
