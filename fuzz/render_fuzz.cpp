// libFuzzer target over the renderer, in both letter forms and both input forms. Beyond not
// crashing, every input must render the same however it is split into blocks (the fast path against
// the byte-by-byte one); and, without a backslash, which could make plain text look like the
// filter's own escapes, taking the filter's motions, glyphs and overstrikes out of the output, or
// putting each glyph name's base letter in its place, must leave the input's bytes in order, less
// the marks and d's it consumed, with every motion out followed by its exact reverse. Read as
// UTF-8, the input's bytes all come through in order, less our combining marks, with each letter
// as its base; with glyph names the output is ASCII, and UTF-8 input comes through so, its
// characters written by name. With warnings on, every output byte is as without them, and the
// warnings are those of the byte-by-byte path with the plain kernel, byte for byte,
// whatever the path and the blocks. Converted to UTF-8 (-U) or to VIQR (-V) and back, the text is
// the same, the VIQR written is minimal (converting it again changes nothing), and where only
// letters are beyond ASCII, -g writes the same bytes from either form.
#include "driver/scan.hpp"
#include "kernel/kernel.hpp"
#include "letters/letters.hpp"
#include "render/glyph.hpp"
#include "render/place.hpp"
#include "render/run.hpp"
#include "utf8/utf8.hpp"
#include "warn/warn.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

bool is_consumable(char c) {
  return std::string_view("'`?~.^+(dD").find(c) != std::string_view::npos;
}

std::string without_consumables(std::string_view text) {
  std::string kept;
  for (const char c : text)
    if (!is_consumable(c)) kept += c;
  return kept;
}

// Takes the filter's own escapes out of its output, checking that motions balance, and returns
// the input bytes that were written.
std::string strip_marks(std::string_view out) {
  std::string text;
  std::vector<std::string> open; // motions out of the current mark, innermost last
  bool after_glyph = false;
  std::size_t i = 0;
  while (i < out.size()) {
    if (out[i] != '\\') {
      if (!open.empty()) fail("a written byte inside a mark");
      text += out[i++];
      continue;
    }
    const std::string_view rest = out.substr(i);
    if (rest.size() > 3 && (rest[1] == 'h' || rest[1] == 'v') && rest[2] == '\'') {
      const std::size_t end = rest.find("m'", 3);
      if (end == std::string_view::npos) fail("an unterminated motion");
      std::string motion(rest.substr(0, end + 2));
      i += end + 2;
      if (after_glyph && !open.empty()) {
        // On the way back: the reverse of the innermost motion out.
        std::string expected = open.back();
        const std::size_t number = 3;
        if (expected[number] == '-')
          expected.erase(number, 1);
        else
          expected.insert(number, 1, '-');
        if (motion != expected) fail("a motion back that is not the reverse of the one out");
        open.pop_back();
        continue;
      }
      after_glyph = false;
      open.push_back(motion);
      continue;
    }
    if (rest.size() > 1 && rest[1] == 'z') {
      bool known = false;
      for (const diaset::Glyph& g : diaset::mark_glyph)
        if (rest.substr(0, g.text.size()) == g.text) {
          i += g.text.size();
          known = true;
          break;
        }
      if (!known) fail("an unknown zero-width glyph");
      if (after_glyph && !open.empty()) fail("a glyph before the last mark's motions are back");
      after_glyph = true;
      continue;
    }
    if (rest.size() >= 6 && rest.substr(0, 3) == "\\o'" && rest.substr(4, 2) == "^'") {
      if (!open.empty()) fail("an overstrike inside a mark");
      text += rest[3];
      i += 6;
      continue;
    }
    fail("a backslash the filter did not write");
  }
  if (!open.empty()) fail("motions out with no way back");
  return text;
}

// The UTF-8 of a code point.
std::string utf8_of(char32_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  std::string bytes(length, '\0');
  for (std::size_t k = length - 1; k > 0; --k, code >>= 6)
    bytes[k] = static_cast<char>(0x80 | (code & 0x3F));
  bytes[0] = static_cast<char>((0xF00 >> length) | code); // 0xC0, 0xE0 or 0xF0 and the rest
  return bytes;
}

// The character that groff's escape of its own at the start of `rest` stands for, as -g writes
// the no-break space and the soft hyphen; "" for none.
std::string_view own_name_at(std::string_view rest) {
  if (rest.starts_with("\\~")) return "\xC2\xA0";
  if (rest.starts_with("\\%")) return "\xC2\xAD";
  return "";
}

