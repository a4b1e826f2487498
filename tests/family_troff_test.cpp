// diaset-font: the groff families it makes of installed font families, in print through each
// way of printing, with the groff on the PATH. The families are made once for each groff, by
// make-families.sh, before these tests run.
#include "kerning.hpp"
#include "letters/letters.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The build's programs and folders, as the shell reads them.
const std::string FONT = shell_word(DIASET_FONT);
const std::string SITE_FONT = shell_word(DIASET_SITE_FONT);
const std::string MACRO_DIR = shell_word(DIASET_TMAC_DIR);

struct Family {
  const char* family;
  const char* name;
  const char* package;
};

const Family NOTO_SERIF{"Noto Serif", "NS", "fonts-noto-core"};
const Family DEJAVU_SERIF{"DejaVu Serif", "DS", "fonts-dejavu-core"};
const Family EB_GARAMOND{"EB Garamond", "EG", "fonts-ebgaramond"};
const Family DEJAVU_SANS_MONO{"DejaVu Sans Mono", "DM", "fonts-dejavu-core"};
const Family TERMES{"TeX Gyre Termes", "GT", "tex-gyre"};
const Family PAGELLA{"TeX Gyre Pagella", "GP", "tex-gyre"};

const char* const STYLES[] = {"R", "B", "I", "BI"};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The folder make-families.sh made the families in, for the groff on the PATH.
const std::string& families() {
  static const std::string folder = [] {
    const Scratch s;
    return std::string(DIASET_FAMILIES) + "/" + first_line(s.run("command -v groff | tr / -").out);
  }();
  return folder;
}

std::string fonts() { return families() + "/fonts"; }
// The same, as the shell reads it.
std::string fonts_word() { return shell_word(fonts()); }

std::string report(const Family& f) { return read_file(families() + "/" + f.name + ".report"); }

// Why the family could not be made (no fontforge, or not the fonts), or nothing.
std::string unmade(const Family& f) {
  if (read_file(families() + "/" + f.name + ".status").empty())
    return "no family was made: diaset-font needs fontforge (Debian: fontforge-nox)";
  if (report(f).find("no installed font family") != std::string::npos)
    return std::string(f.family) + " is not installed (Debian: " + f.package + ")";
  return "";
}

#define SKIP_WITHOUT(f)                                                                            \
  if (const std::string why = unmade(f); why.empty()) {                                            \
  } else                                                                                           \
    GTEST_SKIP() << why

// A report's line for a font: "NSB: Noto Serif Bold: every Vietnamese letter".
std::string report_line_in(const std::string& text, const std::string& font) {
  std::smatch m;
  const std::regex line("(^|\n)(" + font + ": [^\n]*)");
  return std::regex_search(text, m, line) ? m[2].str() : "";
}

std::string report_line(const Family& f, const std::string& style) {
  return report_line_in(report(f), f.name + style);
}

bool made(const Family& f, const std::string& style) {
  return report_line(f, style).find(": not made") == std::string::npos &&
         !read_file(fonts() + "/devps/" + f.name + style).empty();
}

std::string internal_name(const std::string& font) {
  std::smatch m;
  const std::string description = read_file(fonts() + "/devps/" + font);
  return std::regex_search(description, m, std::regex("\ninternalname (\\S+)")) ? m[1].str() : "";
}

std::string utf8(char32_t code) {
  std::string text(code < 0x80 ? 1 : 0, static_cast<char>(code));
  if (code >= 0x80) diaset::put_utf8(text, code);
  return text;
}

// Every letter, in lines of a few, as pdftotext gives them back.
std::vector<std::string> letter_lines() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
    if (i % 17 == 0) lines.emplace_back();
    lines.back() += utf8(diaset::LETTERS[i].code);
  }
  return lines;
}

