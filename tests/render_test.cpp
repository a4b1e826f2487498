// Rendering, byte for byte, through the same scan loop the binary runs.
#include "driver/scan.hpp"
#include "forms.hpp"
#include "render/modifier.hpp"
#include "render/place.hpp"
#include "render/vowel.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs VIQR-style input through `render` and compares the exact troff escapes it writes, so each
// expected string pins every motion, glyph and byte. The tests run from the plain scan loop
// (copying, backslash escapes, crossed d), through single tones, to a modifier with a tone stacked
// on it. The precomputed mark texts in the placement tables are then checked against `snprintf`,
// which the tables must match byte for byte. A bundled example is finally compared whole with its
// recorded output.
struct Case {
  std::string input;
  std::string output;
};

// Every case runs even after a failure, and each message names its input, so one bad case in a
// long list can be found.
void expect_renders(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(render(c.input), c.output) << "input: " << c.input;
}

// A `d` pair is crossed in the case of its first letter ("Dd" gives the capital form, "dD" the
// small one), and both bytes are consumed, so "ddd" leaves a plain third d. A backslash makes the
// next byte literal: `\a'` and `a\'` both come out bare, and a trailing lone backslash is dropped.
TEST(ScanLoop, CopiesEscapesAndCrossesD) {
  // The bar is a hyphen glyph moved left and up, and every motion is undone so the pen ends just
  // after the letter.
  const std::string dd = R"(d\h'-0.30m'\v'-0.35m'\z\(hy\v'0.35m'\h'0.30m')";
  const std::string DD = R"(D\h'-0.70m'\v'-0.15m'\z\(hy\v'0.15m'\h'0.70m')";
  expect_renders({
      {"", ""},
      {"plain text\n.TL\n", "plain text\n.TL\n"},
      {"dd", dd},
      {"DD", DD},
      {"Dd", DD},
      {"dD", dd},
      {"ddd", dd + "d"},
      {"d", "d"},
      {"dx", "dx"},
      {R"(\a')", "a'"},
      {R"(a\')", "a'"},
      {R"(\\)", R"(\)"},
      {"x\\", "x"},
      {R"(\dd)", "dd"},
      {R"(\\dd)", "\\" + dd},
      {"'`?~.^+(", "'`?~.^+("},
  });
}

// Byte 0 and bytes above 127 are included. Bytes in `special` start a cluster or an escape, so
// only their escaped form is checked here.
TEST(ScanLoop, EveryOtherByteValuePassesThroughAloneAndEscaped) {
  const std::string special = "aeiouyAEIOUYdD\\";
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(render("\\" + byte), byte) << "byte " << b;
    if (special.find(byte) == std::string::npos) {
      EXPECT_EQ(render(byte), byte) << "byte " << b;
    }
  }
}

// Offsets depend on the case and the letter class: a' moves only 0.50m left, while A' also rises
// 0.20m above the capital. The dot below moves down, a positive `\v`, and the tilde is set in
// bold.
TEST(VowelPath, DrawsEachToneByCaseAndClass) {
  expect_renders({
      {"a'", R"(a\h'-0.50m'\z\'\h'0.50m')"},
      {"a`", R"(a\h'-0.50m'\z\`\h'0.50m')"},
      {"a?", R"(a\h'-0.40m'\v'-0.10m'\z'\v'0.10m'\h'0.40m')"},
      {"a~", R"(a\h'-0.50m'\z\fB~\fP\h'0.50m')"},
      {"a.", R"(a\h'-0.40m'\v'0.20m'\z.\v'-0.20m'\h'0.40m')"},
      {"i'", R"(i\h'-0.30m'\v'-0.15m'\z\'\v'0.15m'\h'0.30m')"},
      {"i.", R"(i\h'-0.30m'\v'0.20m'\z.\v'-0.20m'\h'0.30m')"},
      {"I'", R"(I\h'-0.30m'\v'-0.35m'\z\'\v'0.35m'\h'0.30m')"},
      {"I~", R"(I\h'-0.40m'\v'-0.26m'\z\fB~\fP\v'0.26m'\h'0.40m')"},
      {"A'", R"(A\h'-0.60m'\v'-0.20m'\z\'\v'0.20m'\h'0.60m')"},
      {"A?", R"(A\h'-0.50m'\v'-0.30m'\z'\v'0.30m'\h'0.50m')"},
      {"A.", R"(A\h'-0.50m'\v'0.20m'\z.\v'-0.20m'\h'0.50m')"},
      {"I.", R"(I\h'-0.30m'\v'0.20m'\z.\v'-0.20m'\h'0.30m')"},
      {"y'", R"(y\h'-0.50m'\z\'\h'0.50m')"},
      {"Y`", R"(Y\h'-0.60m'\v'-0.20m'\z\`\v'0.20m'\h'0.60m')"},
  });
}

