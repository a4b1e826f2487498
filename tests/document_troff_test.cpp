// Whole documents through -g, as groff and mandoc read them: man pages keep their header,
// compatibility mode sees nothing of the prologue, and no syllable is hyphenated.
#include "letters/letters.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = DIASET_SOURCE_DIR;
const std::string FIXTURES = SOURCE + "/tests/fixtures/";
const std::string MACROS = "-M '" DIASET_TMAC_DIR "' -mdiaset";

// mandoc's messages without the place it gives them: it reads no .lf, so it counts the
// prologue's lines too.
std::string without_places(const std::string& messages) {
  const std::regex place("^mandoc: [^:]*:([0-9]+:)*");
  std::istringstream lines(messages);
  std::string bare;
  for (std::string line; std::getline(lines, line);)
    bare += std::regex_replace(line, place, "mandoc:") + "\n";
  return bare;
}

std::string quoted(const std::string& word) {
  std::string q = "'";
  q += std::regex_replace(word, std::regex("'"), "'\\''");
  return q += "'";
}

TEST(ManPages, ReadAsTheirUtf8TwinsInMandocAndGroff) {
  struct Page {
    std::string fixture, package;
  };
  const Page pages[] = {{"viet.1", "-man"}, {"viet.mdoc", "-mdoc"}};
  const Scratch s;
  for (const Page& page : pages) {
    const std::string utf8 = quoted(FIXTURES + page.fixture + ".utf8");
    const std::string viqr = quoted(FIXTURES + page.fixture + ".viqr");
    // Each formatter, and how it reads the UTF-8 page itself.
    const std::string groff = "groff " + page.package + " -ww -Tutf8 -P-cbou";
    const std::pair<std::string, std::string> readers[] = {
        {"mandoc -Tutf8", "mandoc -Tutf8 " + utf8},
        {groff, groff + " -k -Kutf8 " + utf8},
    };
    const Outcome page_lint = s.run("mandoc -Tlint " + utf8 + " 2>&1");
    for (const std::string& filter : {"$DIASET -g " + viqr, "$DIASET -u -g " + utf8}) {
      // No lint message the page does not get itself.
      const Outcome lint = s.run(filter + " | mandoc -Tlint 2>&1");
      EXPECT_EQ(without_places(lint.out), without_places(page_lint.out)) << filter;
      // Header, footer and text, exactly as the UTF-8 page reads.
      for (const auto& [reader, direct] : readers) {
        const Outcome r = s.run(filter + " | " + reader);
        EXPECT_EQ(r.err, "") << filter << " | " << reader;
        EXPECT_EQ(r.out, s.run(direct).out) << filter << " | " << reader;
        EXPECT_NE(r.out.find("VIET(1)"), std::string::npos) << r.out;
      }
    }
  }
}

// The text on a page as groff's intermediate output gives it, spaces left out.
std::string page_text(const std::string& intermediate) {
  std::string text;
  std::istringstream commands(intermediate);
  for (std::string command; std::getline(commands, command);)
    if (!command.empty() && (command[0] == 't' || command[0] == 'c')) text += command.substr(1);
  return text;
}

// A letter in UTF-8: each is below U+0800 or in the block from U+1EA0.
std::string utf8(char32_t code) {
  const auto byte = [](char32_t b) { return static_cast<char>(b); };
  if (code < 0x800) return {byte(0xC0 | code >> 6), byte(0x80 | (code & 0x3F))};
  return {byte(0xE0 | code >> 12), byte(0x80 | (code >> 6 & 0x3F)), byte(0x80 | (code & 0x3F))};
}

TEST(CompatibilityMode, SeesNothingOfThePrologue) {
  // Compatibility mode reads no \[...]: every letter is its name on the page, and nothing else.
  std::string letters = "BEGIN";
  std::string names = "BEGIN";
  for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
    letters += ' ';
    letters += utf8(diaset::LETTERS[i].code);
    names += std::string(diaset::GLYPH_NAMES[i].data() + 1, diaset::GLYPH_NAMES[i].size() - 1);
  }
  const Scratch s;
  // The mode the document was read in comes back after the prologue.
  s.write("letters.utf8", letters + " END\n.if !\\n(.C .tm compatibility mode lost\n");
  for (const std::string device : {"ps", "pdf", "utf8"}) {
    // groff 1.22's own macros for -Tpdf fail in compatibility mode.
    if (s.run("groff -C -ww -T" + device + " -z </dev/null").err != "") continue;
    for (const std::string& command : {std::string("$DIASET -u -g letters.utf8 | groff -C"),
                                       "groff -k -Kutf8 -C " + MACROS + " letters.utf8"}) {
      // groff 1.24 warns that the text's own \[ would not port to AT&T troff.
      const Outcome r =
          s.run(command + " -ww -T" + device + " -Z >page 2>said; s=$?; " +
                "grep -v 'escaped .\\[. is not portable' said >&2; cat page; exit $s");
      EXPECT_EQ(r.err, "") << command << " -T" << device;
      EXPECT_EQ(r.status, 0) << command << " -T" << device;
      EXPECT_EQ(page_text(r.out), names + "END") << command << " -T" << device;
    }
  }
}

TEST(Hyphenation, SplitsNoSyllable) {
  // English patterns split "Latinh" and "nghinh"; the register keeps them, to show they would.
  const Scratch s;
  const std::regex split("[[:alpha:]](-|\xe2\x80\x90)\n");
  const std::string viqr = "'" + FIXTURES + "syllables.viqr'";
  const std::string utf8 = "'" + FIXTURES + "syllables.utf8'";
  for (const std::string package : {"-ms", "-man", "-mdoc"})
    for (const std::string& command : {"$DIASET -g " + viqr + " | groff " + package,
                                       "groff -k -Kutf8 " + MACROS + " " + package + " " + utf8,
                                       "groff -k -Kutf8 " + package + " " + MACROS + " " + utf8}) {
      const std::string narrow = " -rLL=20n -Tutf8 -P-cbou";
      const Outcome kept = s.run(command + narrow);
      const Outcome own = s.run(command + " -rdiaset-hyphenate=1" + narrow);
      EXPECT_EQ(kept.status, 0) << command;
      EXPECT_FALSE(std::regex_search(kept.out, split)) << command << "\n" << kept.out;
      EXPECT_TRUE(std::regex_search(own.out, split)) << command << "\n" << own.out;
    }
}

} // namespace