// The letters in each style of the family made; then a line in groff's Times, with the letters
// it lacks from the designed twins, where the build made them, and a euro sign from groff's own
// downloadable font: the twins and groff's fonts are embedded from download files that this
// family's comes before on the font path.
std::string letters_document(const Family& f, std::vector<std::string>& expected) {
  // groff sets ' and ` as quotes, ^ and ~ as accents, and gropdf finds an input character's
  // glyph by its code: the fonts keep them where groff's own text fonts do.
  std::string document = ".nf\n.ft R\nx'`^~\"\n";
  expected.push_back("x" + utf8(0x2019) + utf8(0x2018) + utf8(0x02C6) + utf8(0x02DC) + "\"");
  for (const char* style : STYLES) {
    if (!made(f, style)) continue;
    document += ".ft " + std::string(style) + "\n";
    for (const std::string& line : letter_lines()) {
      document += line + "\n";
      expected.push_back(line);
    }
  }
  const std::string twinned = DIASET_TWINS_BUILT ? utf8(0x1EC7) + utf8(0x01A1) + utf8(0x0111) : "";
  document += ".fam T\n.ft R\n" + twinned + " \\f[EURO]\\[Eu]\n";
  expected.push_back(twinned + " " + utf8(0x20AC));
  return document;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::erase(line, '\f');
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string with(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), value);
  return text;
}

// The ways of printing: FONTS is the family's folder, SITE the twins', FAMILY its name.
struct Printing {
  const char* name;
  const char* command;
};

const Printing PRINTINGS[] = {
    {"pdf", "$DIASET -u -g letters.utf8 | groff -ww -F FONTS -F SITE -fFAMILY -Tpdf >out.pdf"},
    {"ps", "$DIASET -u -g letters.utf8 | groff -ww -F FONTS -F SITE -fFAMILY -Tps >out.ps && "
           "ps2pdf out.ps out.pdf"},
    {"macro_file", "echo '.fam FAMILY' >family.tr && groff -ww -k -mdiaset -M MACROS"
                   " -F FONTS -F SITE -Tpdf family.tr letters.utf8 >out.pdf"},
};

struct Case {
  Printing printing;
  Family family;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.printing.name << " " << c.family.name; }

class FamilyInPrint : public testing::TestWithParam<Case> {};

TEST_P(FamilyInPrint, EveryLetterOfEveryStyleReadsBackFromTheEmbeddedFontsWithNoWarning) {
  const Family& f = GetParam().family;
  SKIP_WITHOUT(f);
  const Scratch s;
  std::vector<std::string> expected;
  s.write("letters.utf8", letters_document(f, expected));
  ASSERT_GT(expected.size(), 2 * letter_lines().size()) << report(f);
  std::string command = with(GetParam().printing.command, "FONTS", fonts_word());
  command = with(with(with(command, "SITE", SITE_FONT), "FAMILY", f.name), "MACROS", MACRO_DIR);
  const Outcome r =
      s.run(command + " && pdffonts out.pdf >fonts && pdftotext out.pdf - && wc -c <out.pdf >size");
  EXPECT_EQ(r.status, 0) << command;
  EXPECT_EQ(r.err, "") << command;
  EXPECT_EQ(text_lines(r.out), expected);
  const std::string embedded = read_file(s.path("fonts"));
  for (const char* style : STYLES) {
    if (!made(f, style)) continue;
    EXPECT_TRUE(std::regex_search(
        embedded,
        std::regex("\n([A-Z]{6}\\+)?" + internal_name(f.name + std::string(style)) + " ")))
        << f.name << style << " is not embedded:\n"
        << embedded;
  }
  EXPECT_LT(std::stol("0" + read_file(s.path("size"))), 600000) << command;
}

const Case CASES[] = {
    {PRINTINGS[0], NOTO_SERIF},   {PRINTINGS[1], NOTO_SERIF},   {PRINTINGS[2], NOTO_SERIF},
    {PRINTINGS[0], DEJAVU_SERIF}, {PRINTINGS[1], DEJAVU_SERIF}, {PRINTINGS[2], DEJAVU_SERIF},
    {PRINTINGS[0], EB_GARAMOND},  {PRINTINGS[1], EB_GARAMOND},  {PRINTINGS[2], EB_GARAMOND},
};

