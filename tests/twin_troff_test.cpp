// The designed twins in print: the letters a font lacks are set from its twin, made by the build
// (fonts/) and named to groff with -F; everything else prints as it did, and where groff finds
// no twin nothing changes.
#include "letters/letters.hpp"
#include "render/twins.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"
#include "words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string SOURCE = DIASET_SOURCE_DIR;
const std::string SITE_FONT = DIASET_SITE_FONT;
// The folders as the shell reads them.
const std::string SITE = shell_word(SITE_FONT);
const std::string MACRO_DIR = shell_word(DIASET_TMAC_DIR);

#define SKIP_WITHOUT_TWINS()                                                                       \
  if (!DIASET_TWINS_BUILT)                                                                         \
  GTEST_SKIP() << "the build made no twins: it needs TeX Gyre and t1utils (Debian: tex-gyre, "     \
                  "t1utils)"

// The prologue's lines that declare the twins, and the prologue without them.
const std::string DECLARATIONS = "^\\.if F " + std::string(diaset::TWIN_PREFIX);
const std::string UNDECLARED = "grep -v '" + DECLARATIONS + "'";

std::string glyph(std::size_t letter) {
  return std::string(diaset::GLYPH_NAMES[letter].data(), diaset::GLYPH_NAMES[letter].size());
}

// The PostScript name of a twin, as its font description gives it.
std::string internal_name(const diaset::Twin& twin) {
  std::smatch m;
  const std::string description = read_file(SITE_FONT + "/devps/" + diaset::twin_name(twin));
  return std::regex_search(description, m, std::regex("\ninternalname (\\S+)")) ? m[1].str() : "";
}

// A font's family and style, as groff's -f and .sty take them: HNBI is HN and BI.
std::pair<std::string, std::string> family_and_style(std::string_view font) {
  const std::size_t style = font.ends_with("BI") ? 2 : 1;
  return {std::string(font.substr(0, font.size() - style)),
          std::string(font.substr(font.size() - style))};
}

// groff's intermediate output, one entry for each output line: its commands, each glyph named
// with the font it is set in ("TR:Ce"), motions and drawings as they are (but colours).
std::vector<std::string> set_lines(const std::string& intermediate) {
  std::vector<std::string> lines(1);
  std::map<std::string, std::string> mounted;
  std::string font;
  std::istringstream commands(intermediate);
  for (std::string c; std::getline(commands, c);) {
    std::smatch m;
    if (std::regex_match(c, m, std::regex("x font (\\d+) (\\S+)"))) {
      mounted[m[1]] = m[2];
    } else if (c[0] == 'f') {
      font = mounted[c.substr(1)];
    } else if (c[0] == 'n') {
      lines.emplace_back();
    } else if (c[0] == 'C' || c[0] == 'c' || c[0] == 't' || c[0] == 'N') {
      lines.back() += font + ":" + c + " ";
    } else if (c[0] == 'h' || c[0] == 'v' || c[0] == 'H' || (c[0] == 'D' && c[1] != 'F')) {
      lines.back() += c + " ";
    }
  }
  return lines;
}

// Whether a line of set_lines() is one glyph set in the font, and nothing else but motions.
bool one_glyph_in(const std::string& line, const std::string& font) {
  const std::string motions = "([hv]-?\\d+ |H\\d+ )*";
  return std::regex_match(line, std::regex(motions + font + ":C\\S+ " + motions));
}

// Each letter on a line of its own, in each font that has a twin, each with troff's report of
// its width and of its width in the twin: COUNT lines, a font's letters together.
const std::size_t COUNT = std::size(diaset::TWINS) * diaset::LETTER_COUNT;

std::string letters_script() {
  std::string script = ".nf\n";
  for (const diaset::Twin& twin : diaset::TWINS) {
    script += ".ft " + std::string(twin.font) + "\n";
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i)
      script += glyph(i) + "\n.nr a \\w\x01" + glyph(i) + "\x01\n.nr b \\w\x01\\f[" +
                diaset::twin_name(twin) + "]" + glyph(i) + "\x01\n.tm \\na \\nb\n";
  }
  return script;
}

// The letters through the fonts alone, through the prologue without the twins, and with them.
const std::string ALONE = "groff -w0 -Tps -Z letters.tr";
const std::string UNTWINNED =
    "($DIASET --macros | " + UNDECLARED + "; cat letters.tr) | groff -ww -F " + SITE + " -Tps -Z";
const std::string TWINNED =
    "($DIASET --macros; cat letters.tr) | groff -ww -F " + SITE + " -Tps -Z";