// Puts each letter's base back for its glyph name, and the character for the name of any other
// (-g names a character outside ASCII in VIQR as -u -g does).
std::string strip_glyph_names(std::string_view out) {
  std::string text;
  for (std::size_t i = 0; i < out.size();) {
    if (const std::string_view own = own_name_at(out.substr(i)); !own.empty()) {
      text += own;
      i += 2;
      continue;
    }
    if (out.substr(i, 3) != "\\[u") {
      text += out[i++];
      continue;
    }
    std::size_t letter = 0;
    while (letter < diaset::LETTER_COUNT &&
           out.substr(i, sizeof(diaset::GlyphName)) !=
               std::string_view(diaset::GLYPH_NAMES[letter].data(), sizeof(diaset::GlyphName)))
      ++letter;
    if (letter < diaset::LETTER_COUNT) {
      text += diaset::LETTERS[letter].base;
      i += sizeof(diaset::GlyphName);
      continue;
    }
    const std::size_t end = out.find(']', i);
    if (end == std::string_view::npos || end < i + 7 || end > i + 9)
      fail("a glyph name that is no character's");
    text += utf8_of(static_cast<char32_t>(
        std::stoul(std::string(out.substr(i + 3, end - i - 3)), nullptr, 16)));
    i = end + 1;
  }
  return text;
}

// UTF-8 text with each letter of the table put as its base, and each combining mark of ours
// dropped: what -u must keep, in order, whatever it does to the letters.
std::string skeleton(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto at = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    if (diaset::combining_mark(byte, at(1)) != 0) {
      i += 2;
      continue;
    }
    int letter = -1;
    std::size_t length = 1;
    if (byte >= 0xC3 && byte <= 0xC6 && (at(1) & 0xC0) == 0x80) {
      letter = diaset::letter_of_code(static_cast<char32_t>((byte & 0x1F) << 6 | (at(1) & 0x3F)));
      length = 2;
    } else if (byte == 0xE1 && (at(1) & 0xC0) == 0x80 && (at(2) & 0xC0) == 0x80) {
      letter = diaset::letter_of_code(
          static_cast<char32_t>(0x1000 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F)));
      length = 3;
    }
    if (letter < 0) {
      kept += text[i++];
      continue;
    }
    kept += diaset::LETTERS[static_cast<std::size_t>(letter)].base;
    i += length;
  }
  return kept;
}

// Whether text is well-formed UTF-8: no overlong form, surrogate, or code point past U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80   ? 1
                               : byte < 0xC2 ? 0
                               : byte < 0xE0 ? 2
                               : byte < 0xF0 ? 3
                               : byte < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// -u -g output turned back into UTF-8: each \[uXXXX], and the escapes written for the no-break
// space and the soft hyphen, as the character.
std::string names_to_utf8(std::string_view out) {
  std::string text;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] != '\\') {
      text += out[i++];
      continue;
    }
    const std::string_view rest = out.substr(i);
    if (const std::string_view own = own_name_at(rest); !own.empty()) {
      text += own;
      i += 2;
      continue;
    }
    const std::size_t end = rest.find(']');
    if (rest.substr(0, 3) != "\\[u" || end == std::string_view::npos || end < 7 || end > 9)
      fail("a backslash the filter did not write");
    text += utf8_of(
        static_cast<char32_t>(std::stoul(std::string(rest.substr(3, end - 3)), nullptr, 16)));
    i += end + 1;
  }
  return text;
}

std::string warned;
void keep_warnings(const char* data, std::size_t size) { warned.append(data, size); }

// Renders with warnings on, in both input forms, checking that they change no output byte and
// are the same on every path and in blocks of any size.
void check_warnings(std::string_view input) {
  const diaset::Kernel* const best = diaset::kernel;
  for (const auto form : {diaset::InputForm::Viqr, diaset::InputForm::Utf8}) {
    const std::string quiet = diaset::render_bytes(diaset::Options{form}, input);
    const diaset::Options warning{form, diaset::LetterForm::Drawn, true, keep_warnings};
    diaset::kernel = diaset::kernels().front();
    warned.clear();
    if (diaset::render_bytes(warning, input, 1) != quiet) fail("warnings change the output");
    const std::string slow = warned;
    for (const diaset::Kernel* k : diaset::kernels()) {
      diaset::kernel = k;
      for (const std::size_t block : {std::size_t{3}, std::size_t{64}, SIZE_MAX}) {
        warned.clear();
        if (diaset::render_bytes(warning, input, block) != quiet)
          fail("warnings change the output");
        if (warned != slow) fail("the warnings depend on the path or the blocks");
      }
    }
  }
  diaset::kernel = best;
}

