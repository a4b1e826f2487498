// The fast path against the byte-by-byte path. An input handed over one byte at a time never
// has a step's worth of bytes at hand, so it is rendered byte by byte throughout.
#include "driver/replay.hpp"
#include "driver/scan.hpp"
#include "forms.hpp"
#include "kernel/kernel.hpp"
#include "render/glyph.hpp"
#include "run.hpp"
#include "warn/warn.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string VOWEL_BYTES = "aeiouyAEIOUY";

// Every first and second byte, with a third byte from every class; and every third byte after a
// vowel and a modifier, the one place where the third byte matters. Three spaces after each
// triple end whatever it began.
std::string every_triple() {
  std::string text;
  const std::string thirds = std::string("'`?~.xad\\^+(\xff\0", 14);
  const auto add = [&](int a, int b, int c) {
    text += static_cast<char>(a);
    text += static_cast<char>(b);
    text += static_cast<char>(c);
    text += "   ";
  };
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      for (const char c : thirds) add(a, b, static_cast<unsigned char>(c));
  for (const char vowel : VOWEL_BYTES)
    for (const char modifier : std::string("^+("))
      for (int c = 0; c < 256; ++c) add(vowel, modifier, c);
  // The characters from U+2000 to U+203F, which glyph names render by their last byte: their
  // first two bytes before every byte, escaped or not.
  for (int c = 0; c < 256; ++c) {
    add(0xE2, 0x80, c);
    text += '\\';
    add(0xE2, 0x80, c);
  }
  return text;
}

TEST(Replay, WritesWhatTheByteByBytePathWritesForEveryTriple) {
  const std::string text = every_triple();
  // In both letter forms: glyph names take the short renderings' copies.
  for (const auto form : {diaset::LetterForm::Drawn, diaset::LetterForm::GlyphName}) {
    const diaset::Options options{diaset::InputForm::Viqr, form};
    const std::string fast = render(text, options);
    const std::string slow = render(text, options, 1);
    ASSERT_EQ(fast.size(), slow.size());
    // Report the first difference, not a few megabytes.
    const auto [f, s] = std::mismatch(fast.begin(), fast.end(), slow.begin());
    EXPECT_TRUE(f == fast.end()) << "differs at output byte " << (f - fast.begin()) << ": "
                                 << std::string(f, f + std::min<long>(60, fast.end() - f));
  }
}

TEST(Replay, BlockBoundariesChangeNothing) {
  std::string text = read_file(std::string(DIASET_SOURCE_DIR) + "/examples/sample.viqr");
  // Clusters that straddle a boundary at every offset: a tone after a modifier, a doubled d, an
  // escape, and a mark with no vowel before it.
  for (int i = 0; i < 40; ++i) text += "Ngu+o+`i dde^'n \\\\ \\dd DD a^^ 'x u+o+~ ";
  const std::string whole = render(text);
  for (const std::size_t block :
       {1u, 2u, 3u, 4u, 5u, 7u, 48u, 49u, 50u, 51u, 64u, 100u, 1000u, 4096u})
    EXPECT_EQ(render(text, {}, block), whole) << "blocks of " << block;
}

