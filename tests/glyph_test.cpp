// Letters as groff glyph names (-g): what is written for them.
#include "driver/scan.hpp"
#include "forms.hpp"
#include "letters/letters.hpp"
#include "render/glyph.hpp"
#include "render/prologue.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = DIASET_SOURCE_DIR;

// Renders with glyph names, and puts the default form back after.
std::string render_glyphs(std::string_view input, std::size_t block = SIZE_MAX) {
  return render(input, diaset::InputForm::Viqr, diaset::LetterForm::GlyphName, block);
}

TEST(GlyphNames, EachLetterIsOneGlyphNameAndAllElseIsAsWithoutThem) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"Vie^.t Nam", R"(Vi\[u1EC7]t Nam)"},
      {"ddu+o+`ng", R"(\[u0111]\[u01B0]\[u1EDD]ng)"},
      {"dd dD Dd DD ddd d", R"(\[u0111] \[u0111] \[u0110] \[u0110] \[u0111]d d)"},
      {"a' a` a? a~ a. a^ a( o+", R"(\[u00E1] \[u00E0] \[u1EA3] \[u00E3] \[u1EA1] \[u00E2])"
                                  R"( \[u0103] \[u01A1])"},
      {"A(. I? y~ U+'", R"(\[u1EB6] \[u1EC8] \[u1EF9] \[u1EE8])"},
      // One modifier, then one tone; what they leave is copied.
      {"a^^ a'^ a'' a^(' o+x", R"(\[u00E2]^ \[u00E1]^ \[u00E1]' \[u00E2](' \[u01A1]x)"},
      // A modifier that does not fit its vowel is copied, and the tone after it too.
      {"u^ e( i+' Y^'", "u^ e( i+' Y^'"},
      // Escapes and everything else in ASCII as without glyph names.
      {R"(\a' a\' \dd \\ x\)", R"(a' a' dd \ x)"},
      {"'`?~.^+( \n.TL", "'`?~.^+( \n.TL"},
      // Every other character by groff's name for it, as -u -g writes it, escaped or not; a
      // letter in UTF-8 is named so too, and a mark after a character is no letter's.
      {"\xE2\x80\x9CVie^.t Nam\xE2\x80\x9D caf\xC3\xA9 \\\xE2\x80\x94 \xF0\x9F\x98\x80",
       R"(\[u201C]Vi\[u1EC7]t Nam\[u201D] caf\[u00E9] \[u2014] \[u1F600])"},
      {"a\xC2\xA0"
       "b\xC2\xAD"
       "c e\xCC\x81 \xE2\x80\x99' \xC3\xA9'",
       R"(a\~b\%c e\[u0301] \[u2019]' \[u00E9]')"},
      // Bytes that are not UTF-8 as they came, which groff reads as Latin-1.
      {"caf\xE9 \xff \xE2\x80x \\\xE9", "caf\xE9 \xff \xE2\x80x \xE9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_glyphs(c.input), c.output) << c.input;
    // The fast path and the byte-by-byte one agree.
    EXPECT_EQ(render_glyphs(c.input, 1), c.output) << c.input;
  }
  // The default form is untouched by having rendered glyph names, and keeps every other
  // character's bytes as they came.
  EXPECT_EQ(render("a'"), R"(a\h'-0.50m'\z\'\h'0.50m')");
  const std::string others = "\xE2\x80\x9C"
                             "caf\xC3\xA9\xE2\x80\x9D \xE9";
  EXPECT_EQ(render(others), others);
}

TEST(GlyphNames, TheFastPathAgreesOverTheExampleAtEveryBlockSize) {
  std::string text = read_file(SOURCE + "/examples/sample.viqr");
  for (int i = 0; i < 30; ++i) text += "Ngu+o+`i dde^'n \\\\ \\dd DD a^^ 'x u+o+~ ";
  const std::string whole = render_glyphs(text, 1);
  for (const std::size_t block :
       {std::size_t{2}, std::size_t{3}, std::size_t{49}, std::size_t{4096}, SIZE_MAX})
    EXPECT_EQ(render_glyphs(text, block), whole) << "blocks of " << block;
}

TEST(Prologue, IsOneMacroThatNoLineOfItsOwnEnds) {
  // The prologue is stored as one macro: a line of the body that starts with ".." (a nested
  // macro's end) would end it early, and groff would run the rest as text, for ever.
  std::istringstream lines{std::string(diaset::prologue())};
  std::vector<std::string> ends;
  bool opened = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".de diaset-prologue") opened = true;
    if (opened && line.starts_with("..")) ends.push_back(line);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(ends, std::vector<std::string>{".."});
  EXPECT_NE(diaset::prologue().find("\n..\n.ec\n"), std::string_view::npos);
}

} // namespace