// Renders from one input form in one letter form, checking what holds in every form.
std::string convert(std::string_view input, diaset::InputForm from, diaset::LetterForm to) {
  const diaset::Options options{from, to};
  const std::string out = diaset::render_bytes(options, input);
  if (diaset::render_bytes(options, input) != out) fail("rendering twice differs");
  // Every other kernel the processor runs.
  const diaset::Kernel* const best = diaset::kernel;
  for (const diaset::Kernel* k : diaset::kernels()) {
    diaset::kernel = k;
    if (diaset::render_bytes(options, input) != out) fail("the kernels' paths differ");
  }
  diaset::kernel = best;
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{64}})
    if (diaset::render_bytes(options, input, block) != out)
      fail("the output depends on the blocks");
  return out;
}

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return false;
  return true;
}

// Both ways, from the input read as VIQR and as UTF-8.
void check_conversions(std::string_view input) {
  using diaset::InputForm;
  using diaset::LetterForm;
  const std::string text = convert(input, InputForm::Viqr, LetterForm::Utf8);
  const std::string minimal = convert(input, InputForm::Viqr, LetterForm::Viqr);
  if (convert(minimal, InputForm::Viqr, LetterForm::Utf8) != text)
    fail("VIQR made minimal reads as another text");
  if (convert(minimal, InputForm::Viqr, LetterForm::Viqr) != minimal)
    fail("VIQR made minimal changes when made minimal again");
  if (is_ascii(input)) {
    if (convert(text, InputForm::Utf8, LetterForm::Viqr) != minimal)
      fail("VIQR through UTF-8 and back is not the VIQR made minimal");
    if (convert(text, InputForm::Utf8, LetterForm::GlyphName) !=
        convert(input, InputForm::Viqr, LetterForm::GlyphName))
      fail("-g writes other bytes from VIQR and from its UTF-8");
  }
  const std::string viqr = convert(input, InputForm::Utf8, LetterForm::Viqr);
  if (convert(viqr, InputForm::Viqr, LetterForm::Utf8) !=
      convert(input, InputForm::Utf8, LetterForm::Utf8))
    fail("UTF-8 through VIQR and back is another text");
  if (convert(viqr, InputForm::Viqr, LetterForm::Viqr) != viqr)
    fail("the VIQR written from UTF-8 is not minimal");
  if (is_ascii(viqr) && convert(viqr, InputForm::Viqr, LetterForm::GlyphName) !=
                            convert(input, InputForm::Utf8, LetterForm::GlyphName))
    fail("-g writes other bytes from UTF-8 and from its VIQR");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The same bytes as UTF-8.
  using diaset::InputForm;
  using diaset::LetterForm;
  const std::string utf8_drawn = convert(input, InputForm::Utf8, LetterForm::Drawn);
  const std::string utf8_named = convert(input, InputForm::Utf8, LetterForm::GlyphName);
  if (input.find('\\') == std::string_view::npos) {
    const std::string expected = skeleton(input);
    if (skeleton(strip_marks(utf8_drawn)) != expected)
      fail("UTF-8 input does not come through in order");
    // A byte-order mark that starts the input is dropped.
    const std::string_view unmarked = input.substr(input.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    if (is_utf8(input) && skeleton(names_to_utf8(utf8_named)) != skeleton(unmarked))
      fail("UTF-8 input does not come through in order by name");
  }
  for (const char c : utf8_named)
    if ((c & 0x80) != 0) fail("-u -g writes a byte outside ASCII");
  const std::string drawn = convert(input, InputForm::Viqr, LetterForm::Drawn);
  check_warnings(input);
  const std::string named = convert(input, InputForm::Viqr, LetterForm::GlyphName);
  if (input.find('\\') == std::string_view::npos) {
    if (without_consumables(strip_marks(drawn)) != without_consumables(input))
      fail("the input's bytes do not come through in order");
    // A letter in UTF-8 is named as the letter, and a byte-order mark that starts the input is
    // dropped.
    const std::string_view unmarked = input.substr(input.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    if (without_consumables(skeleton(strip_glyph_names(named))) !=
        without_consumables(skeleton(unmarked)))
      fail("the input's bytes do not come through in order between glyph names");
  }
  check_conversions(input);
  return 0;
}