TEST(Replay, EveryClusterAtEveryPlaceOfAWordIsWrittenAsByteByByte) {
  // Each cluster starts a piece of 67 bytes, so that it falls at every place of the kernels'
  // 64-byte chunks in turn, across their ends too: turns that consume bytes past a chunk, chains
  // of d's and backslashes, and chunks full of turns.
  struct Clusters {
    diaset::InputForm form;
    std::vector<std::string> clusters;
  };
  const Clusters tables[] = {
      {diaset::InputForm::Viqr,
       {"a'", "A^`", "u+o+~", "o+.", "a(", "i^x", "e''", "dd", "DDd", "dddd", "\\\\(em", "\\a'",
        "\\dd", "\\\\\\", "y?\\", "x\xC3\xA1'", std::string(40, 'a') + "'",
        // Characters that glyph names write by name, escaped or not, and bytes that are not
        // UTF-8, which stay as they came.
        "\xE2\x80\x9Cq\xE2\x80\x9D", "\\\xC3\xA9", "a\xCC\x81'", "\xF0\x9F\x98\x80", "\xFF",
        "\xE2\x80", "\\\xE2\x80 ",
        "\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87",
        // Lines that name a file, or start as if they might, which the walk stops or goes on at:
        // one after an escaped newline, one longer than the bytes a block's walk leaves, and
        // one that reaches the file's end.
        "\n.lf 1 ./note.viqr\n", "\n'lf 2 add\n", "\n. \tlf 3 e'\n", "\n.lf\n", "\n.lfa' e.\n",
        "\n.ll a'\n", "\n. a'\n", "\n.\n", "\\\n.lf 1 a.e'\n",
        "\n.lf 4 " + std::string(120, 'e') + "'\n", "\n.lf 5 ddi.",
        "a'e`i?o~u.y'A'E`I?O~U.Y'a^'e^`o^?o+~u+.a(.a'e`i?o~u.y'A'E`I?"}},
      {diaset::InputForm::Utf8,
       {"\xC3\xA1", "\xC4\x91\xC6\xB0", "\xE1\xBB\x87", "\xE1\xBA\xA0\xC3\x80", "\xC3\xB1",
        "\xE1\xBB", "\xC3(", "a\xCC\x81", "\xC3\xA1\xCD\x80", "\\(em",
        "\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xC3"
        "\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3"
        "\xA1\xC3\xA1",
        // Other characters, which glyph names write by name: among the letters' bytes or not,
        // of four bytes, an escape of its own, a byte-order mark, bytes that are not UTF-8, and
        // a quote among more letters than a word's texts.
        "\xE2\x80\x9Cq\xE2\x80\x9D", "\xC3\x97\xE1\xBA\x80", "\xF0\x9F\x98\x80", "\xC2\xA0",
        "\xEF\xBB\xBF", "\xFF", "\xE2\x80", "\xF0\x9F\x98", "\x80\x80",
        "\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87\xE2\x80\x9C\xC3\xA1\xC3\xA1"
        "\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1",
        // Lines that name a file, letters and other characters in the name, or may.
        "\n.lf 1 ./ghi-ch\xC3\xBA\xE2\x80\x9C\xFF\n", "\n'lf 2 a\xCC\x81\n", "\n.lf\n",
        "\n.ll \xC3\xA1\n", "\n.lf 3 " + std::string(60, '\xC3') + "\n"}},
  };
  const diaset::Kernel* const best = diaset::kernel;
  for (const Clusters& table : tables) {
    std::string text;
    for (const std::string& cluster : table.clusters)
      for (int place = 0; place < 64; ++place) {
        const std::size_t filler = 67 - cluster.size() % 67;
        text += cluster + std::string(filler, "xa ."[place % 4]);
      }
    for (const auto form : {diaset::LetterForm::Drawn, diaset::LetterForm::GlyphName}) {
      const diaset::Options options{table.form, form};
      const std::string slow = render(text, options, 1);
      for (const diaset::Kernel* k : diaset::kernels())
        // Blocks that end in the middle of chunks too.
        for (const std::size_t block : {SIZE_MAX, std::size_t{100}, std::size_t{1000}}) {
          diaset::kernel = k;
          const std::string fast = render(text, options, block);
          const auto [f, b] = std::mismatch(fast.begin(), fast.end(), slow.begin(), slow.end());
          EXPECT_TRUE(f == fast.end() && b == slow.end())
              << k->name << " kernel, blocks of " << block << ", differs at output byte "
              << (f - fast.begin()) << ": "
              << std::string(f, f + std::min<long>(60, fast.end() - f));
        }
    }
  }
  diaset::kernel = best;
}

TEST(Replay, EveryRenderingFitsItsCopies) {
  render(""); // prepares the renderings
  for (const diaset::Rendering& r : diaset::replay.renderings) {
    EXPECT_LE(r.size, diaset::MAX_RENDERING_SIZE);
    EXPECT_GE(r.advance, 1);
    EXPECT_LE(r.advance, 3);
  }
}

