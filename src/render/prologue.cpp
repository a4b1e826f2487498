#include "render/prologue.hpp"

#include "render/glyph.hpp"

#include <string>

namespace diaset {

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

// Vietnamese is written in syllables, never split at a line's end; a language with no patterns
// hyphenates nothing. groff's language is one for the whole run, and no macro package sets it.
constexpr std::string_view HYPHENATION =
    R"(.\" No hyphenation within syllables, unless the document keeps its own: -rdiaset-hyphenate=1.
.if !r diaset-hyphenate .nr diaset-hyphenate 0
.if !\n[diaset-hyphenate] .hla vi
)";

// mandoc reads the macro with escapes off, and would take a comment line for a request named
// \"; so a comment there is groff's \#, which takes its line with it.
std::string macro_body(std::string text) {
  for (std::size_t at = 0; (at = text.find(".\\\"", at)) != std::string::npos; at += 2)
    if (at == 0 || text[at - 1] == '\n') text.replace(at, 3, "\\#");
  return text;
}

std::string make_prologue() {
  std::string body(fallback_definitions());
  body += HYPHENATION;
  return std::string(OPENING) + macro_body(body) + std::string(CLOSING);
}

} // namespace

std::string_view prologue() {
  static const std::string text = make_prologue();
  return text;
}

} // namespace diaset