INSTANTIATE_TEST_SUITE_P(Families, FamilyInPrint, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.printing.name) + "_" + p.param.family.name;
                         });

// The characters a font's face holds, as fontconfig has them: "20-7e a0-17f ...".
std::set<char32_t> charset(const Family& f, const std::string& face) {
  const Scratch s;
  const Outcome r = s.run("fc-list -f '%{family[0]} %{style[0]}\\t%{charset}\\n' ':family=" +
                          std::string(f.family) + "'");
  std::set<char32_t> codes;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.substr(0, line.find('\t')) != face) continue;
    std::istringstream ranges(line.substr(line.find('\t') + 1));
    for (std::string range; ranges >> range;) {
      const std::size_t dash = range.find('-');
      const unsigned long low = std::stoul(range.substr(0, dash), nullptr, 16);
      const unsigned long high =
          dash == std::string::npos ? low : std::stoul(range.substr(dash + 1), nullptr, 16);
      for (unsigned long code = low; code <= high; ++code) codes.insert(char32_t(code));
    }
  }
  return codes;
}

class FamilyReport : public testing::TestWithParam<Family> {};

// "NSR: Noto Serif Regular: lacks 2 Vietnamese letters, which diaset -g draws: ơ Ơ".
TEST_P(FamilyReport, NamesTheFaceOfEachStyleAndTheVietnameseLettersItLacks) {
  const Family& f = GetParam();
  SKIP_WITHOUT(f);
  for (const char* style : STYLES) {
    const std::string line = report_line(f, style);
    ASSERT_NE(line, "") << f.name << style << " is not reported:\n" << report(f);
    if (line.find(" has no ") != std::string::npos) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("^\\w+: ([^:]+): "))) << line;
    const std::set<char32_t> held = charset(f, m[1].str());
    ASSERT_FALSE(held.empty()) << "fontconfig has no face " << m[1].str();
    std::string lacking;
    std::size_t count = 0;
    for (const diaset::Letter& letter : diaset::LETTERS)
      if (!held.contains(letter.code)) {
        if (!lacking.empty()) lacking += ' ';
        lacking += utf8(letter.code);
        ++count;
      }
    if (count == 0) {
      EXPECT_EQ(line,
                std::string(f.name) + style + ": " + m[1].str() + ": every Vietnamese letter");
      continue;
    }
    EXPECT_NE(line.find(": lacks " + std::to_string(count) + " Vietnamese letters"),
              std::string::npos)
        << line << "\nlacks " << count << ": " << lacking;
    // A style made names them; one not made says why.
    if (line.find(": not made") == std::string::npos) {
      EXPECT_TRUE(line.ends_with(": " + lacking)) << line << "\nlacks " << lacking;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyReport,
                         testing::Values(NOTO_SERIF, DEJAVU_SERIF, EB_GARAMOND, DEJAVU_SANS_MONO,
                                         TERMES, PAGELLA),
                         [](const testing::TestParamInfo<Family>& p) { return p.param.name; });

TEST(FamilyStyles, AStyleTheFamilyHasNotOrWhoseLettersCannotBeDrawnIsSaidAndNotMade) {
  SKIP_WITHOUT(EB_GARAMOND);
  // EB Garamond's bold is a font of ASCII and a few signs, with none of the accents -g would
  // draw the letters with; there is no bold italic.
  EXPECT_EQ(report_line(EB_GARAMOND, "BI"), "EGBI: EB Garamond has no bold italic: not made");
  EXPECT_TRUE(
      std::regex_match(report_line(EB_GARAMOND, "B"),
                       std::regex("EGB: EB Garamond 12 Bold: lacks 134 Vietnamese letters, "
                                  "and the glyphs diaset -g draws them with: .+: not made")))
      << report(EB_GARAMOND);
  for (const char* style : {"B", "BI"}) EXPECT_FALSE(made(EB_GARAMOND, style)) << style;
  for (const char* style : {"R", "I"}) EXPECT_TRUE(made(EB_GARAMOND, style)) << style;
  EXPECT_EQ(read_file(families() + "/EG.status"), "0\n");
}

