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

// The fast path maps, a window at a time, the bytes that may begin a letter: a lead of a
// precomposed letter, or a vowel before a combining mark's lead. Everything between is copied in
// runs; each mapped byte takes its turn on the byte-by-byte path, which reads on as it needs, but
// for a precomposed letter with no mark after it, which is read here, in memory.
constexpr std::size_t WINDOW = 4096;
constexpr std::size_t AHEAD = 16; // bytes past a window's last that its map looks at
std::uint64_t letter_starts[WINDOW / CHUNK];

// Whether the byte at a place may start a letter, as the kernels map it a chunk at a time.
bool letter_start(const unsigned char* at) {
  const Start s = START[at[0]];
  return s == Lead || (s == Vowel && (at[1] | 1) == 0xCD);
}

void map_window(const unsigned char* from, std::size_t size) {
  const std::size_t whole = kernel->map_letter_starts != nullptr ? size / CHUNK : 0;
  if (whole > 0) kernel->map_letter_starts(from, whole, letter_starts);
  for (std::size_t chunk = whole; chunk * CHUNK < size; ++chunk) {
    const std::size_t bytes = std::min(size - chunk * CHUNK, CHUNK);
    std::uint64_t map = 0;
    for (std::size_t b = 0; b < bytes; ++b)
      map |= std::uint64_t{letter_start(from + chunk * CHUNK + b)} << b;
    letter_starts[chunk] = map;
  }
}

// The precomposed letter at a mapped byte, when no mark follows it, and its size; NO_LETTER
// where the bytes make no letter, and MAYBE for the byte-by-byte path to read.
constexpr int NO_LETTER = -1;
constexpr int MAYBE = -2;

struct WholeLetter {
  int letter;
  int size;
};

// The precomposed letters by a key of their bytes: for two, the lead's place from 0xC3 and the
// low six bits of the second byte; for three, after those, the low bit of the second and six of
// the third.
constexpr std::array<std::int16_t, 384> whole_letters() {
  std::array<std::int16_t, 384> letters{};
  for (std::size_t key = 0; key < 256; ++key)
    letters[key] = static_cast<std::int16_t>(letter_of_code(static_cast<char32_t>(0xC0 + key)));
  for (std::size_t key = 0; key < 128; ++key)
    letters[256 + key] =
        static_cast<std::int16_t>(letter_of_code(static_cast<char32_t>(0x1E80 + key)));
  return letters;
}
constexpr std::array<std::int16_t, 384> WHOLE_LETTERS = whole_letters();

[[gnu::always_inline]] inline WholeLetter whole_letter(const unsigned char* at) {
  if (START[at[0]] != Lead) return {MAYBE, 0}; // a vowel before a mark
  // Letters of two bytes and of three come mixed in running text, so that a branch on which it
  // is would be mispredicted at random: both readings are made, and one chosen by a mask.
  const unsigned lead = at[0], second = at[1], third = at[2];
  const unsigned three = lead == 0xE1 ? 1 : 0, choose_three = 0u - three;
  const unsigned two_key = ((lead + 1) & 3) << 6 | (second & 0x3F);
  const unsigned three_key = 256 | (second & 1) << 6 | (third & 0x3F);
  // Not 0 where the bytes after the lead are not those of a letter.
  const unsigned two_bad = (second & 0xC0) ^ 0x80;
  const unsigned three_bad = ((second | 1) ^ 0xBB) | ((third & 0xC0) ^ 0x80);
  const unsigned key = two_key ^ ((two_key ^ three_key) & choose_three);
  const unsigned bad = two_bad ^ ((two_bad ^ three_bad) & choose_three);
  const int letter = bad != 0 ? NO_LETTER : WHOLE_LETTERS[key];
  const auto size = static_cast<int>(2 + three);
  if (letter < 0) return {NO_LETTER, 0};
  if ((at[size] | 1) == 0xCD && LETTERS[static_cast<std::size_t>(letter)].modifier != '-')
    return {MAYBE, 0};
  return {letter, size};
}

// One mapped byte: the plain run before it and its letter, or nothing where it makes none.
[[gnu::always_inline]] inline void take_start(const unsigned char* start,
                                              const unsigned char*& plain, char*& out) {
  // The letter before read it, as one of its own bytes or one it found no letter in.
  if (start < plain) return;
  const WholeLetter whole = whole_letter(start);
  if (whole.letter == NO_LETTER) return; // no letter: copied with the run
  out = copy_plain(out, plain, static_cast<std::size_t>(start - plain));
  if (whole.letter >= 0) {
    const LetterText& text = letter_texts[static_cast<std::size_t>(whole.letter)];
    std::memcpy(out, text.bytes, 16);
    if (text.size > 16) std::memcpy(out + 16, text.bytes + 16, sizeof text.bytes - 16);
    out += text.size;
    plain = start + whole.size;
    return;
  }
  output.pos = out;
  input.pos = start + 1;
  scan_utf8_byte(*start);
  out = output.pos;
  plain = input.pos;
}

// The walk over a window's map, a chunk at a time. The walk's state is kept in locals, which the
// stores through `out` cannot alias.
void walk_window(const unsigned char* window, std::size_t size, const unsigned char*& walked,
                 char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) {
    const unsigned char* const base = window + chunk * CHUNK;
    // Room for the plain bytes up to the chunk's end and a longest letter at each start.
    if (letter_starts[chunk] != 0 && plain < base + CHUNK)
      out = make_room(out, static_cast<std::size_t>(base + CHUNK - plain) + PLAIN_COPY +
                               CHUNK * sizeof(LetterText));
    for (std::uint64_t map = letter_starts[chunk]; map != 0; map &= map - 1)
      take_start(base + std::countr_zero(map), plain, out);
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
    walk_window(window, size, plain, out);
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
  if (!prepared || prepared_for != letter_form) prepare_letter_texts();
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
