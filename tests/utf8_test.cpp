// UTF-8 input (-u): each Vietnamese letter, in every form it is typed in, is written as its VIQR
// spelling is; everything else passes through as it came, or with glyph names (-u -g) is written
// by groff's name for it, so that the output is ASCII.
#include "driver/scan.hpp"
#include "forms.hpp"
#include "kernel/kernel.hpp"
#include "letters/letters.hpp"
#include "render/glyph.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using diaset::InputForm;
using diaset::LetterForm;

std::string utf8(char32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | code >> 6);
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += static_cast<char>(0xE0 | code >> 12);
    s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | code >> 18);
    s += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

// The combining character for each VIQR mark.
std::string combining(char mark) {
  switch (mark) {
  case '\'': return utf8(0x0301);
  case '`': return utf8(0x0300);
  case '?': return utf8(0x0309);
  case '~': return utf8(0x0303);
  case '.': return utf8(0x0323);
  case '^': return utf8(0x0302);
  case '(': return utf8(0x0306);
  case '+': return utf8(0x031B);
  }
  return "";
}

std::string code_of(int base, int modifier, int tone) {
  return utf8(
      diaset::LETTERS[static_cast<std::size_t>(diaset::letter_of(base, modifier, tone))].code);
}

// Every way a letter may come in UTF-8.
std::vector<std::string> spellings(const diaset::Letter& l) {
  std::vector<std::string> forms = {utf8(l.code)};
  if (l.modifier == '-') return forms;
  const std::string base(1, l.base), m = combining(l.modifier), t = combining(l.tone);
  forms.push_back(base + m + t); // decomposed, modifier first
  forms.push_back(base + t + m); // and tone first
  if (l.modifier != 0 && l.tone != 0) {
    forms.push_back(code_of(l.base, l.modifier, 0) + t); // as from code page 1258
    forms.push_back(code_of(l.base, 0, l.tone) + m);
  }
  // The old spellings of the grave and the acute.
  if (l.tone == '`' || l.tone == '\'')
    forms.push_back(base + m + utf8(l.tone == '`' ? 0x0340 : 0x0341));
  return forms;
}

TEST(Utf8, EveryLetterInEveryFormIsWrittenAsItsViqrSpelling) {
  for (const diaset::Letter& l : diaset::LETTERS) {
    const std::string viqr = diaset::viqr_spelling(l);
    for (const LetterForm form : {LetterForm::Drawn, LetterForm::GlyphName}) {
      const std::string expected = render(viqr + " x", InputForm::Viqr, form);
      for (const std::string& spelling : spellings(l))
        EXPECT_EQ(render(spelling + " x", InputForm::Utf8, form), expected)
            << viqr << " typed as " << spelling;
    }
  }
}

