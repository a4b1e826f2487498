// What groff, nroff and mandoc make of letters written as glyph names (-g), fallback drawings
// included.
#include "letters/letters.hpp"
#include "run.hpp"
#include "words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = DIASET_SOURCE_DIR;

// Terminal devices have every letter: through each formatter the VIQR source reads as its UTF-8
// twin, every letter in its place.
void expect_reads_as(const std::string& viqr, const std::string& utf8,
                     const std::vector<std::string>& formatters) {
  const std::vector<std::string> expected = vietnamese_words(text_of(read_file(utf8)));
  ASSERT_GT(expected.size(), 20u);
  const Scratch s;
  for (const std::string& formatter : formatters) {
    const Outcome r = s.run("$DIASET -g " + shell_word(viqr) + " | " + formatter);
    EXPECT_EQ(r.status, 0) << formatter;
    EXPECT_EQ(r.err, "") << formatter;
    EXPECT_EQ(first_word_missing(expected, r.out), "")
        << formatter << ": that word is not where it belongs in\n"
        << r.out;
  }
}

TEST(GlyphNames, TheExampleReadsAsUtf8OnATerminal) {
  // Without hyphenation, so that every word stays whole.
  expect_reads_as(SOURCE + "/examples/sample.viqr", SOURCE + "/examples/sample.utf8",
                  {"nroff -ms -rHY=0 -ww -Tutf8 | sed 's/\x1b\\[[0-9;]*m//g'",
                   "groff -ms -rHY=0 -ww -Tutf8 -P-cbou | less -FRX"});
}

TEST(GlyphNames, AManPageReadsAsUtf8InGroffAndMandoc) {
  expect_reads_as(SOURCE + "/tests/fixtures/viet.1.viqr", SOURCE + "/tests/fixtures/viet.1.utf8",
                  {"groff -man -rHY=0 -ww -Tutf8 -P-cbou", "mandoc -Tutf8 | col -b"});
}

TEST(GlyphNames, TheExamplePrintsWithoutAWarning) {
  const Scratch s;
  const std::string example = shell_word(SOURCE + "/examples/sample.viqr");
  for (const std::string device : {"pdf", "ps"}) {
    const Outcome r = s.run("$DIASET -g " + example + " | groff -ms -ww -T" + device + " | wc -c");
    EXPECT_EQ(r.err, "") << device;
    EXPECT_EQ(r.status, 0) << device;
    EXPECT_GT(std::stol(r.out), 1000) << device;
  }
}

// A character outside ASCII pasted into VIQR, written by name: groff prints it without -k, on a
// terminal and in PDF, with no warning.
TEST(GlyphNames, OtherCharactersInVIQRPrintWithoutPreconv) {
  const Scratch s;
  // Quotes, an apostrophe, an escaped copyright sign, an ellipsis.
  const std::string others = "\xE2\x80\x9C"
                             "caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x99 \\\xC2\xA9 \xE2\x80\xA6";
  s.write("in", others + " Vie^.t\n");
  std::string expected = others;
  expected.erase(expected.find('\\'), 1);
  for (const std::string device : {"utf8", "pdf"}) {
    const Outcome r = s.run("$DIASET -q -g in | groff -ww -T" + device +
                            (device == "pdf" ? " | pdftotext - -" : ""));
    EXPECT_EQ(r.err, "") << device;
    EXPECT_EQ(r.status, 0) << device;
    EXPECT_NE(r.out.find(expected), std::string::npos) << device << ":\n" << r.out;
  }
}