// A tone joins only the byte right after its vowel. After "ae" it goes on the e, a newline or NUL
// ends the cluster, and pairs that form no letter, such as "u^" and "I+'", stay as typed.
TEST(VowelPath, TakesOnlyTheMarkRightAfterTheVowel) {
  expect_renders({
      {"a''", R"(a\h'-0.50m'\z\'\h'0.50m'')"},
      {"a x", "a x"},
      {"ae'", R"(ae\h'-0.50m'\z\'\h'0.50m')"},
      {"a\n'", "a\n'"},
      {"a", "a"},
      {std::string("a\0'", 3), std::string("a\0'", 3)},
      {"u^", "u^"},
      {"e(", "e("},
      {"a+", "a+"},
      {"I+'", "I+'"},
  });
}

// The letter shift adds to the mark's own offsets. For '^', 0.55+0.1 gives 0.65m left, and a raise
// of 0+0.2 is written as `\v'-0.20m'`, since up is negative. For '?', -0.05+0.2 gives 0.15. When
// both are zero, as for '`', no motion is written at all.
TEST(PlaceMark, AddsTheLetterShiftAndReversesEveryMotion) {
  struct MarkCase {
    diaset::Placement mark;
    diaset::LetterShift shift;
    std::string text;
  };
  const MarkCase cases[] = {
      {{'\'', 0.5, 0}, {0, 0}, R"(\h'-0.50m'\z\'\h'0.50m')"},
      {{'.', 0.4, -0.2}, {0, 0}, R"(\h'-0.40m'\v'0.20m'\z.\v'-0.20m'\h'0.40m')"},
      {{'^', 0.55, 0}, {0.1f, 0.2f}, R"(\h'-0.65m'\v'-0.20m'\z^\v'0.20m'\h'0.65m')"},
      {{'?', 0.2, -0.05}, {0, 0.2f}, R"(\h'-0.20m'\v'-0.15m'\z'\v'0.15m'\h'0.20m')"},
      {{'~', 0.5, 0.15}, {0, 0}, R"(\h'-0.50m'\v'-0.15m'\z\fB~\fP\v'0.15m'\h'0.50m')"},
      {{'-', 0.7, 0.15}, {0, 0}, R"(\h'-0.70m'\v'-0.15m'\z\(hy\v'0.15m'\h'0.70m')"},
      {{'`', 0, 0}, {0, 0}, R"(\z\`)"},
  };
  for (const MarkCase& c : cases) {
    const diaset::MarkText text = diaset::mark_text(c.mark, c.shift);
    EXPECT_EQ(std::string(text.bytes, text.size), c.text);
  }
}

// The mark texts made at compile time against printf itself, for every mark in the tables under
// every shift.
std::string printf_mark(const diaset::Placement& mark, diaset::LetterShift shift) {
  // Recomputes a mark text at run time: motions are written only when nonzero, the glyph text is
  // taken from `mark_glyph`, and the motions are then reversed in mirror order.
  const float h = shift.left + static_cast<float>(mark.left);
  const float v = shift.raise + static_cast<float>(mark.raise);
  char motion[32];
  std::string text;
  const auto put = [&](const char* format, float length) {
    std::snprintf(motion, sizeof motion, format, static_cast<double>(length));
    text += motion;
  };
  if (h != 0) put("\\h'%.2fm'", -h);
  if (v != 0) put("\\v'%.2fm'", -v);
  for (const diaset::Glyph& g : diaset::mark_glyph)
    if (g.glyph == mark.glyph) text += g.text;
  if (v != 0) put("\\v'%.2fm'", v);
  if (h != 0) put("\\h'%.2fm'", h);
  return text;
}

// Each placement has one stored text per shift, indexed like `LETTER_SHIFTS`.
void expect_printf_texts(const diaset::Placement& mark, const diaset::MarkTexts& texts) {
  for (int s = 0; s < diaset::SHIFT_COUNT; ++s) {
    const diaset::MarkText& text = texts[static_cast<std::size_t>(s)];
    EXPECT_EQ(std::string(text.bytes, text.size), printf_mark(mark, diaset::LETTER_SHIFTS[s]))
        << "glyph " << mark.glyph << " at " << mark.left << ", " << mark.raise << ", shift " << s;
  }
}