std::vector<std::string> letter_lines(const Scratch& s, const std::string& command,
                                      std::string* report = nullptr) {
  s.write("letters.tr", letters_script());
  const Outcome r = s.run(command);
  EXPECT_EQ(r.status, 0) << command;
  if (report != nullptr) *report = r.err;
  std::vector<std::string> lines = set_lines(r.out);
  EXPECT_GT(lines.size(), COUNT) << command;
  lines.resize(COUNT);
  return lines;
}

// The example through each way of printing it, with the body set in one font: -ms sets body
// text in the style mounted at position 1, and R stays a style for the example's own \fR.
struct Printing {
  const char* name;
  const char* command; // FAMILY is groff's -f, SETUP a file that comes first
};

const Printing PRINTINGS[] = {
    {"pdf",
     "$DIASET -g EXAMPLE.viqr | groff -fFAMILY -F SITE -ms -rHY=0 -ww -Tpdf SETUP - >out.pdf"},
    {"ps", "$DIASET -g EXAMPLE.viqr | groff -fFAMILY -F SITE -ms -rHY=0 -ww -Tps SETUP - | "
           "ps2pdf - out.pdf"},
    {"macro_file", "groff -Kutf8 -mdiaset -M MACROS -fFAMILY -F SITE -ms -rHY=0 -ww "
                   "-Tpdf SETUP EXAMPLE.utf8 >out.pdf"},
};

void PrintTo(const Printing& printing, std::ostream* out) { *out << printing.name; }

std::string with(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), value);
  return text;
}

class TwinsInPrint : public testing::TestWithParam<Printing> {};

TEST_P(TwinsInPrint, TheExampleReadsAsItsOwnWordsInEveryFontWithEachTwinEmbeddedOnce) {
  SKIP_WITHOUT_TWINS();
  const std::vector<std::string> words =
      vietnamese_words(text_of(read_file(SOURCE + "/examples/sample.utf8")));
  ASSERT_GT(words.size(), 20u);
  const Scratch s;
  const std::vector<std::string> own = letter_lines(s, ALONE);
  const std::vector<std::string> set = letter_lines(s, TWINNED);
  for (std::size_t t = 0; t < std::size(diaset::TWINS); ++t) {
    const diaset::Twin& twin = diaset::TWINS[t];
    // A family of one font: the example's bold headings have no font in it.
    if (twin.font == "ZCMI") continue;
    // A letter drawn in pieces reads as its pieces: only a letter the font has may be drawn
    // (as the fallbacks redraw a few), and words with one are not read.
    std::vector<std::string> expected = words;
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
      const std::size_t line = t * diaset::LETTER_COUNT + i;
      if (one_glyph_in(set[line], std::string(twin.font)) ||
          one_glyph_in(set[line], diaset::twin_name(twin)))
        continue;
      EXPECT_TRUE(one_glyph_in(own[line], std::string(twin.font)))
          << glyph(i) << " is drawn in " << twin.font << ", which lacks it";
      std::string letter;
      diaset::put_utf8(letter, diaset::LETTERS[i].code);
      std::erase_if(expected,
                    [&](const std::string& w) { return w.find(letter) != std::string::npos; });
    }
    EXPECT_GT(expected.size(), words.size() * 3 / 4) << twin.font;
    const auto [family, style] = family_and_style(twin.font);
    // At the next free position, so that no font is mounted anew, and loses its twin.
    s.write("setup.tr", ".sty 1 " + style + "\n.sty \\n[.fp] R\n");
    std::string command =
        with(GetParam().command, "EXAMPLE", shell_word(SOURCE) + "/examples/sample");
    command = with(with(with(command, "FAMILY", family), "SITE", SITE), "SETUP", "setup.tr");
    command = with(command, "MACROS", MACRO_DIR);
    const Outcome r = s.run(command + " && pdffonts out.pdf >fonts && pdftotext out.pdf -");
    EXPECT_EQ(r.status, 0) << twin.font;
    EXPECT_EQ(r.err, "") << twin.font;
    EXPECT_EQ(first_word_missing_unspaced(expected, r.out), "")
        << "in " << twin.font << ", that word is not where it belongs in\n"
        << r.out;
    const std::regex embedded("(^|\n)([A-Z]{6}\\+)?" + internal_name(twin) + " ");
    const std::string fonts = read_file(s.path("fonts"));
    EXPECT_EQ(std::distance(std::sregex_iterator(fonts.begin(), fonts.end(), embedded),
                            std::sregex_iterator()),
              1)
        << twin.font << "'s twin is not embedded once:\n"
        << fonts;
  }
}