// troff's report, one line per ".tm" in the script, after the fallback definitions.
std::vector<std::string> troff_report(const std::string& script) {
  const Scratch s;
  s.write("script.tr", script);
  const Outcome r = s.run("($DIASET --macros; cat script.tr) | troff -ww -Tps -z");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines;
  std::istringstream out(r.err);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

TEST(Fallbacks, AreExactlyAsWideAsTheirBaseLetter) {
  // The PostScript fonts lack most of the letters, so most of these are fallbacks.
  std::string script;
  for (const char* font : {"TR", "TI", "HB", "CR", "NBI"}) {
    script += ".ft " + std::string(font) + "\n";
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
      const diaset::GlyphName& name = diaset::GLYPH_NAMES[i];
      script += ".nr a \\w\x01" + std::string(name.data(), name.size()) + "\x01\n";
      script += ".nr b \\w\x01" + std::string(1, diaset::LETTERS[i].base) + "\x01\n";
      script +=
          ".tm " + std::string(font) + " " + std::string(name.data(), name.size()) + " \\na \\nb\n";
    }
  }
  const std::vector<std::string> report = troff_report(script);
  ASSERT_EQ(report.size(), 5 * diaset::LETTER_COUNT);
  const std::regex line(R"((\S+) (\S+) (-?\d+) (-?\d+))");
  for (const std::string& r : report) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r, m, line)) << r;
    EXPECT_EQ(m[3], m[4]) << "in " << m[1] << ", " << m[2] << " is not as wide as its letter";
  }
}

TEST(Fallbacks, LeaveTheTextsFontAndHeightAsTheyWere) {
  // A drawing sets its flattened marks at a height of their own and changes no font: after an
  // italic letter with a tilde, \fP goes back to roman; after a capital with stacked marks, the
  // text's height is what it was, set or not.
  const std::vector<std::string> report =
      troff_report(".ft R\n\\fIchu\\[u1EEF]\\fP after\n.tm \\n[.fn] \\n[.height]\n"
                   "\\H'12'\\[u1EA4]\\[u1EB2]\\[u01A0]x\n.tm \\n[.height]\n"
                   "\\H'0'\\[u1EA4]\\[u1EB2]\\[u01A0]x\n.tm \\n[.height]\n");
  EXPECT_EQ(report, (std::vector<std::string>{"TR 0", "12000", "0"}));
}

TEST(Fallbacks, DrawAlikeWhereverTheyStand) {
  // The same letters on three lines, in an italic that lacks them: every line moves alike.
  const Scratch s;
  std::string line = "\\[u1EA1]\\[u1EBD]\\[u1EC9]\\[u1EE5]\\[u1EA0]\\[u1EAD]\\[u1EAF]\\[u1EDB]\n";
  s.write("lines.tr", ".ft PBI\n.nf\n" + line + line + line);
  const Outcome r = s.run("($DIASET --macros; cat lines.tr) | groff -ww -Tps -Z");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> motions(1);
  std::istringstream out(r.out);
  for (std::string command; std::getline(out, command);) {
    if (command[0] == 'h' || command[0] == 'v') motions.back() += command + " ";
    if (command[0] == 'n') motions.emplace_back();
  }
  ASSERT_GE(motions.size(), 3u);
  EXPECT_NE(motions[0], "");
  EXPECT_EQ(motions[1], motions[0]);
  EXPECT_EQ(motions[2], motions[0]);
}

TEST(Fallbacks, LeaveAFontsOwnLetterAloneAndDrawWhatAFontLacks) {
  // What groff sets for one letter: the font's glyph where it has it, else the bare letter and
  // its marks from the font's own glyphs, in every font alike.
  struct Case {
    std::string device, font, letter, glyphs;
  };
  const Case cases[] = {
      {"ps", "TR", "\\[u00FD]", "C'y"},     {"ps", "TI", "\\[u00FD]", "C'y"},
      {"dvi", "TI", "\\[u00FD]", "ty Caa"}, {"ps", "TR", "\\[u1EDD]", "to Cga t,"},
      {"ps", "TI", "\\[u1EA5]", "C^a Caa"},
  };
  const Scratch s;
  for (const Case& c : cases) {
    s.write("letter.tr", ".ft " + c.font + "\n" + c.letter + "\n");
    const Outcome r = s.run("($DIASET --macros; cat letter.tr) | groff -ww -Z -T" + c.device +
                            " | grep '^[Ct]' | tr '\\n' ' '");
    EXPECT_EQ(r.err, "") << c.device << " " << c.font << " " << c.letter;
    EXPECT_EQ(r.out, c.glyphs + " ") << c.device << " " << c.font << " " << c.letter;
  }
}