// Covers every tone placement by tone and class, each modification's marks up to its `mark_count`,
// and both entries of `BARS`.
TEST(PlaceMark, EveryTextInTheTablesIsWhatPrintfWrites) {
  for (std::size_t t = 0; t < diaset::TONE_COUNT; ++t)
    for (std::size_t c = 0; c < diaset::CLASS_COUNT; ++c)
      expect_printf_texts(diaset::TONE_PLACEMENT[t][c], diaset::TONE_MARKS[t][c]);
  for (const diaset::Modification& m : diaset::MODIFICATIONS)
    for (unsigned char i = 0; i < m.mark_count; ++i) expect_printf_texts(m.marks[i], m.texts[i]);
  for (std::size_t b = 0; b < 2; ++b) expect_printf_texts(diaset::BARS[b], diaset::BAR_MARKS[b]);
}

// Steps of 7 in hundred-thousandths cover -4 to 4 em with many different third and later digits.
// `ASSERT` stops at the first mismatch rather than reporting thousands.
TEST(PlaceMark, FormatsLengthsAsPrintfDoes) {
  // Beyond the tables: lengths up to a few em, ties of the decimal form included.
  for (int i = -400000; i <= 400000; i += 7) {
    const float length = static_cast<float>(i) / 100000.0f;
    diaset::MarkText text{};
    diaset::append_hundredths(text, length);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(length));
    ASSERT_EQ(std::string(text.bytes, text.size), expected) << length;
  }
  // Values at or near a half hundredth, where the rounding direction decides the second digit.
  for (const float tie : {0.125f, 0.375f, -0.625f, 2.5f / 100, 0.005f}) {
    diaset::MarkText text{};
    diaset::append_hundredths(text, tie);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(tie));
    EXPECT_EQ(std::string(text.bytes, text.size), expected) << tie;
  }
}

} // namespace

