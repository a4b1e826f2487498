// Whole documents through -g, as groff and mandoc read them: man pages keep their header and need
// no groff -k, troff names the user's file and line, compatibility mode sees nothing of the
// prologue, and no syllable is hyphenated, where English is as groff hyphenates it.
#include "hyphenation/probe.hpp"
#include "letters/letters.hpp"
#include "run.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = DIASET_SOURCE_DIR;
const std::string FIXTURES = SOURCE + "/tests/fixtures/";
const std::string MACROS = "-M " + shell_word(DIASET_TMAC_DIR) + " -mdiaset";
// Vietnamese as the language of the macro package, loaded after it (see language_troff_test).
const std::string LANGUAGE = "-M " + shell_word(DIASET_TMAC_DIR) + " -mvi";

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

TEST(ManPages, ReadAsTheirUtf8TwinsInMandocAndGroff) {
  struct Page {
    std::string fixture, package;
  };
  const Page pages[] = {{"viet.1", "-man"}, {"viet.mdoc", "-mdoc"}};
  const Scratch s;
  for (const Page& page : pages) {
    const std::string utf8 = shell_word(FIXTURES + page.fixture + ".utf8");
    const std::string viqr = shell_word(FIXTURES + page.fixture + ".viqr");
    // The page again after a byte-order mark, which is dropped.
    s.run("printf '\\357\\273\\277' | cat - " + utf8 + " >marked");
    // Each formatter, and how it reads the UTF-8 page itself.
    const std::string groff = "groff " + page.package + " -ww -Tutf8 -P-cbou";
    const std::pair<std::string, std::string> readers[] = {
        {"mandoc -Tutf8", "mandoc -Tutf8 " + utf8},
        {groff, groff + " -k -Kutf8 " + utf8},
        {groff + " -k", groff + " -k -Kutf8 " + utf8},
    };
    const Outcome page_lint = s.run("mandoc -Tlint " + utf8 + " 2>&1");
    for (const std::string& filter :
         {"$DIASET -g " + viqr, "$DIASET -u -g " + utf8, std::string("$DIASET -u -g marked")}) {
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

// Debian's Vietnamese man pages, where manpages-vi is installed, with quotation marks, ellipses
// and dashes among their letters: -u -g writes them in ASCII, which groff sets without -k exactly
// as it sets the pages themselves with -k and the same macros, with the same messages. All the
// pages at once, one run of each, for time.
TEST(ManPages, DebiansVietnamesePagesSetWithoutDashKAsWithIt) {
  const Scratch s;
  if (s.run("ls /usr/share/man/vi/man*/*.gz").status != 0)
    GTEST_SKIP() << "manpages-vi is not installed (Debian: apt-get install manpages-vi)";
  s.run("mkdir pages && cd pages && for p in /usr/share/man/vi/man*/*.gz; do b=${p##*/}; "
        "zcat \"$p\" >\"${b%.gz}\" || exit 1; done");
  const Outcome filtered = s.run(
      "cd pages && $DIASET -u -g * >../pages.tr && LC_ALL=C tr -d '\\000-\\177' <../pages.tr");
  EXPECT_EQ(filtered.status, 0);
  EXPECT_EQ(filtered.err, "");
  EXPECT_EQ(filtered.out, "") << "bytes outside ASCII";
  const Outcome set = s.run("cd pages && groff -ww -man -Tutf8 ../pages.tr | col -bx");
  const Outcome itself = s.run("cd pages && groff -ww -k " + MACROS + " -man -Tutf8 * | col -bx");
  EXPECT_EQ(set.err, itself.err);
  const auto [a, b] =
      std::mismatch(set.out.begin(), set.out.end(), itself.out.begin(), itself.out.end());
  EXPECT_TRUE(a == set.out.end() && b == itself.out.end())
      << "set apart from the pages themselves at\n"
      << std::string(a - std::min<long>(200, a - set.out.begin()), a) << "<<here>>"
      << std::string(a, a + std::min<long>(200, set.out.end() - a));
  EXPECT_GT(std::count(itself.out.begin(), itself.out.end(), '\n'), 10000);
}

TEST(LineMarkers, NameTheFileAndLineOfTroffsWarnings) {
  // Each file calls a macro of its own that is not defined, on one line; the file without a last
  // newline still ends its line.
  // groff 1.22 and 1.23 name a file up to its first space, 1.24 whole; a byte troff cannot read,
  // and so a letter holding one, stands as "?".
  struct File {
    std::string name, text;
    int line;
    std::string named; // as troff names it, a pattern
  };
  const File files[] = {
      {"one.viqr", "Mo^.t\n\n.z1\n", 3, R"(one\.viqr)"},
      {"two words.viqr", ".z2\nhai", 1, R"(two( words\.viqr)?)"},
      {"q\"uote's.viqr", "ba\n.z3\n", 2, R"(q"uote's\.viqr)"},
      {"\"lead", "bo^'n\n\n\n.z4\n", 4, R"("?"lead)"},
      {"back\\slash.viqr", ".z5\nna(m\n", 1, R"(back\\slash\.viqr)"},
      {"new\nline.viqr", "sa'u\n.z6\n", 2, R"(new\?line\.viqr)"},
      {"Vi\xe1\xbb\x87t ti\xe1\xba\xbfng.viqr", "ba?y\n.z7\n", 2,
       "Vi\\?t( ti\xe1\xba\xbfng\\.viqr)?"},
  };
  const Scratch s;
  std::string names;
  for (const File& f : files) {
    s.write(f.name, f.text);
    names += ' ';
    names += shell_word(f.name);
  }
  const Outcome r = s.run("$DIASET -g" + names + " | groff -ww -Tutf8 -P-cbou");
  EXPECT_EQ(r.status, 0);
  std::istringstream warnings(r.err);
  std::string line;
  for (const File& f : files) {
    ASSERT_TRUE(std::getline(warnings, line)) << "no warning for " << f.name;
    const std::regex expected("troff: ?" + f.named + ":" + std::to_string(f.line) +
                              ": warning: .*not defined");
    EXPECT_TRUE(std::regex_match(line, expected)) << line << "\nfor " << f.name;
  }
  EXPECT_FALSE(std::getline(warnings, line)) << "more than the faults: " << line;
  // Every text reached the page, the last line of a file apart from the next file's first.
  std::istringstream page(r.out);
  std::string words;
  for (std::string word; page >> word;) words += word + " ";
  EXPECT_EQ(words, "M\xe1\xbb\x99t hai ba b\xe1\xbb\x91n n\xc4\x83m s\xc3\xa1u b\xe1\xba\xa3y ");
}

TEST(LineMarkers, SoelimsPassAsTheyStandSoThatTroffsWarningsNameTheIncludedFiles) {
  // A book whose files each call a macro that is not defined on a line of their own: soelim
  // names each in a line of its own (.lf), whose name the filter never takes for a word, in any
  // mode, and troff names each file and line.
  struct File {
    std::string name, text;
    int line;
  };
  const File files[] = {
      {"intro", "Gio+'i thie^.u\n.z1\n", 2}, {"preface", "Lo+`i no'i dda^`u\n\n.z2\n", 3},
      {"appendix.a", ".z3\nPhu. lu.c\n", 1}, {"add", "The^m\nnu+~a\n\n.z4\n", 4},
      {"note.viqr", "Ghi chu'\n.z5\n", 2},   {"chapter-one.viqr", "Chu+o+ng mo^.t\n.z6\n", 2},
  };
  const Scratch s;
  std::string book = ".TH BOOK 1\n.SH Mo^.t\n";
  for (const File& f : files) {
    s.write(f.name, f.text);
    book += ".so " + f.name + "\nVa(n ba?n\n";
  }
  s.write("book.viqr", book + ".z0\n");
  const Outcome soelim = s.run("soelim book.viqr | tee book.all | grep '^\\.lf '");
  ASSERT_EQ(std::count(soelim.out.begin(), soelim.out.end(), '\n'), 2 * std::size(files) + 1);
  for (const std::string options : {"", "-g", "-u", "-u -g", "-U", "-V", "-u -U", "-u -V"}) {
    const Outcome r = s.run("$DIASET " + options + " book.all | grep '^\\.lf '");
    EXPECT_EQ(r.out, soelim.out) << options;
  }
  for (const std::string options : {"-g", ""}) {
    const Outcome r = s.run("soelim book.viqr | $DIASET " + options +
                            " /dev/stdin | groff -ww -man -Tutf8 >/dev/null");
    EXPECT_EQ(r.status, 0) << options;
    std::istringstream warnings(r.err);
    std::string line;
    for (const File& f : files) {
      ASSERT_TRUE(std::getline(warnings, line)) << "no warning for " << f.name;
      const std::regex expected("troff: ?\\./" +
                                std::regex_replace(f.name, std::regex("\\."), "\\.") + ":" +
                                std::to_string(f.line) + ": warning: .* 'z[1-6]' not defined");
      EXPECT_TRUE(std::regex_match(line, expected))
          << options << ": " << line << "\nfor " << f.name;
    }
    ASSERT_TRUE(std::getline(warnings, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("troff: ?\\./book\\.viqr:15: warning: .*")))
        << line;
    EXPECT_FALSE(std::getline(warnings, line)) << "more than the faults: " << line;
  }
}

TEST(LineMarkers, FollowAFileThatEndsInAnEscapeAsItsTextWould) {
  // A file whose last line ends in a continuation, a comment that takes the newline, or an escape
  // cut short would take the next file's first line into it; the page is the one troff sets from
  // the two files' text, each file on its lines.
  std::string long_line; // past the output's buffer, and past what is kept of its end
  for (int i = 0; i < 30000; ++i) long_line += "ab ";
  const std::string endings[] = {
      // continuations, in fill mode and out of it; an even run of backslashes is none
      "hello \\",
      "hello \\\n",
      "hello \\\\\\",
      "hello \\\\",
      ".nf\nhello \\",
      // comments, the one that takes the newline and the one that does not
      "hello \\#",
      "hello \\# note \\\n",
      "hello \\\" note \\",
      // escapes cut short: of a name the newline ends, of an argument it does not
      "hello \\E",
      "hello \\z",
      "hello \\f",
      "hello \\(x",
      "hello \\[ab",
      "hello \\h'1",
      "hello \\v'1\n",
      "hello \\N'65",
      "hello \\S'10",
      "hello \\O[1",
      "hello \\s(1",
      "hello \\s+",
      "hello \\h'\\w'ab'",
      long_line + "\\",
  };
  const Scratch s;
  s.write("f2", "second\n");
  const std::string groff = " | groff -Tutf8 -P-cbou";
  for (const std::string& ending : endings) {
    s.write("f1", ending);
    s.write("both", ending + (ending.ends_with('\n') ? "" : "\n") + "second\n");
    const Outcome r = s.run("$DIASET -u -g f1 f2" + groff);
    const std::string shown =
        ending.substr(ending.size() - std::min<std::size_t>(ending.size(), 20));
    EXPECT_EQ(r.out, s.run("cat both" + groff).out) << shown;
    EXPECT_EQ(r.err.find(".lf"), std::string::npos) << shown << ": " << r.err;
    // Without -g, the files' text is written as it stands.
    EXPECT_TRUE(s.run("$DIASET -u f1 f2").out == ending + "second\n") << shown;
  }
  // A request's arguments end with its file: the next file's first line is its own.
  s.write("f1", ".ft B \\");
  EXPECT_EQ(s.run("$DIASET -u -g f1 f2" + groff + " | head -n 1").out, "second\n");
  // So it is for a request's line of any length: an empty line ends it.
  s.write("f1", ".ds xx " + long_line + "\\");
  EXPECT_EQ(s.run("$DIASET -u -g f1 f2 | tail -n 3").out, "\n.if \\n(.x .lf 1 f2\nsecond\n");
  // As a VIQR file gives it, the doubled backslash being the input's own escape.
  s.write("f1.viqr", "hello \\\\");
  const Outcome r = s.run("$DIASET -g f1.viqr f2" + groff);
  EXPECT_EQ(r.err, "");
  std::istringstream page(r.out);
  std::string words;
  for (std::string word; page >> word;) words += word + " ";
  EXPECT_EQ(words, "hello second ");
}

TEST(ByteOrderMark, IsDroppedWithGlyphNamesSoThatThePageKeepsItsHeader) {
  // With a warning where it is out of place, in VIQR; the default mode keeps every byte.
  const Scratch s;
  const std::string mark = "\xEF\xBB\xBF";
  s.write("page.viqr", mark + ".TH TEST 1\n.SH NAME\nVie^.t\n");
  s.write("page.utf8", mark + ".TH TEST 1\n.SH NAME\nVi\xE1\xBB\x87t\n");
  const std::string warning = "diaset: page.viqr:1: warning: a byte-order mark starts the file: "
                              "it is dropped, as groff would set it as text\n";
  for (const std::string file : {"-g page.viqr", "-u -g page.utf8"}) {
    const Outcome r = s.run("$DIASET " + file + " >page.1");
    EXPECT_EQ(r.err, file.ends_with("viqr") ? warning : "") << file;
    EXPECT_EQ(s.run("$DIASET -q " + file + " 2>&1 >/dev/null").out, "") << file;
    for (const std::string format : {"groff -man -Tutf8 -P-cbou", "mandoc -Tutf8"}) {
      const Outcome page = s.run(format + " page.1 | col -b");
      EXPECT_TRUE(page.out.starts_with("TEST(1)")) << file << " | " << format << ":\n" << page.out;
      EXPECT_NE(page.out.find("Vi\xE1\xBB\x87t"), std::string::npos) << file << " | " << format;
    }
  }
  EXPECT_TRUE(s.run("$DIASET page.viqr").out.starts_with(mark + ".TH TEST 1\n"));
}

// The text on a page as groff's intermediate output gives it, spaces left out.
std::string page_text(const std::string& intermediate) {
  std::string text;
  std::istringstream commands(intermediate);
  for (std::string command; std::getline(commands, command);)
    if (!command.empty() && (command[0] == 't' || command[0] == 'c')) text += command.substr(1);
  return text;
}

TEST(CompatibilityMode, SeesNothingOfThePrologue) {
  // Compatibility mode reads no \[...]: every letter is its name on the page, and nothing else.
  std::string letters = "BEGIN";
  std::string names = "BEGIN";
  for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
    letters += ' ';
    diaset::put_utf8(letters, diaset::LETTERS[i].code);
    names += std::string(diaset::GLYPH_NAMES[i].data() + 1, diaset::GLYPH_NAMES[i].size() - 1);
  }
  const Scratch s;
  // The mode the document was read in comes back after the prologue.
  s.write("letters.utf8", letters + " END\n.if !\\n(.C .tm compatibility mode lost\n");
  for (const std::string device : {"ps", "pdf", "utf8"}) {
    // groff 1.22's own macros for -Tpdf fail in compatibility mode, whatever the document: the
    // prologue adds no message to theirs (it had no hyphenation language to take exceptions).
    const std::string own = s.run("groff -C -ww -T" + device + " -z </dev/null").err;
    for (const std::string& command : {std::string("$DIASET -u -g letters.utf8 | groff -C"),
                                       "groff -k -Kutf8 -C " + MACROS + " letters.utf8"}) {
      // groff 1.24 warns that the text's own \[ would not port to AT&T troff.
      const Outcome r =
          s.run(command + " -ww -T" + device + " -Z >page 2>said; s=$?; " +
                "grep -v 'escaped .\\[. is not portable' said >&2; cat page; exit $s");
      EXPECT_EQ(r.err, own) << command << " -T" << device;
      EXPECT_EQ(r.status, 0) << command << " -T" << device;
      EXPECT_EQ(page_text(r.out), names + "END") << command << " -T" << device;
    }
  }
}

TEST(Hyphenation, SplitsNoSyllable) {
  // groff's English patterns split "nghinh" and "giang" whatever their case; groff alone shows
  // that the text would be hyphenated so.
  const Scratch s;
  const std::regex split("[[:alpha:]](-|\xe2\x80\x90)\n");
  const std::string viqr = shell_word(FIXTURES + "syllables.viqr");
  const std::string utf8 = shell_word(FIXTURES + "syllables.utf8");
  const std::string narrow = " -rLL=20n -Tutf8 -P-cbou";
  for (const std::string package : {"-ms", "-man", "-mdoc"}) {
    const Outcome alone = s.run("groff -k -Kutf8 " + package + narrow + " " + utf8);
    EXPECT_TRUE(std::regex_search(alone.out, split)) << package << "\n" << alone.out;
    // -mvi keeps them whole after -g's output, with the macro file, and with UTF-8 alone.
    for (const std::string& command :
         {"$DIASET -g " + viqr + " | groff " + package,
          "$DIASET -u -g " + utf8 + " | groff -k " + package,
          "groff -k -Kutf8 " + MACROS + " " + package + " " + utf8,
          "groff -k -Kutf8 " + package + " " + MACROS + " " + utf8,
          "$DIASET -g " + viqr + " | groff " + package + " " + LANGUAGE,
          "groff -k -Kutf8 " + MACROS + " " + package + " " + LANGUAGE + " " + utf8,
          "groff -k -Kutf8 " + package + " " + LANGUAGE + " " + utf8}) {
      const Outcome kept = s.run(command + narrow);
      EXPECT_EQ(kept.status, 0) << command;
      EXPECT_EQ(kept.err, "") << command;
      EXPECT_FALSE(std::regex_search(kept.out, split)) << command << "\n" << kept.out;
    }
  }
}

TEST(Hyphenation, LeavesEnglishAsGroffSetsIt) {
  // English in a narrow column, hyphenated in many places; ASCII passes -u untouched.
  const Scratch s;
  s.write("english.ms",
          "Typesetting systems determine hyphenation points automatically by consulting\n"
          "language-specific patterns, unless the document establishes exceptions beforehand.\n"
          "Internationalization demands considerable administrative responsibility.\n");
  s.write("sentences.tr", ".ss 12 0\n");
  const std::string narrow = " -rLL=20n -Tutf8 -P-cbou";
  for (const std::string package : {"-ms", "-man", "-mdoc"}) {
    const Outcome alone = s.run("groff " + package + narrow + " english.ms");
    EXPECT_NE(alone.out.find("\xe2\x80\x90\n"), std::string::npos) << alone.out;
    for (const std::string& command :
         {"$DIASET -u -g english.ms | groff " + package + narrow,
          "groff " + MACROS + " " + package + narrow + " english.ms"}) {
      const Outcome r = s.run(command);
      EXPECT_EQ(r.err, alone.err) << command;
      EXPECT_EQ(r.out, alone.out) << command;
    }
    // -mvi sets one space between sentences, as groff's other languages do, and hyphenates as
    // groff alone does.
    const Outcome spaced = s.run("groff " + package + narrow + " sentences.tr english.ms");
    for (const std::string& command :
         {"$DIASET -u -g english.ms | groff " + package + " " + LANGUAGE + narrow,
          "groff " + package + " " + LANGUAGE + narrow + " english.ms"}) {
      const Outcome r = s.run(command);
      EXPECT_EQ(r.err, spaced.err) << command;
      EXPECT_EQ(r.out, spaced.out) << command;
    }
  }
}

TEST(Hyphenation, KeepsEveryUnmarkedSyllableWhole) {
  // Each syllable, and each run of letters troff hyphenates between marked letters, set where
  // troff would take any hyphenation point the patterns give, in any hyphenation mode: groff
  // alone splits some, none after the prologue.
  const std::vector<std::string> words = diaset::syllable_words(diaset::unmarked_syllables());
  const Scratch s;
  s.write("probe.tr", diaset::probe_document(words));
  const Outcome alone = s.run("groff -Tascii probe.tr");
  const auto split_alone = diaset::words_split(words, alone.out);
  ASSERT_TRUE(split_alone.has_value()) << alone.out.substr(0, 2000);
  EXPECT_NE(std::find(split_alone->begin(), split_alone->end(), "nghinh"), split_alone->end());
  const Outcome kept = s.run("$DIASET --macros | cat - probe.tr | groff -Tascii");
  const auto split_kept = diaset::words_split(words, kept.out);
  ASSERT_TRUE(split_kept.has_value()) << kept.out.substr(0, 2000);
  EXPECT_EQ(*split_kept, std::vector<std::string>{});
}

} // namespace