// Pieces joined by spelling, as a joined literal trips a false warning in g++ 12.
std::string join(std::initializer_list<std::string> pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

TEST(Utf8, WhatIsNoLetterPassesThroughAsItCameWithoutGlyphNames) {
  const std::string acute = utf8(0x0301);
  const std::vector<std::string> unchanged = {
      // All ASCII: no mark, no crossed d, troff's own backslashes.
      "a' e^. dd DD \\fBx\\fP \\(em .\\\" a\\. ",
      // Marks with no vowel, or more than a letter takes, or a modifier that does not fit.
      join({"q", acute}),
      join({"a", acute, acute}),
      join({utf8(0x00EA), utf8(0x0306)}),
      join({"a", utf8(0x031B)}),
      join({"i", utf8(0x0302), acute}),
      join({utf8(0x1EBF), acute}),
      join({acute, "x"}),
      // Other characters, marked or not, and marks that are not Vietnamese.
      join({utf8(0x00E4), " ", utf8(0x00F1), acute, " a", utf8(0x0308), " ", utf8(0x2014)}),
      // Bytes that are not UTF-8: overlong, surrogate, truncated, stray; a byte-order mark.
      "\xC1\xA1 \xE0\x81\x81 \xED\xA0\x80 \xE1\xBB x \xE1 \xC3 \x81\xBF \xCC \xF4\x90\x80\x80 \xFF",
      "a\xCC",
      "\xE1\xBB",
      "\xC3",
      "\xEF\xBB\xBFx",
  };
  for (const std::string& text : unchanged)
    EXPECT_EQ(render(text, InputForm::Utf8, LetterForm::Drawn), text) << text;
}

TEST(Utf8, WithGlyphNamesEveryOtherCharacterIsWrittenByItsNameInAscii) {
  const std::string acute = utf8(0x0301), fffd = "\\[uFFFD]";
  struct Case {
    std::string input, output;
  };
  const Case cases[] = {
      // ASCII as it came; other characters as preconv writes them, in four hex digits or more.
      {"a' \\fBx\\fP \\(em", "a' \\fBx\\fP \\(em"},
      {join({utf8(0x201C), "q", utf8(0x201D), utf8(0x2026), " ", utf8(0x2014), utf8(0x00A9)}),
       "\\[u201C]q\\[u201D]\\[u2026] \\[u2014]\\[u00A9]"},
      {join({utf8(0x0080), utf8(0x10000), utf8(0x1F600), utf8(0x10FFFF)}),
       "\\[u0080]\\[u10000]\\[u1F600]\\[u10FFFF]"},
      // The two preconv writes as escapes.
      {join({"a", utf8(0x00A0), "b", utf8(0x00AD), "c"}), "a\\~b\\%c"},
      // Characters among the letters' bytes that are none.
      {join({utf8(0x00E4), utf8(0x00D7), utf8(0x1E80), utf8(0x1EFA), utf8(0x0111), acute}),
       "\\[u00E4]\\[u00D7]\\[u1E80]\\[u1EFA]\\[u0111]\\[u0301]"},
      // Marks that make no letter, each by name.
      {join({"q", acute, " a", acute, acute, " ", utf8(0x1EBF), acute, " a", utf8(0x031B)}),
       "q\\[u0301] a\\[u0301]\\[u0301] \\[u1EBF]\\[u0301] a\\[u031B]"},
      {join({"a", acute, utf8(0x0308), " ", utf8(0x00F1), acute}),
       "\\[u00E1]\\[u0308] \\[u00F1]\\[u0301]"},
      // A byte-order mark starting the file is dropped; anywhere else it is a character.
      {"\xEF\xBB\xBFx\xEF\xBB\xBF", "x\\[uFEFF]"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", "\\[uFEFF]"},
      {"\xEF\xBBx", fffd + "x"},
      // Bytes that are not UTF-8: each longest start of a character, or stray byte, as U+FFFD.
      {"\xC1\xA1|\xE0\x81\x81|\xED\xA0\x80|\xF4\x90\x80\x80|\xF5|\xFF",
       join({fffd, fffd, "|", fffd, fffd, fffd, "|", fffd, fffd, fffd, "|", fffd, fffd, fffd, fffd,
             "|", fffd, "|", fffd})},
      {"\xE1\xBB x \xE2\x80\xF0\x9F\x98 \xC3(\x81\xBF",
       join({fffd, " x ", fffd, fffd, " ", fffd, "(", fffd, fffd})},
      {"a\xCC\x81\xCC", "\\[u00E1]" + fffd},
      {"a\xCC", "a" + fffd},
      {"\xF0\x9F\x98", fffd},
  };
  for (const Case& c : cases)
    for (const std::size_t block : {SIZE_MAX, std::size_t{1}})
      EXPECT_EQ(render(c.input, InputForm::Utf8, LetterForm::GlyphName, block), c.output)
          << c.input << " in blocks of " << block;
}

TEST(Utf8, LettersAcrossReadBlocksAreReadWhole) {
  std::string text = read_file(std::string(DIASET_SOURCE_DIR) + "/examples/sample.utf8");
  const std::string acute = utf8(0x0301), dot = utf8(0x0323), hat = utf8(0x0302);
  for (int i = 0; i < 20; ++i)
    text += "Vie" + dot + hat + "t e" + hat + acute + acute + " \xE1\xBB" + "a" + acute + "\xCC ";
  for (const LetterForm form : {LetterForm::Drawn, LetterForm::GlyphName}) {
    const std::string whole = render(text, InputForm::Utf8, form, 1);
    EXPECT_NE(whole, text);
    for (const std::size_t block : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{17},
                                    std::size_t{64}, std::size_t{4096}, SIZE_MAX})
      EXPECT_EQ(render(text, InputForm::Utf8, form, block), whole) << "blocks of " << block;
  }
}

TEST(Utf8, EveryPathReadsEveryLetterInEveryFormAlike) {
  // Long enough for the fast path, each spelling at a shifting place in the kernels' chunks,
  // with bytes that start no letter between, and other characters, which glyph names name: the
  // byte-by-byte path, and the fast path with each kernel the processor runs, write the same.
  const std::string others[] = {utf8(0x201C),
                                utf8(0x00A0),
                                utf8(0x00AD),
                                utf8(0x1F600),
                                join({utf8(0x00D7), utf8(0x0301)}),
                                join({"q", utf8(0x0323)})};
  std::string text;
  for (const diaset::Letter& l : diaset::LETTERS)
    for (const std::string& spelling : spellings(l))
      text += spelling + std::string(text.size() % 5, ' ') + "x\xC3(\xE1\xBB" + utf8(0x0301) +
              others[text.size() % std::size(others)];
  const diaset::Kernel* const best = diaset::kernel;
  for (const LetterForm form : {LetterForm::Drawn, LetterForm::GlyphName}) {
    const std::string slow = render(text, InputForm::Utf8, form, 1);
    for (const diaset::Kernel* k : diaset::kernels()) {
      diaset::kernel = k;
      EXPECT_TRUE(render(text, InputForm::Utf8, form) == slow)
          << "the " << k->name << " kernel differs from the byte-by-byte path";
    }
    diaset::kernel = best;
  }
}

TEST(Utf8, TheExampleReadsAsItsViqrTwin) {
  const std::string source = DIASET_SOURCE_DIR;
  const std::string viqr = read_file(source + "/examples/sample.viqr");
  const std::string text = read_file(source + "/examples/sample.utf8");
  // All but the first line, a comment that says which form it is in.
  const auto body = [](const std::string& s) { return s.substr(s.find('\n')); };
  for (const LetterForm form : {LetterForm::Drawn, LetterForm::GlyphName})
    EXPECT_EQ(body(render(text, InputForm::Utf8, form)), body(render(viqr, InputForm::Viqr, form)));
}

// The translated messages beside the project, in both forms, when they are there.
TEST(Utf8, RealTextReadsAsItsViqrTwin) {
  const std::string shared = shared_folder();
  NEED_SHARED_FOLDER(shared);
  const std::string utf8 = shell_word(shared + "/corpus/messages.utf8");
  const std::string viqr = shell_word(shared + "/corpus/messages.viqr");
  const Scratch s;
  const Outcome r =
      s.run("python3 -c \"import sys, unicodedata; sys.stdout.write(unicodedata.normalize('NFD', "
            "open(sys.argv[1], encoding='utf-8').read()))\" " +
            utf8 + " >nfd && $DIASET " + viqr + " >viqr.tr && $DIASET -u " + utf8 +
            " >nfc.tr && $DIASET -u nfd >nfd.tr && cmp viqr.tr nfc.tr && cmp viqr.tr nfd.tr");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

} // namespace
