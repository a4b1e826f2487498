// Conversion (-U, -V): the text written back as UTF-8 or as VIQR, each letter as its character or
// its spelling, and every other byte as the input meant it, so that either form reads back as the
// same text.
#include "driver/scan.hpp"
#include "forms.hpp"
#include "letters/letters.hpp"
#include "render/glyph.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using diaset::InputForm;
using diaset::LetterForm;

// Text with each {U+XXXX} replaced by the character, written by the project's UTF-8 writer.
std::string u(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) != "{U+") {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find('}', i);
    diaset::put_utf8(
        out, static_cast<char32_t>(std::stoul(std::string(text.substr(i + 3)), nullptr, 16)));
    i = end;
  }
  return out;
}

struct Case {
  std::string input, output;
};

void expect_converted(const std::vector<Case>& cases, InputForm in, LetterForm form) {
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.input, in, form), c.output) << c.input;
    // Whatever the blocks, a d held back over the end of one among them.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
      EXPECT_EQ(render(c.input, in, form, block), c.output) << c.input << " in blocks of " << block;
  }
}

TEST(Convert, ViqrToUtf8ResolvesVowelsAndEscapes) {
  expect_converted(
      {
          {"dda^u\\?", u("{U+0111}{U+00E2}u?")},
          {"Vie^.t Nam, DDA^'T ddu+o+`ng",
           u("Vi{U+1EC7}t Nam, {U+0110}{U+1EA4}T {U+0111}{U+01B0}{U+1EDD}ng")},
          // VIQR's escapes resolved, troff's kept as troff reads them.
          {"a\\. \\\\fBx\\\\fP \\\\(em .\\\\\" c", "a. \\fBx\\fP \\(em .\\\" c"},
          {"\\ddd d\\dd \\a\\'", u("d{U+0111} ddd a'")},
          // What no vowel takes stays: a modifier that does not fit, a mark after a letter.
          {"i^ e( a'^ a^'.", u("i^ e( {U+00E1}^ {U+1EA5}.")},
          // UTF-8 in VIQR input passes through as it came.
          {u("{U+00E4} {U+1EC7}") + " a" + u("{U+0301}"), u("{U+00E4} {U+1EC7} a{U+0301}")},
      },
      InputForm::Viqr, LetterForm::Utf8);
}

TEST(Convert, Utf8ToViqrEscapesExactlyWhatAReaderWouldTake) {
  expect_converted(
      {
          {u("{U+0110}i {U+0111}{U+00E2}u? D{U+1EA5}u. a?"), "DDi dda^u\\? Da^'u\\. a\\?"},
          // A tone or a modifier that fits, after a vowel, and a d after a d.
          {"add a. e^ a( i^ e( o+ y+ README.md", "ad\\d a\\. e\\^ a\\( i^ e( o\\+ y+ README\\.md"},
          {"dD Dd DD ddd", "d\\D D\\d D\\D d\\dd"},
          // After a letter: a modifier takes only a tone, a tone takes nothing.
          {u("{U+00E2}' {U+00E2}^ {U+0103}( {U+00E1}' {U+00E1}^ {U+1EA5}."),
           "a^\\' a^^ a(( a'' a'^ a^'."},
          // A crossed d takes a d before it for its own first: that d is escaped.
          {u("d{U+0111} D{U+0110} {U+0111}d {U+0111}{U+0111} a{U+0111} d"),
           "\\ddd \\DDD ddd dddd add d"},
          // troff's backslashes doubled, the \e before a mark among them.
          {"\\fBx\\fP \\(em \\e. .\\\" c\\", "\\\\fBx\\\\fP \\\\(em \\\\e\\. .\\\\\" c\\\\"},
          // Letters in any form, and what is no Vietnamese letter as it came.
          {u("a{U+0302}{U+0301} {U+00EA}{U+0323} o{U+031B}{U+0300}"), "a^' e^. o+`"},
          {u("{U+00E4} {U+00F1}{U+0301} a{U+0308}. a{U+0301}{U+0301} x{U+0301}"),
           u("{U+00E4} {U+00F1}{U+0301} a{U+0308}. a{U+0301}{U+0301} x{U+0301}")},
      },
      InputForm::Utf8, LetterForm::Viqr);
}

TEST(Convert, ViqrToViqrMakesTheEscapesMinimal) {
  expect_converted(
      {
          {"\\a\\b\\c date\\(1) \\dd d\\d \\\\fB a\\. i\\^ \\.",
           "abc date(1) d\\d d\\d \\\\fB a\\. i^ ."},
          {"dda^u\\? Vie^.t \\ddd", "dda^u\\? Vie^.t \\ddd"},
          // Runs of plain bytes, marks among them: the first settles what a letter or a d left
          // open.
          {"a\\'' x'.^( ba\\.,. d\\d'x u+\\+ a^\\'' ca'. od, x",
           "a\\'' x'.^( ba\\.,. d\\d'x u++ a^\\'' ca'. od, x"},
          // Bytes from 0x80 among them, after a vowel, a d and a letter left open, as they came.
          {"a\xC3\xA9' d\xE2\x80\x9Cx a^\xFF'", "a\xC3\xA9' d\xE2\x80\x9Cx a^\xFF'"},
      },
      InputForm::Viqr, LetterForm::Viqr);
}