INSTANTIATE_TEST_SUITE_P(Printings, TwinsInPrint, testing::ValuesIn(PRINTINGS),
                         [](const testing::TestParamInfo<Printing>& p) { return p.param.name; });

// Several hundred lines of prose, filled and justified, through each way of printing it: every
// word reads back from the PDF as written, none run together with the next (gropdf of groff
// 1.24 sets a word space in the font of the letter after it, which may be a twin) and none
// split. No line breaks at a hyphen, which pdftotext would join to the next line's word.
const Printing PROSE_PRINTINGS[] = {
    {"pdf", "$DIASET -u -g PROSE | groff -fFAMILY -F SITE -ww -Tpdf SETUP - >out.pdf"},
    {"ps", "$DIASET -u -g PROSE | groff -fFAMILY -F SITE -ww -Tps SETUP - | ps2pdf - out.pdf"},
    {"macro_file", "groff -k -mdiaset -M MACROS -fFAMILY -F SITE -ww -Tpdf SETUP PROSE >out.pdf"},
};

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The words from the first that differs on, a few of them.
std::string from_first_difference(const std::vector<std::string>& words,
                                  const std::vector<std::string>& other) {
  auto at = std::ranges::mismatch(words, other).in1;
  std::string text;
  for (int n = 0; at != words.end() && n < 6; ++at, ++n) text += *at + " ";
  return text;
}

class ProseInPrint : public testing::TestWithParam<Printing> {};

TEST_P(ProseInPrint, ReadsBackWordForWordNoneRunTogetherNorSplit) {
  SKIP_WITHOUT_TWINS();
  const std::string prose = SOURCE + "/tests/fixtures/prose.utf8";
  const std::vector<std::string> written = words_of(read_file(prose));
  ASSERT_GT(written.size(), 3'000u);
  const Scratch s;
  s.write("setup.tr", ".nh\n.cflags 0 - \\[hy]\n");
  for (const char* family : {"T", "H", "P", "N"}) {
    std::string command =
        with(with(GetParam().command, "PROSE", shell_word(prose)), "SETUP", "setup.tr");
    command = with(with(with(command, "FAMILY", family), "SITE", SITE), "MACROS", MACRO_DIR);
    const Outcome r = s.run(command + " && pdftotext out.pdf -");
    EXPECT_EQ(r.status, 0) << family;
    EXPECT_EQ(r.err, "") << family;
    const std::vector<std::string> read = words_of(r.out);
    EXPECT_TRUE(read == written) << "in " << family << ", " << written.size() << " words written, "
                                 << read.size() << " read; written \""
                                 << from_first_difference(written, read) << "\", read \""
                                 << from_first_difference(read, written) << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Printings, ProseInPrint, testing::ValuesIn(PROSE_PRINTINGS),
                         [](const testing::TestParamInfo<Printing>& p) { return p.param.name; });

TEST(Twins, SetExactlyTheLettersAFontLacksWithTheTwinsWidths) {
  SKIP_WITHOUT_TWINS();
  const Scratch s;
  std::string report;
  const std::vector<std::string> own = letter_lines(s, ALONE);
  const std::vector<std::string> untwinned = letter_lines(s, UNTWINNED);
  const std::vector<std::string> set = letter_lines(s, TWINNED, &report);
  std::istringstream widths(report);
  std::size_t from_twins = 0;
  for (std::size_t line = 0; line < COUNT; ++line) {
    const diaset::Twin& twin = diaset::TWINS[line / diaset::LETTER_COUNT];
    const std::string letter = glyph(line % diaset::LETTER_COUNT);
    long width = 0;
    long twin_width = 0;
    widths >> width >> twin_width;
    if (one_glyph_in(own[line], std::string(twin.font))) {
      // The font's own letter prints as it did.
      EXPECT_EQ(set[line], untwinned[line]) << letter << " in " << twin.font;
      continue;
    }
    ++from_twins;
    EXPECT_TRUE(one_glyph_in(set[line], diaset::twin_name(twin)))
        << letter << " in " << twin.font << " is not the twin's one glyph: " << set[line];
    EXPECT_EQ(width, twin_width) << letter << " in " << twin.font;
  }
  // Most letters are in no PostScript font groff has.
  EXPECT_GT(from_twins, COUNT / 2);
}

TEST(Twins, LeaveTheFontAndThePreviousFontAlone) {
  SKIP_WITHOUT_TWINS();
  // After a font change to letters from a twin, troff is in that font, and \fP goes back.
  std::string script = ".ft TR\n";
  std::vector<std::string> expected;
  for (const diaset::Twin& twin : diaset::TWINS) {
    script += "\\f[" + std::string(twin.font) +
              "]Vi\\[u1EC7]t \\[u01B0]\\[u1EDB]c\n.tm \\n[.fn]\n" + "\\fP after\n.tm \\n[.fn]\n";
    expected.insert(expected.end(), {std::string(twin.font), "TR"});
  }
  const Scratch s;
  s.write("fonts.tr", script);
  const Outcome r = s.run("($DIASET --macros; cat fonts.tr) | troff -ww -F " + SITE + " -Tps -z");
  std::vector<std::string> report;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) report.push_back(line);
  EXPECT_EQ(report, expected);
}

TEST(Twins, KeepGroffsOwnDownloadableFontsInPostScript) {
  SKIP_WITHOUT_TWINS();
  // grops reads the first download file on the font path: the build's lists groff's own too.
  struct Download {
    const char* text;
    const char* font;
  };
  const Download downloads[] = {
      {"\\f[SS]\\[*a]", "Symbol-Slanted"},
      {"\\f[ZDR]\\N'33'", "ZapfDingbats-Reverse"},
      {"\\f[EURO]\\N'0'", "FreeEuro"},
      {"\\f[TR]\\[u1EC7]", "TeXGyreTermes-Regular"},
  };
  const Scratch s;
  for (const Download& d : downloads) {
    s.write("text.tr", std::string(d.text) + "\n");
    const Outcome r = s.run("($DIASET --macros; cat text.tr) | groff -ww -F " + SITE +
                            " -Tps | grep -c '^%%BeginResource: font " + d.font + "$'");
    EXPECT_EQ(r.out, "1\n") << d.font;
    EXPECT_EQ(r.err, "") << d.font;
  }
}

// A twin's glyphs, as its description's charset lists them: each PostScript name, with its code.
std::map<std::string, std::string> charset(const diaset::Twin& twin) {
  const std::string description = read_file(SITE_FONT + "/devps/" + diaset::twin_name(twin));
  std::map<std::string, std::string> glyphs;
  std::istringstream lines(description.substr(description.find("\ncharset\n") + 9));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, metrics, type, code, postscript_name;
    if (fields >> name >> metrics >> type >> code >> postscript_name)
      glyphs[postscript_name] = code;
  }
  return glyphs;
}