// The output lines of groff's intermediate output, each as its glyphs and drawings: "ca C^a Dl".
std::vector<std::string> set_lines(const std::string& intermediate) {
  std::vector<std::string> lines(1);
  std::istringstream commands(intermediate);
  for (std::string c; std::getline(commands, c);) {
    if (c[0] == 'n') lines.emplace_back();
    if (c[0] == 'C' || c[0] == 'c' || (c[0] == 'D' && c[1] != 'F' && c[1] != 't'))
      lines.back() += c.substr(0, c[0] == 'D' ? 2 : std::string::npos) + " ";
  }
  return lines;
}

// Each letter the font lacks, -g draws: troff sets it in pieces, and warns of nothing.
TEST(FamilyStyles, TheLettersAFontLacksAreDrawn) {
  SKIP_WITHOUT(DEJAVU_SANS_MONO);
  for (const char* style : STYLES) {
    const std::string font = "DM" + std::string(style);
    const std::string line = report_line(DEJAVU_SANS_MONO, style);
    ASSERT_NE(line.find(": lacks 46 Vietnamese letters, which diaset -g draws: "),
              std::string::npos)
        << line;
    std::istringstream letters(line.substr(line.rfind(": ") + 2));
    std::string document = ".nf\n.ft " + font + "\n";
    std::vector<std::string> lacking;
    for (std::string letter; letters >> letter; lacking.push_back(letter))
      document += letter + "\n";
    const Scratch s;
    s.write("lacking.utf8", document);
    const Outcome r =
        s.run("$DIASET -u -g lacking.utf8 | groff -ww -F " + fonts_word() + " -Tps -Z");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << font;
    const std::vector<std::string> set = set_lines(r.out);
    ASSERT_GE(set.size(), lacking.size()) << r.out;
    // A letter the font had would be one glyph alone.
    for (std::size_t i = 0; i < lacking.size(); ++i)
      EXPECT_TRUE(std::regex_match(set[i], std::regex("(\\S+ ){2,}")))
          << lacking[i] << ": " << set[i];
  }
}

// The kerning pairs of V, T and Y before a letter in TeX Gyre Termes' own metrics.
struct Pair {
  std::string first;
  std::string second; // as troff takes it: "e", "\\[u1EC7]"
  std::string letter; // as the reader sees it
  int kern;           // thousandths of an em
};

// TeX Gyre names a letter's glyph by its base and marks: "ecircumflexdotbelow".
std::string gyre_name(const diaset::Letter& l) {
  static const std::map<char, std::string> MARKS = {
      {'^', "circumflex"}, {'(', "breve"}, {'+', "horn"},     {'\'', "acute"}, {'`', "grave"},
      {'?', "hookabove"},  {'~', "tilde"}, {'.', "dotbelow"}, {'-', "croat"}};
  std::string name(1, l.base);
  for (const char mark : {l.modifier, l.tone})
    if (mark != 0) name += MARKS.at(mark);
  return name;
}

// The pairs of a capital before a Vietnamese letter, and before e.
std::vector<Pair> gyre_pairs(const std::string& afm) {
  std::map<std::string, std::pair<std::string, std::string>> letters = {{"e", {"e", "e"}}};
  for (const diaset::Letter& l : diaset::LETTERS) {
    char name[16];
    std::snprintf(name, sizeof name, "\\[u%04X]", unsigned(l.code));
    letters[gyre_name(l)] = {name, utf8(l.code)};
  }
  std::vector<Pair> pairs;
  std::istringstream lines(read_file(afm));
  const std::regex kpx("KPX ([VTY]) (\\w+) (-?\\d+)\\s*");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, kpx) && letters.contains(m[2].str())) {
      const auto& [second, letter] = letters[m[2].str()];
      pairs.push_back({m[1].str(), second, letter, std::stoi(m[3].str())});
    }
  }
  return pairs;
}