TEST(Convert, Utf8ToUtf8ComposesEveryLetter) {
  expect_converted(
      {
          {u("Vie{U+0323}{U+0302}t e{U+0302}{U+0301} {U+00EA}{U+0301} {U+1EBD}{U+0302} "
             "u{U+031B}{U+0340}"),
           u("Vi{U+1EC7}t {U+1EBF} {U+1EBF} {U+1EC5} {U+1EEB}")},
          {u("a{U+0301}{U+0301} {U+0111}{U+0301} q{U+0301} \\fB a."),
           u("a{U+0301}{U+0301} {U+0111}{U+0301} q{U+0301} \\fB a.")},
      },
      InputForm::Utf8, LetterForm::Utf8);
}

TEST(Convert, EveryLetterConvertsBothWays) {
  for (const diaset::Letter& l : diaset::LETTERS) {
    std::string code;
    diaset::put_utf8(code, l.code);
    const std::string viqr = diaset::viqr_spelling(l);
    EXPECT_EQ(render(viqr, InputForm::Viqr, LetterForm::Utf8), code) << viqr;
    EXPECT_EQ(render(code, InputForm::Utf8, LetterForm::Viqr), viqr) << viqr;
  }
}

// Every text of up to four pieces, each a byte or a letter that may take or be taken by the
// next: converted to the other form and back, it is the same text, and the VIQR written is
// minimal, so that converting it again changes nothing.
TEST(Convert, EveryShortTextRoundTrips) {
  const std::vector<std::string> viqr_pieces = {"a", "i", "d", "D", "'", ".", "^", "(", "\\", "x"};
  std::vector<std::string> utf8_pieces = viqr_pieces;
  for (const char* letter : {"{U+00E2}", "{U+0111}", "{U+00E1}", "{U+0301}", "{U+0302}"})
    utf8_pieces.push_back(u(letter));
  const auto each_text = [](const std::vector<std::string>& pieces, auto check) {
    std::vector<std::string> texts = {""};
    for (int length = 1; length <= 4; ++length) {
      std::vector<std::string> longer;
      for (const std::string& text : texts)
        for (const std::string& piece : pieces) {
          longer.push_back(text + piece);
          check(longer.back());
        }
      texts = std::move(longer);
    }
  };
  each_text(viqr_pieces, [](const std::string& x) {
    const std::string text = render(x, InputForm::Viqr, LetterForm::Utf8);
    const std::string minimal = render(x, InputForm::Viqr, LetterForm::Viqr);
    ASSERT_EQ(render(minimal, InputForm::Viqr, LetterForm::Utf8), text) << x;
    ASSERT_EQ(render(minimal, InputForm::Viqr, LetterForm::Viqr), minimal) << x;
    ASSERT_EQ(render(text, InputForm::Utf8, LetterForm::Viqr), minimal) << x;
    // What -g sets is the same from either.
    ASSERT_EQ(render(text, InputForm::Utf8, LetterForm::GlyphName),
              render(x, InputForm::Viqr, LetterForm::GlyphName))
        << x;
  });
  each_text(utf8_pieces, [](const std::string& y) {
    const std::string viqr = render(y, InputForm::Utf8, LetterForm::Viqr);
    ASSERT_EQ(render(viqr, InputForm::Viqr, LetterForm::Utf8),
              render(y, InputForm::Utf8, LetterForm::Utf8))
        << y;
    ASSERT_EQ(render(viqr, InputForm::Viqr, LetterForm::Viqr), viqr) << y;
    // Where nothing but letters was beyond ASCII, -g writes the same bytes from either; other
    // characters it may write as they came or as troff's escapes.
    if (std::all_of(viqr.begin(), viqr.end(), [](char c) { return (c & 0x80) == 0; })) {
      ASSERT_EQ(render(viqr, InputForm::Viqr, LetterForm::GlyphName),
                render(y, InputForm::Utf8, LetterForm::GlyphName))
          << y;
    }
  });
}

