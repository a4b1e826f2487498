#include "render/prologue.hpp"

#include "hyphenation/exceptions.hpp"
#include "render/capitals.hpp"
#include "render/glyph.hpp"
#include "render/twins.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace diaset {

// The macros that give PDF bookmarks and document information their letters, kept in
// src/render/bookmarks.tmac and embedded by the build.
extern const std::string_view BOOKMARKS;

namespace {

// The frame that lets groff read the definitions whole and mandoc pass over them. mandoc sets
// glyph names itself and needs none of them; but it checks the escapes of every line it reads,
// skipped or not, and a groff request it does not know, read before .TH or .Dd, starts the page
// without its header. So the definitions are stored as a macro with escapes off, as mandoc
// stores it too, and only groff runs it: \n(.x, groff's major version, is 0 in mandoc. groff
// reads them with compatibility mode off (-C reads no long name), and the frame gives the mode
// back as it found it. Only the frame's own lines, in two-letter names, are read in that mode.
constexpr std::string_view OPENING =
    R"(.\" diaset: groff definitions for Vietnamese letters written as glyph names.
.if \n(.x .do nr diaset-C 0
.if \n(.C .do nr diaset-C 1
.if \n(.x .cp 0
.eo
.de diaset-prologue
)";

constexpr std::string_view CLOSING = R"(..
.ec
.if \n(.x .diaset-prologue
.rm diaset-prologue
.if \n(.x .cp \n[diaset-C]
.if \n(.x .do rr diaset-C
)";

// The prologue is one macro, which a nested macro's ".." would end: each macro it defines ends
// with .diaset-end instead, an empty string that troff calls where a definition ends.
constexpr std::string_view NESTING = ".ds diaset-end\n";
constexpr std::string_view NESTING_END = ".rm diaset-end\n";

// Vietnamese is written in syllables, never split at a line's end; but English patterns split
// some syllables written without marks ("ngh-inh"). A word given as a hyphenation exception
// without hyphens is never hyphenated: one for each such syllable keeps it whole, matched
// whatever its case, and leaves the document's language and patterns to every other word. They
// belong to the language in force, and there is none where groff 1.22 fails to load its start-up
// files (-C -Tpdf): then there are none.
constexpr std::string_view HYPHENATION =
    R"(.\" Syllables the hyphenation patterns would split, kept whole.
.de diaset-exceptions diaset-end
)";
constexpr std::string_view HYPHENATION_END = R"(.diaset-end
.if !'\n[.hla]'' .diaset-exceptions
.rm diaset-exceptions
)";

// mandoc reads the macro with escapes off, and would take a comment line for a request named
// \"; so a comment there is groff's \#, which takes its line with it.
std::string macro_body(std::string text) {
  for (std::size_t at = 0; (at = text.find(".\\\"", at)) != std::string::npos; at += 2)
    if (at == 0 || text[at - 1] == '\n') text.replace(at, 3, "\\#");
  return text;
}

std::string make_prologue() {
  std::string body(NESTING);
  body += fallback_definitions();
  body += HYPHENATION;
  body += syllable_exceptions();
  body += HYPHENATION_END;
  body += twin_declarations();
  body += capital_definitions();
  body += BOOKMARKS;
  body += NESTING_END;
  return std::string(OPENING) + macro_body(body) + std::string(CLOSING);
}

// The bytes troff takes in a file name: a control character or a byte from 0x80 to 0x9F it
// reads as invalid input, and a newline would end the request.
constexpr std::array<bool, 256> name_bytes() {
  std::array<bool, 256> takes{};
  takes['\t'] = true;
  for (int c = ' '; c < 0x7F; ++c) takes[static_cast<std::size_t>(c)] = true;
  for (int c = 0xA0; c <= 0xFF; ++c) takes[static_cast<std::size_t>(c)] = true;
  return takes;
}

constexpr std::array<bool, 256> NAME_BYTES = name_bytes();

// How many bytes the UTF-8 character a byte starts holds at most: 1 for ASCII and for any byte
// that starts none.
constexpr std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string_view prologue() {
  static const std::string text = make_prologue();
  return text;
}

// Each groff reads .lf's name its own way. 1.22 and 1.23 take a name up to the first space;
// 1.24 takes the rest of the line, less one leading quote. All three read \\ as a backslash and
// no other escape. A character with a byte troff cannot take stands as one "?", so that a
// UTF-8 name keeps its other letters whole. mandoc calls .lf insecure: groff alone reads it.
std::string file_start(std::string_view name) {
  std::string text = ".if \\n(.x .lf 1 ";
  if (!name.empty() && (name[0] == '"' || name[0] == ' ')) text += '"';
  for (std::size_t i = 0; i < name.size();) {
    std::size_t size = 1;
    const auto lead = static_cast<unsigned char>(name[i]);
    while (size < utf8_length(lead) && i + size < name.size() &&
           (static_cast<unsigned char>(name[i + size]) & 0xC0) == 0x80)
      ++size;
    const std::string_view character = name.substr(i, size);
    i += size;
    if (!std::all_of(character.begin(), character.end(),
                     [](char c) { return NAME_BYTES[static_cast<unsigned char>(c)]; })) {
      text += '?';
      continue;
    }
    if (character == "\\") text += '\\';
    text += character;
  }
  return text + "\n";
}

} // namespace diaset
