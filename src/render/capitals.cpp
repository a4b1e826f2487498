#include "render/capitals.hpp"

#include "letters/letters.hpp"

#include <cctype>
#include <cstdio>

namespace diaset {

namespace {

// groff 1.23's .stringup upper-cases every letter of a string, those of the glyph names in it
// too: \[u00F4] becomes \[U00F4], which names no glyph. That name is defined as the capital's
// glyph, for each letter, small or capital: -man -rCS=1 upper-cases section headings this way,
// and mdoc what it capitalizes. Its .stringdown makes \[u00f4] of \[u00D4], defined as the small
// letter's glyph: mdoc lower-cases each section heading so, to compare it with the sections it
// knows and for its bookmark. A bookmark's title takes the code of the letter meant. mom's .CAPS,
// and its running heads in capitals, translate (.tr) the small letters of ASCII and Latin-1 to
// capitals in CONVERT_CASE, which LC_TO_CAPS and CAPS_TO_LC call: it translates the Vietnamese
// letters too, once however often the definitions are read. Where mom is not loaded, or they
// were added before, those lines run once and do nothing.
constexpr std::string_view DEFINITIONS =
    R"(.\" Capitals and small letters where groff (.stringup, .stringdown) or mom (.CAPS) changes case.
.de diaset-capital diaset-end
.char \[U\\$1] \[u\\$2]
.char \[U\\$2] \[u\\$2]
.if \\n[diaset-stringdown] .diaset-small \\$1 \\$1
.if \\n[diaset-stringdown] .diaset-small \\$2 \\$1
.as diaset-capitals \[u\\$1]\[u\\$2]
.as diaset-smalls \[u\\$1]\[u\\$1]
.ds diaset-capital-\\$3 \\$4
.ds diaset-small-\\$4 \\$3
.shift 4
.if \\n(.$ .diaset-capital \\$@
.diaset-end
.de diaset-small diaset-end
.ds diaset-name u\\$1
.stringdown diaset-name
.if !'\\*[diaset-name]'u\\$1' .char \[\\*[diaset-name]] \[u\\$2]
.diaset-end
.nr diaset-stringdown (\n(.x>1):(\n(.y>22)
.ds diaset-capitals
.ds diaset-smalls
)";

constexpr std::string_view DEFINITIONS_END = R"(.rm diaset-capital
.rm diaset-small
.rm diaset-name
.rr diaset-stringdown
.if d CONVERT_CASE .if !r diaset-mom .am CONVERT_CASE diaset-end
.if '\\$0'LC_TO_CAPS' .tr \\*[diaset-capitals]
.if '\\$0'CAPS_TO_LC' .tr \\*[diaset-smalls]
.diaset-end
.if d CONVERT_CASE .nr diaset-mom 1
)";

// How many letters a line of the macro's calls takes.
constexpr std::size_t LETTERS_A_LINE = 3;

// The capital of a letter: the letter of its capital base with the same marks.
std::size_t capital(const Letter& letter) {
  return static_cast<std::size_t>(letter_of(std::toupper(static_cast<unsigned char>(letter.base)),
                                            letter.modifier, letter.tone));
}

// A small letter and its capital as the macro takes them: their codes as groff's names have them,
// then in decimal, by which a bookmark's title looks one up from the other.
std::string pair(const Letter& small, const Letter& capital) {
  char text[48];
  std::snprintf(text, sizeof text, " %04X %04X %u %u", static_cast<unsigned>(small.code),
                static_cast<unsigned>(capital.code), static_cast<unsigned>(small.code),
                static_cast<unsigned>(capital.code));
  return text;
}

} // namespace

std::string capital_definitions() {
  std::string text(DEFINITIONS);
  std::size_t on_line = 0;
  for (const Letter& letter : LETTERS) {
    const Letter& upper = LETTERS[capital(letter)];
    if (upper.code == letter.code) continue;
    text += on_line == 0 ? ".diaset-capital" : "";
    text += pair(letter, upper);
    if (++on_line == LETTERS_A_LINE) {
      text += '\n';
      on_line = 0;
    }
  }
  if (on_line != 0) text += '\n';
  return text + std::string(DEFINITIONS_END);
}

} // namespace diaset