TEST(Twins, HoldTheirLettersAloneEachDrawnAsTheWholeTeXGyreFontDrawsIt) {
  SKIP_WITHOUT_TWINS();
  // Ghostscript reports each twin's glyphs and encoding, and draws its letters on a page of
  // their own, large and at a size where hinting moves the outlines: a page that differs from
  // the whole font's is a glyph that lost or mistook a subroutine.
  const Scratch s;
  std::string lean;
  std::string whole;
  std::map<std::string, std::set<std::string>> expected;
  for (const diaset::Twin& twin : diaset::TWINS) {
    const std::string name = diaset::twin_name(twin);
    const std::string font = "/F /" + internal_name(twin) + " findfont def\n";
    const std::map<std::string, std::string> glyphs = charset(twin);
    EXPECT_GT(glyphs.size(), diaset::LETTER_COUNT / 2) << name;
    std::string draw = "/x 10 def /y 660 def [";
    expected[name].insert("glyph .notdef");
    for (const auto& [glyph_name, code] : glyphs) {
      expected[name].insert("glyph " + glyph_name);
      expected[name].insert("code " + code + " " + glyph_name);
      draw += " /" + glyph_name;
    }
    s.write(name + ".report",
            font + "(font " + name + ") =\nF /CharStrings get { pop (glyph ) print = } forall\n" +
                "0 1 255 { F /Encoding get 1 index get dup /.notdef eq { pop pop }\n" +
                "{ exch (code ) print =only ( ) print = } ifelse } for\n");
    s.write(name + ".draw",
            font + draw +
                " ] { F 30 scalefont setfont x y moveto dup glyphshow F 9 scalefont setfont\n"
                "x y 16 sub moveto glyphshow /x x 40 add def x 450 gt { /x 10 def /y y 50 sub "
                "def } if } forall showpage\n");
    lean += "cat " + SITE + "/devps/diaset-" + std::string(twin.afm) + ".pfa " + name + ".report " +
            name + ".draw && ";
    whole += "t1ascii " + shell_word(DIASET_TEX_GYRE_PFB) + "/" + std::string(twin.afm) +
             ".pfb && cat " + name + ".draw && ";
  }
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -g480x700 ";
  const Outcome r = s.run("(" + lean + "true) >lean.ps && (" + whole + "true) >whole.ps && " + gs +
                          "-sOutputFile=whole-%02d.pgm whole.ps >/dev/null && " + gs +
                          "-sOutputFile=lean-%02d.pgm lean.ps");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::set<std::string>> reported;
  std::istringstream report(r.out);
  std::string name;
  for (std::string line; std::getline(report, line);) {
    if (line.starts_with("font "))
      name = line.substr(5);
    else
      reported[name].insert(line);
  }
  for (const auto& [name, lines] : expected) {
    std::vector<std::string> more;
    std::vector<std::string> fewer;
    std::ranges::set_difference(reported[name], lines, std::back_inserter(more));
    std::ranges::set_difference(lines, reported[name], std::back_inserter(fewer));
    EXPECT_TRUE(more.empty()) << name << ": " << more.size()
                              << " glyphs or codes its description has not, as " << more[0];
    EXPECT_TRUE(fewer.empty()) << name << ": " << fewer.size()
                               << " glyphs or codes of its description missing, as " << fewer[0];
  }
  for (std::size_t t = 0; t < std::size(diaset::TWINS); ++t) {
    char page[16];
    std::snprintf(page, sizeof page, "-%02zu.pgm", t + 1);
    const std::string drawn = read_file(s.path(std::string("lean") + page));
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), '\0'), 5'000) << "a page of little ink";
    EXPECT_TRUE(drawn == read_file(s.path(std::string("whole") + page)))
        << diaset::twin_name(diaset::TWINS[t]) << " draws its letters otherwise than "
        << diaset::TWINS[t].afm << ".pfb";
  }
}