TEST(Replay, LinesThatNameAFilePassAsTheyStandInEveryFormAndBlockSize) {
  // As soelim writes them, and as a user may; with the lines around them written as ever, and
  // the last ending the file.
  const std::string lines[] = {".lf 1 ./note.viqr\n", "'lf 2 add\n", ". \tlf 3 appendix.a ddi.\n",
                               ".lf 4 ./intro \\fB\\\n", ".lf 5 ./ghi-ch\xC3\xBA\xFF\n"};
  const std::string around = "Vie^.t dd a\xCC\x81\n", last = ".lf 6 ./cuoi.e'";
  std::string text;
  for (const std::string& line : lines) text += line + around;
  text += last;
  const diaset::LetterForm forms[] = {diaset::LetterForm::Drawn, diaset::LetterForm::GlyphName,
                                      diaset::LetterForm::Utf8, diaset::LetterForm::Viqr};
  for (const auto in : {diaset::InputForm::Viqr, diaset::InputForm::Utf8})
    for (const diaset::LetterForm form : forms) {
      const diaset::Options options{in, form};
      std::string expected;
      for (const std::string& line : lines) expected += line + render(around, options);
      expected += last;
      for (const std::size_t block :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, SIZE_MAX})
        EXPECT_EQ(render(text, options, block), expected)
            << "form " << static_cast<int>(form) << ", input " << static_cast<int>(in)
            << ", blocks of " << block;
    }
}

TEST(Replay, LinesThatNameAFileAreFoundWhereverTheWindowsAndTheBlocksEnd) {
  // A line that names a file, its name at every place around the end of a window of the walk
  // (which starts a byte into the file) and of a read block.
  const diaset::Kernel* const best = diaset::kernel;
  for (const auto in : {diaset::InputForm::Viqr, diaset::InputForm::Utf8})
    for (const std::size_t end : {std::size_t{4097}, std::size_t{65536}})
      for (std::size_t name = end - 12; name <= end + 4; ++name) {
        const std::string start = "\n. \t";
        const std::string text = std::string(name - start.size(), 'x') + start +
                                 "lf 1 ./note.viqr a\xCC\x81\n" + std::string(300, 'y');
        const diaset::Options options{in};
        diaset::kernel = diaset::kernels().front();
        const std::string slow = render(text, options, 1);
        EXPECT_NE(slow.find(start + "lf 1 ./note.viqr a\xCC\x81\n"), std::string::npos);
        for (const diaset::Kernel* k : diaset::kernels()) {
          diaset::kernel = k;
          EXPECT_TRUE(render(text, options) == slow) << k->name << " kernel, the name at byte "
                                                     << name << ", input " << static_cast<int>(in);
        }
      }
  diaset::kernel = best;
}

std::string warned;
void keep_warnings(const char* data, std::size_t size) { warned.append(data, size); }

// Renders in the forms asked for with warnings on; the warnings are returned after the output.
std::string render_warned(const std::string& text, diaset::InputForm in, diaset::LetterForm form,
                          std::size_t block) {
  warned.clear();
  const std::string out = render(text, diaset::Options{in, form, true, keep_warnings}, block);
  return out + "\n--- warnings:\n" + warned;
}

// Text with every kind of slip, each at a shifting place in the blocks and in the map's words
// and windows, after plain text of shifting lengths.
std::string slips() {
  const char* const kinds[] = {"ba'o. ",      "na`o? ",      "i.e. ",
                               "address ",    "run dd(1) ",  "README.md ",
                               "O'Reilly's ", "\\h'0.5i' ",  "\n.Dd x\n",
                               "\\fB ",       "\\(em ",      "MA~SO^'U+'NGDU.NG ",
                               "Vie^.t ",     "ba''o. ",     "\\\\(a. \\\\*[ddi] ",
                               "nhau. ",      "ddi.\n",      "Nguye^n~ ",
                               "\\\\e. ",     "ge^-ri ge^ ", "\n.lf 1 ./note.viqr ba'o. \\fB\n"};
  std::string text;
  for (std::size_t i = 0; i < 120; ++i)
    text +=
        std::string(i * 37 % 300, 'x') + (i % 5 == 0 ? "\n" : " ") + kinds[i % std::size(kinds)];
  return text;
}

// Lines longer than a lane of the warnings' reader, each followed by short lines and a slip, so
// that the lines are counted past the bytes a lane takes as well as in them.
std::string long_lines() {
  std::string text;
  for (std::size_t i = 0; i < 40; ++i)
    text += std::string(2000 + i * 97 % 3000, 'x') + "\n" + std::string(i % 7, '\n') + "dong\n" +
            "ba'o.\n";
  return text;
}

