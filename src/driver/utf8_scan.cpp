#include "driver/utf8_scan.hpp"

#include "driver/replay.hpp"
#include "driver/scan.hpp"
#include "kernel/kernel.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/vowel.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "utf8/utf8.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace diaset {

namespace {

bool is_continuation(int byte) { return byte >= 0x80 && byte <= 0xBF; }

// What is written for each letter, made once for the letter form in force by the same code that
// writes the letter typed in VIQR, so that the two cannot differ.
struct LetterText {
  unsigned char size;
  char bytes[159];
};

LetterText letter_texts[LETTER_COUNT];
// Whether every letter's text fits its record; where one does not, each letter is written
// afresh, and the fast path is not taken.
bool letter_texts_fit = false;

void write_letter_afresh(const Letter& l) {
  if (l.modifier == '-')
    write_crossed_d(l.base);
  else
    write_letter(l.base, l.modifier, l.tone);
}

void prepare_letter_texts() {
  AsideOutput aside;
  letter_texts_fit = true;
  for (std::size_t i = 0; i < LETTER_COUNT; ++i) {
    write_letter_afresh(LETTERS[i]);
    const std::string text = aside.take();
    LetterText& record = letter_texts[i];
    letter_texts_fit = letter_texts_fit && text.size() <= sizeof record.bytes;
    record.size = static_cast<unsigned char>(std::min(text.size(), sizeof record.bytes));
    std::memcpy(record.bytes, text.data(), record.size);
  }
}

void put_letter(int letter) {
  // A conversion form writes each letter as it comes: in VIQR, what it writes depends on the
  // text before.
  if (converts(letter_form)) return put_whole_letter(letter);
  const auto i = static_cast<std::size_t>(letter);
  if (!letter_texts_fit) return write_letter_afresh(LETTERS[i]);
  put_text(letter_texts[i].bytes, letter_texts[i].size);
}

// The bytes read for one letter, to be written back as they came if they make no letter: a base
// of at most three bytes and two marks of two; a third mark spoils any letter.
struct LetterBytes {
  unsigned char bytes[8];
  int size;
};

void keep(LetterBytes& r, int byte) { r.bytes[r.size++] = static_cast<unsigned char>(byte); }
void put_as_read(const LetterBytes& r) {
  if (letter_form == LetterForm::Viqr) {
    for (int i = 0; i < r.size; ++i) put_viqr_byte(r.bytes[i]);
    return;
  }
  put_text(reinterpret_cast<const char*>(r.bytes), static_cast<std::size_t>(r.size));
}

// Reads the run of combining marks after a base whose vowel carries a modifier and a tone
// already (each 0 for none), and writes the letter they make, or all of it as it came.
void letter_with_marks(LetterBytes& r, int vowel, int modifier, int tone) {
  for (;;) {
    const int lead = peek_byte();
    if (lead != 0xCC && lead != 0xCD) break;
    take_byte();
    const char mark = combining_mark(lead, peek_byte());
    if (mark == 0) {
      // A character that is not one of the marks ends the run; its lead goes after the letter.
      if (modifier == 0 && tone == 0)
        put_as_read(r);
      else
        write_letter(vowel, modifier, tone);
      return put_plain_byte(lead);
    }
    keep(r, lead);
    keep(r, take_byte());
    const bool is_tone = member(TONE_INDEX, mark) >= 0;
    if (is_tone ? tone != 0 : modifier != 0 || letter_of(vowel, mark, 0) < 0) {
      // No letter: what was read goes out as it came, and the rest of the run after it is
      // copied by the scan loop.
      return put_as_read(r);
    }
    (is_tone ? tone : modifier) = mark;
  }
  if (modifier == 0 && tone == 0) return put_as_read(r);
  put_letter(letter_of(vowel, modifier, tone));
}

// A character of two or three bytes: a letter, or bytes copied as they came.
void letter_or_other(LetterBytes& r) {
  const int lead = r.bytes[0];
  const int length = lead >= 0xE0 ? 3 : 2;
  for (int i = 1; i < length; ++i) {
    const int next = peek_byte();
    if (!is_continuation(next) || (lead == 0xE1 && i == 1 && next != 0xBA && next != 0xBB))
      return put_as_read(r);
    keep(r, take_byte());
  }
  char32_t code = static_cast<char32_t>(lead & (length == 3 ? 0x0F : 0x1F));
  for (int i = 1; i < length; ++i) code = code << 6 | (r.bytes[i] & 0x3Fu);
  const int letter = letter_of_code(code);
  if (letter < 0) return put_as_read(r);
  const Letter& l = LETTERS[static_cast<std::size_t>(letter)];
  // The crossed d is a letter by itself; a mark after it is not its own.
  if (l.modifier == '-') return put_letter(letter);
  letter_with_marks(r, l.base, l.modifier, l.tone);
}

// The bytes that may begin a letter: an ASCII vowel, and the leads of the precomposed letters,
// U+00C0 to U+01BF and U+1EA0 to U+1EFF.
enum Start : unsigned char { Other, Vowel, Lead };

constexpr std::array<Start, 256> starts() {
  std::array<Start, 256> start{};
  for (const char c : VOWELS) start[static_cast<unsigned char>(c)] = Vowel;
  for (const int lead : {0xC3, 0xC4, 0xC5, 0xC6, 0xE1})
    start[static_cast<std::size_t>(lead)] = Lead;
  return start;
}

constexpr std::array<Start, 256> START = starts();

} // namespace