TEST(FamilyKerning, AVietnameseLetterAfterVTOrYIsKernedAsTheFontsOwnMetricsSayOrEased) {
  SKIP_WITHOUT(TERMES);
  const std::vector<Pair> pairs = gyre_pairs(std::string(DIASET_TEX_GYRE_AFM) + "/qtmr.afm");
  if (pairs.empty()) GTEST_SKIP() << "TeX Gyre Termes' metrics (qtmr.afm) not found";
  ASSERT_TRUE(made(TERMES, "R")) << report(TERMES);
  // Each pair's width less its two letters', at 10 points in PostScript's 1000 units a point:
  // ten times the kern in thousandths of an em.
  std::string script = ".ft GTR\n.ps 10\n";
  for (const Pair& p : pairs)
    script += ".nr k \\w'" + p.first + p.second + "'-\\w'" + p.first + "'-\\w'" + p.second +
              "'\n.tm \\nk\n";
  const Scratch s;
  s.write("kerns.tr", script);
  const Outcome r = s.run("troff -ww -Tps -F " + fonts_word() + " -z kerns.tr");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream measured(r.err);
  std::map<std::string, int> kerns;
  std::size_t eased = 0;
  for (const Pair& p : pairs) {
    int kern = 0;
    ASSERT_TRUE(measured >> kern) << r.err;
    kern /= 10;
    // The font's own kern, or less where the letter's marks would touch the capital.
    EXPECT_GE(kern, p.kern) << p.first << p.letter;
    eased += kern != p.kern;
    kerns[p.first + p.letter] = kern;
  }
  EXPECT_LT(eased * 10, pairs.size()) << eased << " of " << pairs.size() << " pairs eased";
  // V before e, and before ê and ệ, as the font has them (-85, -45, -45).
  for (const char32_t code : {U'e', char32_t(0x00EA), char32_t(0x1EC7)})
    EXPECT_LT(kerns["V" + utf8(code)], 0) << "V" << utf8(code) << " has no kerning pair";
}

// A family whose font kerns only some of its accented letters, which the kerning of the others
// was not tuned on: each letter after V, T, Y, W, P, F, K, A, L or r is kerned about as its bare
// letter is, and none so close that its marks touch the letter before it.
TEST(FamilyKerning, EachVietnameseLetterIsKernedAsItsBareLetterWithoutTouchingTheOneBefore) {
  SKIP_WITHOUT(PAGELLA);
  for (const char* style : STYLES) {
    const std::string font = std::string(PAGELLA.name) + style;
    ASSERT_TRUE(made(PAGELLA, style)) << report(PAGELLA);
    // Pagella's own table kerns fewer than half of these pairs (no V-ẵ, P-À or T-ư).
    std::smatch m;
    const std::string text = report(PAGELLA);
    ASSERT_TRUE(std::regex_search(text, m,
                                  std::regex(font + ": kerns (\\d+) pairs more, each "
                                                    "Vietnamese letter as its bare letter, and "
                                                    "eases \\d+ of its own, where a mark would "
                                                    "touch\n")))
        << text;
    EXPECT_GT(std::stol(m[1].str()), 1000) << font;
    const Scratch s;
    const std::vector<LetterPair> pairs =
        letter_pairs(s, "true", "troff -ww -Tps -z -F " + fonts_word(), font);
    ASSERT_FALSE(pairs.empty()) << font;
    const Shortfall shortfall = kerned_less_than_bare(pairs);
    EXPECT_GT(shortfall.counted, 300u) << font;
    EXPECT_LE(shortfall.loose.size() * 20, shortfall.counted)
        << font << ": kerned less than two fifths of the bare letter: "
        << testing::PrintToString(shortfall.loose);
    EXPECT_EQ(touching_pairs(s, pairs, "true", "groff -Tps -F " + fonts_word(), font),
              std::vector<std::string>())
        << font;
  }
}

// What diaset-font runs as: with the designed twins on the font path, as make-families.sh runs
// it.
std::string diaset_font(const std::string& arguments) {
  return "GROFF_FONT_PATH=" + SITE_FONT + " " + FONT + " " + arguments;
}

