// troff's escapes: what each one's letter takes after it, as groff 1.22 to 1.24 read them
// (`\v'1m'` a delimited argument, `\fB` a name, `\s12` a size). One table, which whatever reads
// troff's lines asks.
#pragma once

#include <array>
#include <string_view>

namespace diaset {

// What an escape's letter takes after it.
enum class EscapeArgument : unsigned char {
  Nothing,        // \e, \&, \c, and every letter not named below
  Name,           // \fB, \*(xx, \n[reg]: one character, two after (, or up to ]
  TwoChars,       // \(em
  Bracketed,      // \[u1EC7]
  Delimited,      // \h'1m': an argument between two of one character
  Size,           // \s: a sign, then a digit, (nn, [n] or a delimited argument
  Comment,        // \": the rest of the line
  JoiningComment, // \#: the rest of the line and its newline
  AnotherEscape,  // \E: an escape starts again, as after a backslash
  Character,      // \z: the character after it, which may be an escape
};

// The letters of the escapes that take a name, and those that take a delimited argument.
inline constexpr std::string_view NAMED_ESCAPES = "f*ngkmMFYV$O";
inline constexpr std::string_view DELIMITED_ESCAPES = "AbBCDhHlLNoRSvwxXZ";

inline constexpr std::array<EscapeArgument, 256> ESCAPE_ARGUMENTS = [] {
  std::array<EscapeArgument, 256> takes{};
  const auto at = [&](char c) -> EscapeArgument& { return takes[static_cast<unsigned char>(c)]; };
  for (const char c : NAMED_ESCAPES) at(c) = EscapeArgument::Name;
  for (const char c : DELIMITED_ESCAPES) at(c) = EscapeArgument::Delimited;
  at('(') = EscapeArgument::TwoChars;
  at('[') = EscapeArgument::Bracketed;
  at('s') = EscapeArgument::Size;
  at('"') = EscapeArgument::Comment;
  at('#') = EscapeArgument::JoiningComment;
  at('E') = EscapeArgument::AnotherEscape;
  at('z') = EscapeArgument::Character;
  return takes;
}();

// What the escape whose letter is a byte takes after it.
constexpr EscapeArgument escape_argument(unsigned char letter) { return ESCAPE_ARGUMENTS[letter]; }

} // namespace diaset