namespace {

// Small a, e and o take the circumflex by overstriking `\o`, while the capital A places it as a
// raised mark. A tone after a modifier sits higher or further along than it would alone (a^'
// raises 0.15m, a' not at all). The breve is two marks, ` and ', and the horn is a shifted '.
TEST(Modifiers, DrawTheModifierThenStackTheTone) {
  expect_renders({
      {"a^", R"(\o'a^')"},
      {"a^'", R"(\o'a^'\h'-0.40m'\v'-0.15m'\z\'\v'0.15m'\h'0.40m')"},
      {"e^.", R"(\o'e^'\h'-0.40m'\v'0.20m'\z.\v'-0.20m'\h'0.40m')"},
      {"A^", R"(A\h'-0.65m'\v'-0.20m'\z^\v'0.20m'\h'0.65m')"},
      {"A^'",
       R"(A\h'-0.65m'\v'-0.20m'\z^\v'0.20m'\h'0.65m'\h'-0.50m'\v'-0.35m'\z\'\v'0.35m'\h'0.50m')"},
      {"o+", R"(o\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m')"},
      {"O+", R"(O\h'-0.30m'\v'-0.15m'\z'\v'0.15m'\h'0.30m')"},
      {"o+?",
       R"(o\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m'\h'-0.45m'\v'-0.15m'\z'\v'0.15m'\h'0.45m')"},
      {"O+'",
       R"(O\h'-0.30m'\v'-0.15m'\z'\v'0.15m'\h'0.30m'\h'-0.70m'\v'-0.30m'\z\'\v'0.30m'\h'0.70m')"},
      {"a(",
       R"(a\h'-0.50m'\v'0.10m'\z\`\v'-0.10m'\h'0.50m'\h'-0.48m'\v'0.10m'\z\'\v'-0.10m'\h'0.48m')"},
      {"A(",
       R"(A\h'-0.60m'\v'-0.10m'\z\`\v'0.10m'\h'0.60m'\h'-0.58m'\v'-0.10m'\z\'\v'0.10m'\h'0.58m')"},
      {"A(.", R"(A\h'-0.60m'\v'-0.10m'\z\`\v'0.10m'\h'0.60m'\h'-0.58m'\v'-0.10m'\z\'\v'0.10m')"
              R"(\h'0.58m'\h'-0.50m'\v'0.20m'\z.\v'-0.20m'\h'0.50m')"},
      {"u+~", R"(u\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m'\h'-0.55m'\v'-0.15m'\z\fB~\fP)"
              R"(\v'0.15m'\h'0.55m')"},
      {"o^`", R"(\o'o^'\h'-0.60m'\v'-0.15m'\z\`\v'0.15m'\h'0.60m')"},
  });
}

// A cluster takes at most one modifier and then one tone. Any later byte, or a modifier after the
// tone, is copied as is.
TEST(Modifiers, TakeOneModifierThenOneTone) {
  expect_renders({
      {"a^^", R"(\o'a^'^)"},
      {"a^('", R"(\o'a^'(')"},
      {"a'^", R"(a\h'-0.50m'\z\'\h'0.50m'^)"},
      {"a^''", R"(\o'a^'\h'-0.40m'\v'-0.15m'\z\'\v'0.15m'\h'0.40m'')"},
      {"o+x", R"(o\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m'x)"},
  });
}

// Vowel and modifier pairs that make no Vietnamese letter, in both cases, stay as typed.
TEST(Modifiers, LeaveAPairThatDoesNotCombineAsTyped) {
  for (const char* pair :
       {"i^", "u^", "y^", "a+", "e+", "i+", "y+", "e(", "i(", "o(", "u(", "y(",
        "I^", "U^", "Y^", "A+", "E+", "I+", "Y+", "E(", "I(", "O(", "U(", "Y("}) {
    EXPECT_EQ(render(pair), pair);
    // The tone after it is then an ordinary byte too.
    EXPECT_EQ(render(std::string(pair) + "'"), std::string(pair) + "'");
  }
}

TEST(Modifiers, RenderWholeWords) {
  expect_renders({
      {"Vie^.t", R"(Vi\o'e^'\h'-0.40m'\v'0.20m'\z.\v'-0.20m'\h'0.40m't)"},
      {"ddu+o+`ng",
       R"(d\h'-0.30m'\v'-0.35m'\z\(hy\v'0.35m'\h'0.30m'u\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m')"
       R"(o\h'-0.25m'\v'0.10m'\z'\v'-0.10m'\h'0.25m'\h'-0.55m'\v'-0.10m'\z\`\v'0.10m'\h'0.55m'ng)"},
  });
}

// Every cluster the input convention can form: each vowel alone, with a tone, with a modifier,
// and with a modifier and a tone.
std::vector<std::string> every_cluster() {
  // 4 d pairs plus 12 vowels × 4 modifiers × 6 tones gives 292 clusters, including pairs that do
  // not combine.
  std::vector<std::string> clusters = {"dd", "dD", "Dd", "DD"};
  for (const char vowel : std::string("aeiouyAEIOUY"))
    for (const std::string modifier : {"", "^", "+", "("})
      for (const std::string tone : {"", "'", "`", "?", "~", "."})
        clusters.push_back(vowel + modifier + tone);
  return clusters;
}

// Only a^, e^ and o^ clusters with any tone are checked. The output must start with the
// overstrike, and searching from index 4, just past the letter inside `\o'`, must find no second
// copy of the vowel.
TEST(Modifiers, LowercaseCircumflexVowelsAppearOnlyInTheOverstrike) {
  for (const std::string& cluster : every_cluster()) {
    if (cluster.size() < 2 || cluster[1] != '^' ||
        std::string("aeo").find(cluster[0]) == std::string::npos)
      continue;
    const std::string out = render(cluster);
    EXPECT_EQ(out.find(std::string("\\o'") + cluster[0] + "^'"), 0u) << cluster;
    EXPECT_EQ(out.find(cluster[0], 4), std::string::npos) << cluster;
  }
}

// Comparing the sets for equality fails both on a new distance and on a listed distance that no
// cluster uses any more. The sign is outside the capture group.
TEST(Modifiers, EveryMotionIsOneOfTheKnownDistances) {
  const std::set<std::string> known = {"0.06", "0.10", "0.15", "0.20", "0.25", "0.26",
                                       "0.30", "0.35", "0.40", "0.45", "0.48", "0.50",
                                       "0.55", "0.58", "0.60", "0.65", "0.70"};
  std::set<std::string> seen;
  const std::regex motion(R"(\\[hv]'-?([0-9]\.[0-9][0-9])m')");
  for (const std::string& cluster : every_cluster()) {
    const std::string out = render(cluster);
    for (std::sregex_iterator m(out.begin(), out.end(), motion), end; m != end; ++m)
      seen.insert((*m)[1]);
  }
  EXPECT_EQ(seen, known);
}

} // namespace

namespace {

// The whole example is rendered in one call, so the state that crosses line ends is exercised too.
TEST(Golden, BundledExampleRendersAsRecorded) {
  const std::string source = DIASET_SOURCE_DIR;
  EXPECT_EQ(render(read_file(source + "/examples/sample.viqr")),
            read_file(source + "/tests/golden/sample.tr"));
}

} // namespace