// A name no family is installed by, one that groff's own fonts start with and one whose fonts
// would hide a designed twin are refused before anything is made.
TEST(FamilyRefusals, AFamilyNotInstalledOrANameOfGroffsOwnOrATwinsIsRefused) {
  const struct {
    const char* family;
    const char* name;
    const char* message;
  } refusals[] = {
      {"No Such Family Anywhere", "NF",
       "no installed font family is named 'No Such Family Anywhere'"},
      {"DejaVu Serif", "T", "T is groff's own: TB "},
      {"DejaVu Serif", "HN", "HN is groff's own: HNB "},
      {"DejaVu Serif", "ZD", "ZD is groff's own: ZD "},
      {"DejaVu Serif", "S", "S is groff's own: S "},
      {"DejaVu Serif", "1X", "1X: a family's name is letters and digits, from a letter"},
      {"DejaVu Serif", "diasetT", "diasetT would hide diasetTR in "},
      {"DejaVu Serif", "diasetHN", "diasetHN would hide diasetHNR in "},
  };
  for (const auto& refusal : refusals) {
    if (std::string(refusal.name).starts_with("diaset") && !DIASET_TWINS_BUILT) continue;
    const Scratch s;
    const Outcome r =
        s.run(diaset_font("-d out '" + std::string(refusal.family) + "' ") + refusal.name);
    EXPECT_EQ(r.status, 1) << refusal.name;
    EXPECT_EQ(r.out, "") << refusal.name;
    EXPECT_EQ(r.err.rfind(std::string("diaset-font: ") + refusal.message, 0), 0u) << r.err;
    EXPECT_EQ(s.run("test -e out").status, 1) << refusal.name << " made out/";
  }
}

// A command line that names no folder to write in, or a name no file can have, is told of as
// such, and nothing is written.
TEST(FamilyRefusals, AFolderOrNameThatCannotBeIsSaidAndNothingIsWritten) {
  const std::string unknown = "'No Such Family Anywhere' NF";
  const struct {
    std::string environment;
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"", "-d -x " + unknown, 2,
       "diaset-font: -d wants the folder to write in, not the option -x (a folder so named is "
       "./-x)\nUsage: "},
      {"", "-d '' " + unknown, 2, "diaset-font: -d wants the folder to write in\nUsage: "},
      {"env -u HOME -u XDG_DATA_HOME", unknown, 1,
       "diaset-font: HOME is not set, nor XDG_DATA_HOME to an absolute path: name the folder to "
       "write in with -d\n"},
      // A relative XDG_DATA_HOME is to be ignored.
      {"env -u HOME XDG_DATA_HOME=data", unknown, 1, "diaset-font: HOME is not set"},
      {"", "'DejaVu Serif' N" + std::string(299, 'x'), 1,
       "diaset-font: a family's name is at most 64 characters, as its fonts' file names and "
       "PostScript names hold it (this one has 300)\n"},
  };
  for (const auto& c : cases) {
    const Scratch s;
    const Outcome r = s.run(c.environment + " " + diaset_font(c.arguments));
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.arguments;
    EXPECT_EQ(s.run("ls -A | grep -v '^[.]std'").out, "") << c.arguments;
  }
}

#define SKIP_WITHOUT_FONTFORGE(s)                                                                  \
  if ((s).run("command -v fontforge").status != 0)                                                 \
  GTEST_SKIP() << "diaset-font needs fontforge (Debian: fontforge-nox)"

// A family of fonts whose glyphs are boxes, for printable ASCII and every Vietnamese letter,
// made in the scratch folder's FOLDER by make-font.py, with FACES as it takes them ("Regular
// 'Bold:damaged'"); and a fontconfig that finds that family alone: the environment that names
// it to a command.
std::string box_family(const Scratch& s, const std::string& family, const std::string& faces,
                       const std::string& folder = "fonts") {
  std::string codes;
  for (const diaset::Letter& l : diaset::LETTERS) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X,", unsigned(l.code));
    codes += code;
  }
  s.write(folder + ".conf", "<fontconfig><dir>" + s.path(folder) + "</dir><cachedir>" +
                                s.path(folder + ".cache") + "</cachedir></fontconfig>\n");
  const Outcome r =
      s.run("fontforge -lang=py -script " + shell_word(DIASET_SOURCE_DIR "/tests/make-font.py") +
            " " + folder + " '" + family + "' " + codes + " " + faces);
  EXPECT_EQ(r.status, 0) << r.err;
  return "FONTCONFIG_FILE=$PWD/" + folder + ".conf";
}