void scan_utf8_byte(int byte) {
  LetterBytes r{{}, 0};
  keep(r, byte);
  switch (START[static_cast<unsigned char>(byte)]) {
  case Vowel: return letter_with_marks(r, byte, 0, 0);
  case Lead: return letter_or_other(r);
  case Other: return put_plain_byte(byte);
  }
}

namespace {

// The fast path maps, a window at a time, where letters may start (see kernel/kernel.hpp):
// everything between is copied in runs, a precomposed letter with no mark after it is read here
// by its key, and a letter with combining marks takes its turn on the byte-by-byte path, which
// reads on as it needs.
constexpr std::size_t WINDOW = 4096;
constexpr std::size_t AHEAD = 16; // bytes past a window's last that its map looks at
LetterChunk letter_chunks[WINDOW / CHUNK];

bool is_mark_lead(int byte) { return (byte | 1) == 0xCD; }

// The map of a chunk's first bytes, one at a time, as the kernels make it of whole chunks.
void map_letter_bytes(const unsigned char* from, std::size_t bytes, LetterChunk& m) {
  m.keyed = m.threes = m.marked = 0;
  for (std::size_t b = 0; b < bytes; ++b) {
    const unsigned char* const at = from + b;
    const bool two = at[0] >= 0xC3 && at[0] <= 0xC6 && is_continuation(at[1]);
    const bool three = at[0] == 0xE1 && (at[1] | 1) == 0xBB && is_continuation(at[2]);
    const bool marked = (two && is_mark_lead(at[2])) || (three && is_mark_lead(at[3])) ||
                        (START[at[0]] == Vowel && is_mark_lead(at[1]));
    m.keyed |= std::uint64_t{(two || three) && !marked} << b;
    m.threes |= std::uint64_t{three} << b;
    m.marked |= std::uint64_t{marked} << b;
    m.keys[b] = static_cast<std::uint8_t>(three ? (at[1] & 1) << 6 | (at[2] & 0x3F)
                                                : ((at[0] + 1) & 3) << 6 | (at[1] & 0x3F));
  }
}

void map_window(const unsigned char* from, std::size_t size) {
  const std::size_t whole = kernel->map_letters != nullptr ? size / CHUNK : 0;
  if (whole > 0) kernel->map_letters(from, whole, letter_chunks);
  for (std::size_t chunk = whole; chunk * CHUNK < size; ++chunk)
    map_letter_bytes(from + chunk * CHUNK, std::min(size - chunk * CHUNK, CHUNK),
                     letter_chunks[chunk]);
}

// What each key reads as: its letter's text where it is short, or else the letter; for a key
// that is no letter, its lead as it stands, for the rest to be copied.
struct KeyedLetter {
  char text[8];
  std::uint8_t size;
  std::uint8_t advance;
  std::int16_t letter; // -1 for none
};
KeyedLetter keyed_letters[384];
// Whether every letter's text is short enough for its key's record.
bool short_letters;

void prepare_keyed_letters() {
  short_letters = true;
  for (std::size_t key = 0; key < 384; ++key) {
    const int letter =
        letter_of_code(static_cast<char32_t>(key < 256 ? 0xC0 + key : 0x1E80 + key - 256));
    KeyedLetter& k = keyed_letters[key];
    k = {{static_cast<char>(key < 256 ? 0xC3 + (key >> 6) : 0xE1)}, 1, 1, -1};
    if (letter < 0) continue;
    const LetterText& text = letter_texts[static_cast<std::size_t>(letter)];
    short_letters = short_letters && text.size <= sizeof k.text;
    k = {{},
         text.size,
         static_cast<std::uint8_t>(key < 256 ? 2 : 3),
         static_cast<std::int16_t>(letter)};
    std::memcpy(k.text, text.bytes, std::min<std::size_t>(text.size, sizeof k.text));
  }
}

// A letter with combining marks, or what its bytes make: the byte-by-byte path reads it.
[[gnu::noinline]] void take_marked(const unsigned char* start, const unsigned char*& plain,
                                   char*& out) {
  out = copy_plain(out, plain, static_cast<std::size_t>(start - plain));
  output.pos = out;
  input.pos = start + 1;
  scan_utf8_byte(*start);
  out = output.pos;
  plain = input.pos;
}

// The walk over a window's map, a chunk at a time. The walk's state is kept in locals, which the
// stores through `out` cannot alias. SHORT: every letter's text is in its key's record.
template <bool SHORT>
void walk_window(const unsigned char* window, std::size_t size, const unsigned char*& walked,
                 char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) {
    const LetterChunk& m = letter_chunks[chunk];
    const unsigned char* const base = window + chunk * CHUNK;
    // Room for the plain bytes up to the chunk's end and a longest letter at each start.
    if ((m.keyed | m.marked) != 0 && plain < base + CHUNK)
      out = make_room(out, static_cast<std::size_t>(base + CHUNK - plain) + PLAIN_COPY +
                               CHUNK * sizeof(LetterText));
    for (std::uint64_t map = m.keyed | m.marked; map != 0; map &= map - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(map));
      // The letter before read it, as one of its own bytes or one it found no letter in.
      if (base + at < plain) continue;
      if ((m.marked >> at & 1) != 0) {
        take_marked(base + at, plain, out);
        continue;
      }
      const KeyedLetter& k = keyed_letters[m.keys[at] | (m.threes >> at & 1) << 8];
      out = copy_plain(out, plain, static_cast<std::size_t>(base + at - plain));
      if (SHORT || k.letter < 0) {
        std::memcpy(out, k.text, sizeof k.text);
      } else {
        const LetterText& text = letter_texts[static_cast<std::size_t>(k.letter)];
        std::memcpy(out, text.bytes, 16);
        if (text.size > 16) std::memcpy(out + 16, text.bytes + 16, sizeof text.bytes - 16);
      }
      out += k.size;
      plain = base + at + k.advance;
    }
  }
  walked = plain;
  written = out;
}