TEST(Convert, GivesNoPrologueAndChoosesOneForm) {
  const Scratch s;
  s.write("in", "dda^u\\?\n");
  s.write("in2", "DDi\n");
  s.write("ends_a", "a");
  s.write("ends_d", "d");
  s.write("marks", "'.\n");
  s.write("crossed", u("{U+0111}\n"));
  const std::string usage = "Usage: diaset [-g | -U | -V] [-qu] [--] filename...\n"
                            "To read a pipe, name it /dev/stdin: ... | diaset /dev/stdin\n";
  struct Run {
    std::string command, out, err;
    int status;
  };
  const Run runs[] = {
      {"$DIASET -U in in2", u("{U+0111}{U+00E2}u?\n{U+0110}i\n"), "", 0},
      {"$DIASET -qV in", "dda^u\\?\n", "", 0},
      {"$DIASET -U -U in", u("{U+0111}{U+00E2}u?\n"), "", 0},
      // The files of a run are one text, which the output reads back as.
      {"$DIASET -V ends_a marks", "a\\'.\n", "", 0},
      {"$DIASET -u -V ends_d crossed", "\\ddd\n", "", 0},
      {"$DIASET -u -V ends_d", "d", "", 0},
      {"$DIASET -gU in", "", "diaset: options -g and -U choose two output forms\n" + usage, 2},
      {"$DIASET -V -g in", "", "diaset: options -V and -g choose two output forms\n" + usage, 2},
      {"$DIASET -U -V in", "", "diaset: options -U and -V choose two output forms\n" + usage, 2},
  };
  for (const Run& r : runs) {
    const Outcome o = s.run(r.command);
    EXPECT_EQ(o.out, r.out) << r.command;
    EXPECT_EQ(o.err, r.err) << r.command;
    EXPECT_EQ(o.status, r.status) << r.command;
  }
  // Warnings as in the form read: a slip and UTF-8 letters in VIQR; VIQR in UTF-8.
  s.write("viqr", "ba'o. \\fB\n" + u("Vi{U+1EC7}t\n"));
  s.write("utf8", "dda^u\n");
  for (const std::string read : {"viqr", "-u utf8"})
    for (const std::string form : {"-U", "-V"}) {
      const Outcome warned = s.run("$DIASET " + read + " >/dev/null");
      EXPECT_NE(warned.err, "");
      EXPECT_EQ(s.run("$DIASET " + form + " " + read + " >/dev/null").err, warned.err);
    }
}

// Whether groff sets the same text from two files of troff input, a.tr and b.tr, with groff -k.
std::string groff_sets_the_same(const std::string& options) {
  return "groff -k " + options + " -Tutf8 a.tr >a.set 2>/dev/null && groff -k " + options +
         " -Tutf8 b.tr >b.set 2>/dev/null && cmp a.set b.set";
}

// The translated messages beside the project, in both forms, when they are there: the VIQR
// converts to the UTF-8 twin byte for byte and back to itself with its escapes made minimal (as
// -V writes it), and either way -g sets the same text.
TEST(Convert, RealTextRoundTrips) {
  const std::string shared = shared_folder();
  NEED_SHARED_FOLDER(shared);
  const std::string corpus = shared + "/corpus/messages.";
  const Scratch s;
  const Outcome r =
      s.run("mkdir a b && cp " + shell_word(corpus + "viqr") + " a/x && cp " +
            shell_word(corpus + "utf8") + " a/y && " +
            "$DIASET -q -U a/x >b/x && cmp b/x a/y && $DIASET -q -V a/x >x.min && "
            "$DIASET -q -u -V b/x | cmp - x.min && $DIASET -q -V x.min | cmp - x.min && "
            "$DIASET -q -u -V a/y >b/y && $DIASET -q -U b/y | cmp - a/y && "
            "(cd a && $DIASET -q -g x) >a.tr && (cd b && $DIASET -q -u -g x) >b.tr && " +
            groff_sets_the_same("") + " && (cd a && $DIASET -q -u -g y) >a.tr && " +
            "(cd b && $DIASET -q -g y) >b.tr && " + groff_sets_the_same(""));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Debian's Vietnamese manual pages, where they are installed (manpages-vi), each already in NFC:
// to VIQR and back gives every page byte for byte, the VIQR is minimal, and -g sets the same
// from either form.
TEST(Convert, ManualPagesRoundTrip) {
  const Scratch s;
  const Outcome r = s.run(
      "set -e; mkdir a b; for page in /usr/share/man/vi/man*/*.gz; do [ -e \"$page\" ] || exit 77; "
      "name=${page##*/}; zcat \"$page\" >\"a/${name%.gz}\"; done; cd a; for page in *; do "
      "$DIASET -q -u -V \"$page\" >\"../b/$page\"; $DIASET -q -U \"../b/$page\" | cmp - \"$page\"; "
      "$DIASET -q -V \"../b/$page\" | cmp - \"../b/$page\"; done; $DIASET -q -u -g * >../a.tr; "
      "cd ../b; $DIASET -q -g * >../b.tr; cd ..; " +
      groff_sets_the_same("-man"));
  if (r.status == 77) GTEST_SKIP() << "no Vietnamese manual pages installed";
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

} // namespace
