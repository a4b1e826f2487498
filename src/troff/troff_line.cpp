#include "troff/troff_line.hpp"

#include "troff/escapes.hpp"

#include <cstring>

namespace diaset {

namespace {

constexpr unsigned char byte(char c) { return static_cast<unsigned char>(c); }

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

At where(const LineReader& r) { return static_cast<At>(r.at); }
void go(LineReader& r, At at) { r.at = static_cast<unsigned char>(at); }

void open_argument(LineReader& r, char delimiter) {
  if (r.depth < r.delimiters.size()) r.delimiters[r.depth] = delimiter;
  ++r.depth;
  go(r, At::Text);
}

bool closes_argument(const LineReader& r, char c) {
  return r.depth > 0 && r.depth <= r.delimiters.size() && r.delimiters[r.depth - 1] == c;
}

void fixed_length(LineReader& r, At at, int length) {
  go(r, at);
  r.left = length;
}

void after_escape(LineReader& r, char c) {
  switch (escape_argument(byte(c))) {
  case EscapeArgument::Nothing: go(r, At::Text); break;
  case EscapeArgument::Name: go(r, At::Name); break;
  case EscapeArgument::TwoChars: fixed_length(r, At::Chars, 2); break;
  case EscapeArgument::Bracketed: go(r, At::Bracket); break;
  case EscapeArgument::Delimited: go(r, At::Delimiter); break;
  case EscapeArgument::Size: go(r, At::Size); break;
  case EscapeArgument::Comment: go(r, At::CommentDone); break;
  case EscapeArgument::JoiningComment: go(r, At::JoinedDone); break;
  case EscapeArgument::AnotherEscape: go(r, At::Escape); break;
  case EscapeArgument::Character: go(r, At::Character); break;
  }
}

// A name's characters: a backslash among them starts an escape, as troff reads it.
void in_name(LineReader& r, char c) {
  if (c == '\\')
    go(r, At::Escape);
  else if (c == '(')
    fixed_length(r, At::Chars, 2);
  else if (c == '[')
    go(r, At::Bracket);
  else if (c != '+' && c != '-')
    go(r, At::Text); // \n+x steps the register first
}

// \s12, \s+2, \s(12, \s[12], \s'12': unlike a name, a size cut short takes the newline.
void in_size(LineReader& r, char c) {
  if (c == '+' || c == '-') return;
  if (c >= '0' && c <= '9')
    go(r, At::Text);
  else if (c == '(')
    fixed_length(r, At::SizeChars, 2);
  else if (c == '[')
    go(r, At::SizeBracket);
  else
    open_argument(r, c);
}

void step(LineReader& r, char c) {
  switch (where(r)) {
  case At::Text:
    if (closes_argument(r, c))
      --r.depth;
    else if (c == '\\')
      go(r, At::Escape);
    break;
  case At::Escape: after_escape(r, c); break;
  case At::Name: in_name(r, c); break;
  case At::Chars:
    if (c == '\\')
      go(r, At::Escape);
    else if (--r.left == 0)
      go(r, At::Text);
    break;
  case At::SizeChars:
    if (--r.left == 0) go(r, At::Text);
    break;
  case At::Bracket:
  case At::SizeBracket:
    if (c == ']') go(r, At::Text);
    break;
  case At::Delimiter: open_argument(r, c); break;
  case At::Size: in_size(r, c); break;
  case At::Character: go(r, c == '\\' ? At::Escape : At::Text); break;
  case At::CommentDone:
  case At::JoinedDone: break;
  }
}

} // namespace

const unsigned char* naming_line_start(const unsigned char* name, const unsigned char* floor) {
  const unsigned char* at = name;
  while (at > floor && BLANKS.find(static_cast<char>(at[-1])) != std::string_view::npos) --at;
  if (at - floor < 2 || at[-2] != '\n' ||
      CONTROL_CHARACTERS.find(static_cast<char>(at[-1])) == std::string_view::npos)
    return nullptr;
  return at - 1;
}

Naming names_file(const unsigned char* line, const unsigned char* end) {
  NamingLine state = NamingLine::Start;
  for (const unsigned char* at = line; at < end; ++at) {
    state = next_naming(state, *at);
    if (state == NamingLine::Named) return Naming::Yes;
    if (state == NamingLine::Other || state == NamingLine::Start) return Naming::No;
  }
  return Naming::NotYet;
}

void LineReader::read(std::string_view text) {
  if (!begun && !text.empty()) {
    begun = true;
    first = text[0];
  }
  for (std::size_t i = 0; i < text.size();) {
    // In text outside every argument only a backslash changes anything, and in a comment
    // nothing does: a long line of text is passed over a run at a time.
    if (where(*this) == At::CommentDone || where(*this) == At::JoinedDone) return;
    if (where(*this) == At::Text && depth == 0) {
      i = text.find('\\', i);
      if (i == std::string_view::npos) return;
    }
    step(*this, text[i++]);
  }
}

bool LineReader::joins_next_line() const {
  switch (where(*this)) {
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
  case At::Bracket: return depth > 0;
  }
  return false;
}

void TextEnd::Line::add(std::string_view text) {
  // Most lines are short, and the last ones are read only where asked; a long one is read as it
  // comes, so that what is kept stays small.
  constexpr std::size_t MOST_KEPT = 4096;
  rest += text;
  if (rest.size() <= MOST_KEPT) return;
  start.read(rest);
  rest.clear();
}

void TextEnd::Line::clear() {
  start = LineReader{};
  rest.clear();
}

LineReader TextEnd::Line::whole() const {
  LineReader line = start;
  line.read(rest);
  return line;
}

void TextEnd::add(std::string_view text) {
  if (text.empty()) return;
  const auto* const data = text.data();
  const auto* const last = static_cast<const char*>(memrchr(data, '\n', text.size()));
  ends_line_ = text.back() == '\n';
  if (last == nullptr) return open_.add(text);
  // The line the last newline ends: all of it here, or the rest of the open one.
  const auto* const before =
      static_cast<const char*>(memrchr(data, '\n', static_cast<std::size_t>(last - data)));
  if (before == nullptr) {
    open_.add(std::string_view(data, last));
    std::swap(ended_, open_);
  } else {
    ended_.clear();
    ended_.add(std::string_view(before + 1, last));
  }
  open_.clear();
  open_.add(std::string_view(last + 1, data + text.size()));
}

} // namespace diaset