TEST(Fallbacks, SetNoWarningOnAnyDevice) {
  // Every letter, on every device groff has: drawn where the fonts have the accents, as text
  // where they lack them.
  std::string letters;
  for (const diaset::GlyphName& name : diaset::GLYPH_NAMES)
    letters += std::string(name.data(), name.size()) + "\n";
  const Scratch s;
  s.write("letters.tr", letters);
  for (const std::string device :
       {"ps", "pdf", "dvi", "html", "lj4", "lbp", "utf8", "ascii", "latin1", "cp1047", "X100"}) {
    // A groff built without X has no X devices.
    const std::string groff = "groff -ww -Z -T" + device;
    const Outcome r = s.run("! " + groff + " </dev/null >/dev/null 2>&1 || ($DIASET --macros; " +
                            "cat letters.tr) | " + groff + " >/dev/null");
    EXPECT_EQ(r.err, "") << device;
    EXPECT_EQ(r.status, 0) << device;
  }
}

TEST(Fallbacks, ReadOnTerminalsWithoutTheAccents) {
  // ASCII shows each letter's VIQR spelling; Latin-1 its own letters, and the marks it lacks
  // in VIQR; through a man page read in the C locale, and through the macro file.
  const std::string viqr = "Vie^.t ddu+o+`ng A^' i' o~\n";
  const std::string ascii = "Vie^.t ddu+o+`ng A^' i' o~";
  const std::string latin1 = "Vi\xea.t ddu+o+`ng \xc2' \xed \xf5";
  const Scratch s;
  s.write("text.viqr", viqr);
  s.write("page.viqr", ".TH X 1\n.SH NAME\n" + viqr);
  s.write("text.utf8", "Vi\u1EC7t \u0111\u01B0\u1EDDng \u1EA4 \u00ED \u00F5\n");
  struct Case {
    std::string command, text;
  };
  const Case cases[] = {
      {"$DIASET -g text.viqr | groff -ww -Tascii", ascii},
      {"$DIASET -g text.viqr | groff -ww -Tlatin1", latin1},
      {"groff -Kutf8 -mdiaset -M " + shell_word(DIASET_TMAC_DIR) + " -ww -Tascii text.utf8", ascii},
      {"$DIASET -g page.viqr > page.1 && LANG=C LC_ALL=C MANPAGER=cat man -l page.1", ascii},
  };
  for (const Case& c : cases) {
    const Outcome r = s.run(c.command);
    EXPECT_EQ(r.err, "") << c.command;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.command << " gives\n" << r.out;
  }
}

TEST(MacroFile, SetsAUtf8DocumentWithTheSameDrawings) {
  const Scratch s;
  const std::string utf8 = shell_word(SOURCE + "/examples/sample.utf8");
  const std::string viqr = shell_word(SOURCE + "/examples/sample.viqr");
  const Outcome direct = s.run("groff -Kutf8 -mdiaset -M " + shell_word(DIASET_TMAC_DIR) +
                               " -ms -ww -Tps -Z <" + utf8 + " | grep -v '^x F' >direct");
  EXPECT_EQ(direct.err, "");
  EXPECT_EQ(direct.status, 0);
  const Outcome filtered =
      s.run("$DIASET -g " + viqr + " | groff -ms -ww -Tps -Z | grep -v '^x F' >filtered");
  EXPECT_EQ(filtered.status, 0);
  EXPECT_GT(read_file(s.path("direct")).size(), 5000u);
  EXPECT_TRUE(read_file(s.path("direct")) == read_file(s.path("filtered")))
      << "groff -mdiaset sets the example otherwise than diaset -g";
}

} // namespace
