// What make-twins.sh needs to make the designed twins, from the tables the filter itself uses:
// "fonts" prints each twin and the TeX Gyre font it is made of ("diasetTR qtmr upright"),
// "encoding" the space's and each letter's PostScript name and its code in the twins, "map"
// each letter's PostScript name and groff's name for its glyph. A twin holds the Vietnamese
// letters and the space alone: it adds no other glyph to the font it stands behind (whose own
// space troff sets), and stays small enough for gropdf to take quickly.
#include "letters/letters.hpp"
#include "render/twins.hpp"
#include "utf8/utf8.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace {

using diaset::Letter;

// The names the TeX Gyre fonts (after the Adobe Glyph List) give the marks, and the canonical
// combining class of each, which orders the marks in groff's name for a glyph.
struct MarkName {
  char mark;
  std::string_view name;
  int order;
};

constexpr MarkName MARK_NAMES[] = {
    {'^', "circumflex", 230}, {'(', "breve", 230},    {'+', "horn", 216},
    {'\'', "acute", 230},     {'`', "grave", 230},    {'?', "hookabove", 230},
    {'~', "tilde", 230},      {'.', "dotbelow", 220}, {'-', "croat", 0},
};

const MarkName& mark_name(char mark) {
  for (const MarkName& m : MARK_NAMES)
    if (m.mark == mark) return m;
  return MARK_NAMES[0];
}

std::string postscript_name(const Letter& letter) {
  std::string name(1, letter.base);
  for (const char mark : {letter.modifier, letter.tone})
    if (mark != 0) name += mark_name(mark).name;
  return name;
}

char32_t combining_code(char mark) {
  for (const diaset::CombiningMark& m : diaset::COMBINING_MARKS)
    if (m.mark == mark) return m.code;
  return 0;
}

// groff's name for a letter's glyph in a font: the letter decomposed, its marks in canonical
// order ("u0065_0323_0302"); the crossed d has no decomposition.
std::string groff_name(const Letter& letter) {
  char32_t codes[3] = {letter.code, 0, 0};
  if (letter.modifier != '-') {
    char first = letter.modifier;
    char second = letter.tone;
    if (first == 0 || (second != 0 && mark_name(second).order < mark_name(first).order))
      std::swap(first, second);
    codes[0] = static_cast<unsigned char>(letter.base);
    codes[1] = first == 0 ? 0 : combining_code(first);
    codes[2] = second == 0 ? 0 : combining_code(second);
  }
  std::string name;
  for (const char32_t code : codes) {
    if (code == 0) break;
    char part[16];
    std::snprintf(part, sizeof part, "%s%04X", name.empty() ? "u" : "_",
                  static_cast<unsigned>(code));
    name += part;
  }
  return name;
}

// The codes of the letters in a twin, from past the space on. The space keeps its own code, and
// afmtodit lists it as a glyph of the twin, as groff lists it in its own fonts: gropdf sets a
// word space as the space of a font beside it, sized by the description's space width, and in a
// twin that held none it had no width (groff 1.24.1 ran words together, 1.22.4 lost a space of
// a run of them).
constexpr std::size_t SPACE_CODE = 32;
constexpr std::size_t FIRST_CODE = 33;

int print(std::string_view table) {
  if (table == "fonts") {
    for (const diaset::Twin& twin : diaset::TWINS)
      std::printf("%s %.*s %s\n", diaset::twin_name(twin).c_str(),
                  static_cast<int>(twin.afm.size()), twin.afm.data(),
                  twin.afm.ends_with('i') ? "italic" : "upright");
  } else if (table == "encoding" || table == "map") {
    if (table == "encoding") std::printf("space %zu\n", SPACE_CODE);
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
      const Letter& letter = diaset::LETTERS[i];
      const std::string value =
          table == "map" ? groff_name(letter) : std::to_string(FIRST_CODE + i);
      std::printf("%s %s\n", postscript_name(letter).c_str(), value.c_str());
    }
  } else {
    std::fprintf(stderr, "Usage: diaset_twin_tables fonts|encoding|map\n");
    return 2;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "diaset_twin_tables: Cannot write output\n");
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) { return print(argc == 2 ? argv[1] : ""); }