// Sentence ends packed many to a kernel's chunk, at shifting places, some after syllables the
// word list lacks: a chunk's stops past the few whose places are written whatever it holds.
std::string packed_stops() {
  const char* const words[] = {"a. ", "ddi. ", "ho? ", "ba^.\n", "xo. ", "u+. ", "ddi?\n"};
  std::string text;
  for (std::size_t i = 0; i < 900; ++i)
    text += std::string(i % 3, ' ') + words[i % std::size(words)];
  return text;
}

TEST(Replay, EveryKernelAndBlockSizeWarnsAlike) {
  // The warnings of the byte-by-byte path, with the plain kernel.
  const diaset::Kernel* const best = diaset::kernel;
  // VIQR, VIQR with glyph names, which writes characters outside ASCII by name, UTF-8, and
  // UTF-8 with glyph names, which warns of bytes that are not UTF-8.
  const std::pair<diaset::InputForm, diaset::LetterForm> modes[] = {
      {diaset::InputForm::Viqr, diaset::LetterForm::Drawn},
      {diaset::InputForm::Viqr, diaset::LetterForm::GlyphName},
      {diaset::InputForm::Utf8, diaset::LetterForm::Drawn},
      {diaset::InputForm::Utf8, diaset::LetterForm::GlyphName}};
  for (const std::string& text :
       {slips(), long_lines(), packed_stops(), every_triple().substr(0, 300000)})
    for (const auto& [input_form, letter_form] : modes) {
      diaset::kernel = diaset::kernels().front();
      const std::string slow = render_warned(text, input_form, letter_form, 1);
      for (const diaset::Kernel* k : diaset::kernels()) {
        diaset::kernel = k;
        for (const std::size_t block : {2u, 3u, 7u, 64u, 1000u, 4096u, 65536u, 0u}) {
          const std::string other =
              render_warned(text, input_form, letter_form, block == 0 ? SIZE_MAX : block);
          const auto [o, n] = std::mismatch(other.begin(), other.end(), slow.begin(), slow.end());
          EXPECT_TRUE(o == other.end() && n == slow.end())
              << k->name << " kernel, blocks of " << block << ", differs at byte "
              << (o - other.begin()) << ": "
              << std::string(o, o + std::min<long>(100, other.end() - o))
              << "\n---- byte by byte: " << std::string(n, n + std::min<long>(100, slow.end() - n));
        }
      }
    }
  diaset::kernel = best;
  // Every kind of warning is among them.
  const std::string warned =
      render_warned(slips(), diaset::InputForm::Viqr, diaset::LetterForm::Drawn, 1);
  for (const char* kind : {"a second tone mark", "which is no Vietnamese word", "number's unit",
                           "request's name", "the backslash protects nothing", "left unsaid",
                           "if the full stop is meant literally", "to set it on the vowel"})
    EXPECT_NE(warned.find(kind), std::string::npos) << kind;
}

TEST(Replay, FindsASecondToneWhereverTheMapsWindowsAndTheBlocksEnd) {
  // A slip at every place around the end of a window of the map, of the bytes the fast path
  // takes from a block, of the warnings' own parts, and of the kernels' 64-byte chunks.
  std::vector<std::size_t> places;
  for (const std::size_t end : {64u, 4096u, 16384u, 65536u})
    for (std::size_t at = end - 60; at <= end + 8; ++at) places.push_back(at);
  for (const std::size_t at : places) {
    const std::string text = std::string(at - 4, 'x') + " ba'o. x\n" + std::string(300, 'y');
    const std::string both =
        render_warned(text, diaset::InputForm::Viqr, diaset::LetterForm::Drawn, 65536);
    EXPECT_NE(
        both.find("warning: \"ba'o.\" reads as \"b\xC3\xA1\xE1\xBB\x8D\", a second tone mark"),
        std::string::npos)
        << "with the o at byte " << at;
    EXPECT_EQ(both.find("warning:", both.find("warning:") + 1), std::string::npos);
  }
}

} // namespace