// Walks the block at hand from letter to letter, and returns where fewer than a map's worth of
// bytes are left. A turn reads at most ten bytes: a base of three, two marks, and a third mark
// that spoils the letter, or the lead of a character that is no mark; so a turn mapped here
// never reads past the block.
void walk_letters() {
  const unsigned char* const block_end = input.end;
  char* out = output.pos;
  while (block_end - input.pos > static_cast<std::ptrdiff_t>(AHEAD + PLAIN_COPY)) {
    const unsigned char* const window = input.pos;
    const auto size =
        std::min(WINDOW, static_cast<std::size_t>(block_end - window) - AHEAD - PLAIN_COPY);
    const unsigned char* plain = window;
    map_window(window, size);
    if (short_letters)
      walk_window<true>(window, size, plain, out);
    else
      walk_window<false>(window, size, plain, out);
    const unsigned char* const window_end = window + size;
    if (plain < window_end) {
      const auto run = static_cast<std::size_t>(window_end - plain);
      out = copy_plain(make_room(out, run + PLAIN_COPY), plain, run);
      plain = window_end;
    }
    input.pos = plain;
  }
  output.pos = out;
}

} // namespace

void scan_utf8_input() {
  static LetterForm prepared_for;
  static bool prepared = false;
  if (!prepared || prepared_for != letter_form) {
    prepare_letter_texts();
    prepare_keyed_letters();
  }
  prepared = true;
  prepared_for = letter_form;
  for (;;) {
    if (letter_texts_fit) walk_letters();
    const int byte = take_byte();
    if (byte < 0) break;
    scan_utf8_byte(byte);
  }
}

} // namespace diaset