TEST(Twins, AddAtMost40KBEachToAPdf) {
  SKIP_WITHOUT_TWINS();
  // gropdf before groff 1.24 embeds a font whole: a twin holds its letters alone, whose glyphs
  // in Pagella are the largest.
  const Scratch s;
  ASSERT_EQ(s.run("$DIASET -g " + shell_word(SOURCE) + "/examples/sample.viqr >sample.tr").status,
            0);
  for (const char* family : {"T", "P"}) {
    const std::string print = " -f" + std::string(family) + " -ms -ww -Tpdf sample.tr";
    const Outcome r = s.run("groff" + print + " | wc -c && groff -F " + SITE + print +
                            " >out.pdf && wc -c <out.pdf && pdffonts out.pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream report(r.out);
    long without = 0;
    long with_twins = 0;
    report >> without >> with_twins;
    long twins = 0;
    for (const diaset::Twin& twin : diaset::TWINS)
      twins += std::regex_search(r.out, std::regex("\n([A-Z]{6}\\+)?" + internal_name(twin) + " "));
    // The example's body, its bold heading and its italic line.
    EXPECT_EQ(twins, 3) << r.out;
    EXPECT_LE(with_twins - without, twins * 40'000)
        << family << ": " << without << " bytes without the twins";
  }
}

TEST(Twins, ChangeNothingWhereGroffFindsNone) {
  // Print without the twins on the font path (where the tests' font path has fonts of their
  // names that hold no letter, standing in the way of any installed ones), and terminals with
  // them: the output is the same as with no twin declared, without a warning.
  struct Formatting {
    const char* file;
    const char* formatter;
  };
  const std::string terminal_fonts = DIASET_TWINS_BUILT ? " -F " + SITE : "";
  const Formatting formattings[] = {
      {"examples/sample.viqr", "groff -ms -ww -Tps -Z"},
      {"examples/sample.viqr", "groff -ms -ww -Tpdf -Z"},
      {"examples/sample.viqr", "groff -ms -ww -Tutf8 FONTS"},
      {"examples/sample.viqr", "nroff -ms -ww -Tutf8"},
      {"tests/fixtures/viet.1.viqr", "groff -man -ww -Tutf8 FONTS"},
      {"tests/fixtures/viet.1.viqr", "mandoc -Tutf8"},
  };
  const Scratch s;
  for (const Formatting& f : formattings) {
    const std::string file = shell_word(SOURCE + "/" + f.file) + " | ";
    const std::string formatter = with(f.formatter, "FONTS", terminal_fonts);
    const Outcome declared = s.run("$DIASET -g " + file + formatter);
    const Outcome undeclared = s.run("$DIASET -g " + file + UNDECLARED + " | " + formatter);
    EXPECT_EQ(declared.status, 0) << formatter;
    EXPECT_EQ(declared.err, "") << formatter;
    EXPECT_GT(declared.out.size(), 300u) << formatter;
    EXPECT_TRUE(declared.out == undeclared.out) << formatter << " prints otherwise";
  }
}

} // namespace