// The files of folders, each by its checksum.
std::string snapshot(const Scratch& s, const std::string& folders) {
  return s.run("find " + folders + " -type f -exec cksum {} + | sort").out;
}

// A font whose licence forbids embedding it, made here, and found by a fontconfig of its own.
TEST(FamilyRefusals, AFontWhoseLicenceForbidsEmbeddingItIsSaidAndNotMade) {
  const Scratch s;
  SKIP_WITHOUT_FONTFORGE(s);
  const std::string fonts = box_family(s, "RestrictedTest", "Regular:restricted");
  const Outcome r = s.run(fonts + " " + FONT + " -d out RestrictedTest RT");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("RTR: RestrictedTest Regular: its licence forbids embedding it (fsType "
                       "0x0002): not made\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "diaset-font: made no font of RestrictedTest\n");
  EXPECT_EQ(s.run("ls out/devps").out, "");
}

// Family Q's bold italic and family QB's italic are both QBI: the one made second would replace
// a font of the other. A family made again in its own folder replaces its own fonts alone, that
// folder on GROFF_FONT_PATH too.
TEST(FamilyRefusals, ANameWhoseFontsAreAnotherFamilysInTheFolderIsRefused) {
  const Scratch s;
  SKIP_WITHOUT_FONTFORGE(s);
  const std::string fonts = box_family(s, "Box Test", "Regular Bold Italic 'Bold Italic'");
  ASSERT_EQ(s.run(fonts + " " + diaset_font("-d q 'Box Test' Q")).status, 0);
  ASSERT_EQ(s.run(fonts + " " + diaset_font("-d qb 'Box Test' QB")).status, 0);
  const std::string before = snapshot(s, "q qb");
  const struct {
    const char* arguments;
    const char* message;
  } refusals[] = {
      {"-d q 'Box Test' QB", "diaset-font: QB would replace QBI, a font of the family Q in q; "
                             "choose another name\n"},
      {"-d qb 'Box Test' Q", "diaset-font: Q would replace QBI, a font of the family QB in qb; "
                             "choose another name\n"},
  };
  for (const auto& refusal : refusals) {
    const Outcome r = s.run(fonts + " " + diaset_font(refusal.arguments));
    EXPECT_EQ(r.status, 1) << refusal.arguments;
    EXPECT_EQ(r.out, "") << refusal.arguments;
    EXPECT_EQ(r.err, refusal.message);
  }
  EXPECT_EQ(snapshot(s, "q qb"), before);
  const Outcome again = s.run(fonts + " GROFF_FONT_PATH=$PWD/q/ " + FONT + " -d q 'Box Test' Q");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Made QR QB QI QBI in q."), std::string::npos) << again.out;
}

// A font groff cannot use, as one whose outlines fontforge cannot read, is an error: the folder
// is left as it was, a family made there before of the name whole, and no scratch file is left.
TEST(FamilyRefusals, AFontGroffCannotUseIsAnErrorThatWritesNothing) {
  const struct {
    const char* faces;
    const char* failed;
    bool made_before;
  } cases[] = {
      {"Regular:damaged", "BXR", false},
      {"Regular Bold:damaged", "BXB", true},
  };
  for (const auto& c : cases) {
    const Scratch s;
    SKIP_WITHOUT_FONTFORGE(s);
    if (c.made_before) {
      const std::string whole = box_family(s, "Box Test", "Regular Bold", "whole");
      ASSERT_EQ(s.run(whole + " " + FONT + " -d out 'Box Test' BX").status, 0);
    }
    const std::string before = snapshot(s, "out");
    const std::string fonts = box_family(s, "Box Test", c.faces);
    const Outcome r =
        s.run("mkdir tmp && " + fonts + " TMPDIR=$PWD/tmp " + FONT + " -d out 'Box Test' BX");
    EXPECT_EQ(r.status, 1) << c.faces;
    const std::string line = report_line_in(r.out, c.failed);
    EXPECT_TRUE(line.starts_with(std::string(c.failed) + ": Box Test ")) << r.out;
    EXPECT_NE(line.find(": groff cannot use the font made of it: "), std::string::npos) << r.out;
    EXPECT_TRUE(line.ends_with(": not made")) << r.out;
    EXPECT_EQ(r.out.find("Made"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "diaset-font: made no font of Box Test, as " + std::string(c.failed) + " failed\n");
    EXPECT_EQ(snapshot(s, "out"), before) << c.faces;
    EXPECT_EQ(s.run("ls -A tmp").out, "") << c.faces;
  }
}

// A family's name in any script is written in its fonts' descriptions in ASCII, which every
// groff reads without a word.
TEST(FamilyNames, ANonAsciiFamilyNameIsWrittenAsGroffsEscapes) {
  const Scratch s;
  SKIP_WITHOUT_FONTFORGE(s);
  const std::string fonts = box_family(s, "Phông Việt", "Regular");
  const Outcome r = s.run(fonts + " " + FONT + " -d out 'Phông Việt' PV");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(s.run("LC_ALL=C grep -l '[^ -~\t]' out/devps/PVR out/devpdf/PVR out/*/download").out,
            "");
  EXPECT_NE(read_file(s.path("out/devps/PVR")).find("Ph\\[u00F4]ng Vi\\[u1EC7]t Regular"),
            std::string::npos);
  for (const char* device : {"ps", "pdf"}) {
    const Outcome set = s.run("printf '.ft PVR\\n\\\\[u1EC7]\\n' | groff -ww -F out -T" +
                              std::string(device) + " >/dev/null");
    EXPECT_EQ(set.status, 0) << device;
    EXPECT_EQ(set.err, "") << device;
  }
}

// fontforge writes its settings in the home folder it runs with: diaset-font gives it one of
// its own, and leaves the user's as it was.
TEST(FamilySettings, TheUsersHomeAndSettingsAreLeftAsTheyWere) {
  const struct {
    const char* environment;
    const char* untouched;
  } cases[] = {
      {"env -u XDG_CONFIG_HOME HOME=$PWD/home", "home"},
      {"HOME=$PWD/home XDG_CONFIG_HOME=$PWD/config", "home config"},
  };
  for (const auto& c : cases) {
    const Scratch s;
    SKIP_WITHOUT_FONTFORGE(s);
    const std::string fonts = box_family(s, "Box Test", "Regular");
    const Outcome r = s.run("mkdir home config && " + fonts + " " + c.environment + " " + FONT +
                            " -d out 'Box Test' BX");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.run(std::string("find ") + c.untouched + " -mindepth 1").out, "") << c.environment;
  }
}

// A reader of the report that goes away (| head -n 1) stops the report, not the family, and the
// scratch files go.
TEST(FamilyRun, AReaderThatGoesAwayLeavesTheFamilyWholeAndNoScratchFile) {
  const Scratch s;
  SKIP_WITHOUT_FONTFORGE(s);
  const std::string fonts = box_family(s, "Box Test", "Regular Bold");
  const Outcome r = s.run("mkdir tmp && " + fonts + " TMPDIR=$PWD/tmp " + FONT +
                          " -d out 'Box Test' BX | head -n 1");
  EXPECT_EQ(r.out, "BXR: Box Test Regular: every Vietnamese letter\n");
  EXPECT_EQ(s.run("LC_ALL=C ls out/devps").out,
            "BXB\nBXB.enc\nBXB.pfa\nBXR\nBXR.enc\nBXR.pfa\ndownload\n");
  EXPECT_EQ(s.run("ls -A tmp").out, "");
}

} // namespace
