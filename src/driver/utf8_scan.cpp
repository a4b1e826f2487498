#include "driver/utf8_scan.hpp"

#include "cpu/cpu.hpp"
#include "driver/replay.hpp"
#include "driver/scan.hpp"
#include "driver/widen.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/vowel.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "utf8/utf8.hpp"
#include "warn/warn.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(DIASET_AVX2)
#include <immintrin.h>
#endif

#if defined(DIASET_AVX512) && defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined vectors its AVX-512 intrinsics start from for uninitialized ones.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace diaset {

namespace {

// With glyph names (-u -g) the output is ASCII: every other character is written as groff's name
// for it, as groff's preconv writes it, so that groff needs no -k. Asked of the form at each use,
// as conversion takes the byte-by-byte path without the scan loop.
bool writes_ascii() { return letter_form == LetterForm::GlyphName; }

// Well-formed UTF-8, by lead byte: the length of the character it starts (0 for a byte that
// starts none), and the range of the byte after it, which rules out overlong forms, surrogates
// and code points past U+10FFFF; the bytes after that are any continuation byte.
struct LeadRule {
  unsigned char length, low, high;
};

constexpr std::array<LeadRule, 256> lead_rules() {
  std::array<LeadRule, 256> rules{};
  for (std::size_t lead = 0xC2; lead <= 0xDF; ++lead) rules[lead] = {2, 0x80, 0xBF};
  for (std::size_t lead = 0xE0; lead <= 0xEF; ++lead) rules[lead] = {3, 0x80, 0xBF};
  for (std::size_t lead = 0xF0; lead <= 0xF4; ++lead) rules[lead] = {4, 0x80, 0xBF};
  rules[0xE0].low = 0xA0;
  rules[0xED].high = 0x9F;
  rules[0xF0].low = 0x90;
  rules[0xF4].high = 0x8F;
  return rules;
}

constexpr std::array<LeadRule, 256> LEAD_RULES = lead_rules();

// What stands for bytes that are not UTF-8: a character that is none, for the code.
constexpr char32_t NOT_UTF8 = 0xFFFFFFFF;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

// The code of a well-formed character's bytes.
char32_t code_of(const unsigned char* bytes, int length) {
  if (length == 1) return bytes[0];
  auto code = static_cast<char32_t>(bytes[0] & (0x7F >> length));
  for (int i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3Fu);
  return code;
}

// The characters groff's preconv writes as escapes of their own, which groff 1.22.4 to 1.24.1
// read alike; preconv 1.22.4 writes the no-break space as \[u00A0] instead, a glyph that never
// stretches, where the later ones write the unbreakable space that stretches as spaces do.
struct OwnName {
  char32_t code;
  std::string_view name;
};

constexpr OwnName OWN_NAMES[] = {{0x00A0, "\\~"}, {0x00AD, "\\%"}};

// Writes groff's name for a character outside ASCII: \[u201C], in four hex digits or more.
void put_name(char32_t code) {
  for (const OwnName& own : OWN_NAMES)
    if (own.code == code) return put_text(own.name.data(), own.name.size());
  if (code <= 0xFFFF) {
    const GlyphName name = glyph_name(code);
    return put_text(name.data(), name.size());
  }
  char name[10] = {'\\', '[', 'u'};
  std::size_t size = 3;
  for (int digit = code > 0xFFFFF ? 5 : 4; digit >= 0; --digit)
    name[size++] = "0123456789ABCDEF"[code >> (4 * digit) & 0xF];
  name[size++] = ']';
  put_text(name, size);
}

// What is written for each letter, made once for the letter form in force by the same code that
// writes the letter typed in VIQR, so that the two cannot differ.
struct LetterText {
  unsigned char size;
  char bytes[159];
};

LetterText letter_texts[LETTER_COUNT];

void prepare_word_letters();

void prepare_letter_texts() {
  const Output saved = output;
  for (std::size_t i = 0; i < LETTER_COUNT; ++i) {
    LetterText& text = letter_texts[i];
    output = Output{text.bytes, text.bytes + sizeof text.bytes};
    const Letter& l = LETTERS[i];
    if (l.modifier == '-')
      write_crossed_d(l.base);
    else
      write_letter(l.base, l.modifier, l.tone);
    text.size = static_cast<unsigned char>(output.pos - text.bytes);
  }
  output = saved;
  prepare_word_letters();
}

void put_letter(int letter) {
  // A conversion form writes each letter as it comes: in VIQR, what it writes depends on the
  // text before.
  if (converts(letter_form)) return put_whole_letter(letter);
  const LetterText& text = letter_texts[static_cast<std::size_t>(letter)];
  put_text(text.bytes, text.size);
}

// The bytes read for one letter, to be written back if they make no letter: a base of at most
// three bytes and two marks of two, a third mark spoiling any letter; or one other character.
struct Reading {
  unsigned char bytes[8];
  int size;
};

void keep(Reading& r, int byte) { r.bytes[r.size++] = static_cast<unsigned char>(byte); }

// Writes characters read whole, that make no letter: as they came, or in ASCII, by name.
void put_reading(const Reading& r) {
  if (letter_form == LetterForm::Viqr) {
    for (int i = 0; i < r.size; ++i) put_viqr_byte(r.bytes[i]);
    return;
  }
  if (!writes_ascii())
    return put_text(reinterpret_cast<const char*>(r.bytes), static_cast<std::size_t>(r.size));
  for (int at = 0; at < r.size;) {
    const int length = r.bytes[at] < 0x80 ? 1 : LEAD_RULES[r.bytes[at]].length;
    if (length == 1)
      put_byte(r.bytes[at]);
    else
      put_name(code_of(r.bytes + at, length));
    at += length;
  }
}

// Reads the rest of the character whose lead is read, and returns its code; or where the bytes
// are not UTF-8, NOT_UTF8, having read the longest start of a character there is, at least the
// lead, and no byte after it.
char32_t read_character(Reading& r) {
  const LeadRule rule = LEAD_RULES[r.bytes[0]];
  for (int i = 1; i < rule.length; ++i) {
    const int next = peek_byte();
    if (next < (i == 1 ? rule.low : 0x80) || next > (i == 1 ? rule.high : 0xBF)) return NOT_UTF8;
    keep(r, take_byte());
  }
  return rule.length == 0 ? NOT_UTF8 : code_of(r.bytes, r.size);
}

// A character that is no letter: as it came or by name; bytes that are not UTF-8 as the
// replacement character, with a warning.
void put_other(const Reading& r, char32_t code) {
  if (!writes_ascii()) return put_reading(r);
  if (code != NOT_UTF8) return put_name(code);
  put_name(REPLACEMENT_CHARACTER);
  warn_not_utf8(r.bytes, static_cast<std::size_t>(r.size));
}

void read_other(int lead) {
  Reading r{{}, 0};
  keep(r, lead);
  put_other(r, read_character(r));
}

// Reads the run of combining marks after a base whose vowel carries a modifier and a tone
// already (each 0 for none), and writes the letter they make, or all of it as it came.
void letter_with_marks(Reading& r, int vowel, int modifier, int tone) {
  for (;;) {
    const int lead = peek_byte();
    if (lead != 0xCC && lead != 0xCD) break;
    take_byte();
    const char mark = combining_mark(lead, peek_byte());
    if (mark == 0) {
      // A character that is not one of the marks ends the run; it goes after the letter.
      if (modifier == 0 && tone == 0)
        put_reading(r);
      else
        write_letter(vowel, modifier, tone);
      return read_other(lead);
    }
    keep(r, lead);
    keep(r, take_byte());
    const bool is_tone = member(TONE_INDEX, mark) >= 0;
    if (is_tone ? tone != 0 : modifier != 0 || letter_of(vowel, mark, 0) < 0) {
      // No letter: what was read goes out as it came, and the rest of the run after it is
      // copied by the scan loop.
      return put_reading(r);
    }
    (is_tone ? tone : modifier) = mark;
  }
  if (modifier == 0 && tone == 0) return put_reading(r);
  put_letter(letter_of(vowel, modifier, tone));
}

// A character from its lead: a letter, or another character.
void letter_or_other(Reading& r) {
  const char32_t code = read_character(r);
  const int letter = letter_of_code(code);
  if (letter < 0) return put_other(r, code);
  const Letter& l = LETTERS[static_cast<std::size_t>(letter)];
  // The crossed d is a letter by itself; a mark after it is not its own.
  if (l.modifier == '-') return put_letter(letter);
  letter_with_marks(r, l.base, l.modifier, l.tone);
}

// The bytes that may begin a letter: an ASCII vowel, and the leads of the precomposed letters,
// U+00C0 to U+01BF and U+1EA0 to U+1EFF; in ASCII, every byte from 0x80 is read as a character.
enum Start : unsigned char { Other, Vowel, Lead };

constexpr std::array<Start, 256> starts(bool every_character) {
  std::array<Start, 256> start{};
  for (const char c : VOWELS) start[static_cast<unsigned char>(c)] = Vowel;
  for (const int lead : {0xC3, 0xC4, 0xC5, 0xC6, 0xE1})
    start[static_cast<std::size_t>(lead)] = Lead;
  for (std::size_t byte = 0x80; byte < 0x100 && every_character; ++byte) start[byte] = Lead;
  return start;
}

constexpr std::array<Start, 256> START = starts(false);
constexpr std::array<Start, 256> ASCII_START = starts(true);

// The starts of turns for the output in force.
const std::array<Start, 256>& turn_start() { return writes_ascii() ? ASCII_START : START; }

} // namespace

void scan_utf8_byte(int byte) {
  Reading r{{}, 0};
  keep(r, byte);
  switch (turn_start()[static_cast<unsigned char>(byte)]) {
  case Vowel: return letter_with_marks(r, byte, 0, 0);
  case Lead: return letter_or_other(r);
  case Other: return put_plain_byte(byte);
  }
}

namespace {

// The fast path maps, a window at a time, the bytes that may begin a letter: a lead of a
// precomposed letter, or a vowel before a combining mark's lead; in ASCII, every byte from 0x80.
// Everything between is copied in runs; each mapped byte takes its turn on the byte-by-byte
// path, which reads on as it needs.
constexpr std::size_t WINDOW = 4096;
constexpr std::size_t AHEAD = 16; // bytes past a window's last that its map looks at
std::uint64_t letter_starts[WINDOW / 64];
// Every bit set in ASCII, where each byte from 0x80 is mapped; none where not.
std::uint64_t high_starts = 0;

std::uint64_t map_word(const unsigned char* from, std::size_t bits) {
  std::uint64_t map = 0;
  for (std::size_t b = 0; b < bits; ++b) {
    const Start s = turn_start()[from[b]];
    const bool starts = s == Lead || (s == Vowel && (from[b + 1] | 1) == 0xCD);
    map |= std::uint64_t{starts} << b;
  }
  return map;
}

#if defined(__SSE2__)
std::uint64_t map_word_sse2(const unsigned char* from) {
  static_assert(VOWELS == "aeiouyAEIOUY");
  std::uint64_t map = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part + 1));
    // 0xC3 to 0xC6: four bytes from 0xC3, found by an unsigned minimum.
    const __m128i low = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC3)));
    __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(3)), low);
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE1))));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    __m128i vowel = _mm_setzero_si128();
    for (const char letter : {'a', 'e', 'i', 'o', 'u', 'y'})
      vowel = _mm_or_si128(vowel, _mm_cmpeq_epi8(folded, _mm_set1_epi8(letter)));
    const __m128i mark_lead = _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(1)),
                                             _mm_set1_epi8(static_cast<char>(0xCD)));
    hit = _mm_or_si128(hit, _mm_and_si128(vowel, mark_lead));
    hit = _mm_or_si128(hit, _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(high_starts))));
    map |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << 16 * part;
  }
  return map;
}
#endif

#if defined(DIASET_AVX512)
// The same over a whole word at once, each test straight into a mask.
DIASET_AVX512 void map_letter_starts_wide(const unsigned char* from, std::size_t size) {
  static_assert(VOWELS == "aeiouyAEIOUY");
  std::size_t word = 0;
  for (; word * 64 + 64 <= size; ++word) {
    const __m512i bytes = _mm512_loadu_si512(from + word * 64);
    const __m512i next = _mm512_loadu_si512(from + word * 64 + 1);
    const __m512i low = _mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(0xC3)));
    const std::uint64_t leads =
        _mm512_cmple_epu8_mask(low, _mm512_set1_epi8(3)) |
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0xE1)));
    const __m512i folded = _mm512_or_si512(bytes, _mm512_set1_epi8(0x20));
    std::uint64_t vowels = 0;
    for (const char letter : {'a', 'e', 'i', 'o', 'u', 'y'})
      vowels |= _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8(letter));
    const std::uint64_t mark_leads = _mm512_cmpeq_epi8_mask(
        _mm512_or_si512(next, _mm512_set1_epi8(1)), _mm512_set1_epi8(static_cast<char>(0xCD)));
    letter_starts[word] =
        leads | (vowels & mark_leads) | (_mm512_movepi8_mask(bytes) & high_starts);
  }
  for (; word * 64 < size; ++word)
    letter_starts[word] = map_word(from + word * 64, std::min<std::size_t>(size - word * 64, 64));
}
#endif

void map_letter_starts(const unsigned char* from, std::size_t size) {
#if defined(DIASET_AVX512)
  if (widest_vectors) return map_letter_starts_wide(from, size);
#endif
  for (std::size_t word = 0; word * 64 < size; ++word) {
    const std::size_t bits = std::min<std::size_t>(size - word * 64, 64);
#if defined(__SSE2__)
    if (bits == 64) {
      letter_starts[word] = map_word_sse2(from + word * 64);
      continue;
    }
#endif
    letter_starts[word] = map_word(from + word * 64, bits);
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

// Room for a plain run and a longest letter after each of the next starts, with the copies'
// spare bytes.
char* make_room(char* out, std::size_t run, std::size_t starts) {
  if (output.end - out >=
      static_cast<std::ptrdiff_t>(run + PLAIN_COPY + starts * sizeof(LetterText)))
    return out;
  output.pos = out;
  drain_output();
  return output.pos;
}

// A turn on the byte-by-byte path, from the byte at `start`, which reads on as it needs.
void take_turn_byte_by_byte(const unsigned char* start, const unsigned char*& plain, char*& out) {
  output.pos = out;
  input.pos = start + 1;
  scan_utf8_byte(*start);
  out = output.pos;
  plain = input.pos;
}

// One mapped byte: the plain run before it and its letter, or nothing where it makes none.
[[gnu::always_inline]] inline void take_start(const unsigned char* start,
                                              const unsigned char*& plain, char*& out) {
  // The letter before read it, as one of its own bytes or one it found no letter in.
  if (start < plain) return;
  // Most letters are precomposed, with no mark after them: read here, in memory.
  const WholeLetter whole = whole_letter(start);
  if (whole.letter == NO_LETTER && !writes_ascii()) return; // no letter: copied with the run
  out = copy_plain(out, plain, static_cast<std::size_t>(start - plain));
  if (whole.letter >= 0) {
    const LetterText& text = letter_texts[static_cast<std::size_t>(whole.letter)];
    std::memcpy(out, text.bytes, 16);
    if (text.size > 16) std::memcpy(out + 16, text.bytes + 16, sizeof text.bytes - 16);
    out += text.size;
    plain = start + whole.size;
    return;
  }
  take_turn_byte_by_byte(start, plain, out);
}

// The starts a map word at a time. The walk's state is kept in locals, which the stores through
// `out` cannot alias.
void walk_words(const unsigned char* window, std::size_t size, const unsigned char*& walked,
                char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t word = 0; word * 64 < size; ++word) {
    const unsigned char* const base = window + word * 64;
    if (letter_starts[word] != 0 && plain < base + 64)
      out = make_room(out, static_cast<std::size_t>(base + 64 - plain), 64);
    for (std::uint64_t map = letter_starts[word]; map != 0; map &= map - 1)
      take_start(base + std::countr_zero(map), plain, out);
  }
  walked = plain;
  written = out;
}

#if defined(DIASET_AVX512)
std::uint16_t start_offsets[WINDOW + 32];

// The starts from a list, in batches, so that the loops end where foreseen.
DIASET_AVX512 void walk_list(const unsigned char* window, std::size_t size,
                             const unsigned char*& walked, char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  const std::size_t count = list_bits(letter_starts, size, start_offsets);
  for (std::size_t first = 0; first < count; first += TURN_BATCH) {
    const std::size_t end = std::min(count, first + TURN_BATCH);
    const unsigned char* const batch_end = window + start_offsets[end - 1];
    out = make_room(out, static_cast<std::size_t>(std::max(batch_end - plain, std::ptrdiff_t{0})),
                    TURN_BATCH);
    for (std::size_t i = first; i < end; ++i) take_start(window + start_offsets[i], plain, out);
  }
  walked = plain;
  written = out;
}
#endif

// The glyph-name walks (-u -g), a whole map word at once where every keyed character's text is
// eight bytes: the word's characters with keys, U+00C0 to U+01BF and U+1E80 to U+1EFF, letters
// or not, are found in vectors, and each writes its text in place of its bytes, with AVX-512 all
// at once (see driver/widen.hpp); any other byte from 0x80 takes its turn on the byte-by-byte
// path. A word with a combining mark's lead in it is left to the walk from letter to letter.

// What the character with a key writes, in a record of its own for one load: its text, as the
// byte-by-byte path writes it, and how many bytes it takes.
struct alignas(16) KeyedLetter {
  char text[8];
  std::uint8_t size;
  std::uint8_t advance;
};

struct WordLetters {
  KeyedLetter keyed[384];
};
WordLetters word_letters;
// Whether every keyed character's text is eight bytes.
bool word_texts;

void prepare_word_letters() {
  const Output saved = output;
  word_texts = true;
  for (std::size_t key = 0; key < WHOLE_LETTERS.size(); ++key) {
    const auto code = static_cast<char32_t>(key < 256 ? 0xC0 + key : 0x1E80 + key - 256);
    std::string bytes;
    put_utf8(bytes, code);
    Reading r{{}, 0};
    for (const char byte : bytes) keep(r, static_cast<unsigned char>(byte));
    LetterText text{};
    output = Output{text.bytes, text.bytes + sizeof text.bytes};
    const int letter = WHOLE_LETTERS[key];
    if (letter >= 0)
      put_letter(letter);
    else
      put_other(r, code);
    KeyedLetter& keyed = word_letters.keyed[key];
    const auto size = static_cast<std::size_t>(output.pos - text.bytes);
    word_texts = word_texts && size == sizeof keyed.text;
    std::memcpy(keyed.text, text.bytes, sizeof keyed.text);
    keyed.size = static_cast<std::uint8_t>(std::min(size, sizeof keyed.text));
    keyed.advance = static_cast<std::uint8_t>(bytes.size());
  }
  output = saved;
}

// A keyed character with no mark after it, by its key.
[[gnu::always_inline]] inline void take_keyed(unsigned at, const std::uint16_t* keys,
                                              const unsigned char* base,
                                              const unsigned char*& plain, char*& out) {
  const KeyedLetter& letter = word_letters.keyed[keys[at]];
  out = copy_plain(out, plain, static_cast<std::size_t>(base + at - plain));
  std::memcpy(out, letter.text, sizeof letter.text);
  out += letter.size;
  plain = base + at + letter.advance;
}

// The turns of a word one by one: its keyed characters, and the other bytes from 0x80, each on
// the byte-by-byte path where no turn before it has read it. A word of keyed characters alone,
// as Vietnamese text mostly is, takes a loop of its own.
[[gnu::always_inline]] inline void take_letters(std::uint64_t turns, std::uint64_t others,
                                                const std::uint16_t* keys,
                                                const unsigned char* base,
                                                const unsigned char*& plain, char*& out) {
  if (others == 0) {
    for (std::uint64_t map = turns; map != 0; map &= map - 1)
      take_keyed(static_cast<unsigned>(std::countr_zero(map)), keys, base, plain, out);
    return;
  }
  for (std::uint64_t map = turns | others; map != 0; map &= map - 1) {
    const auto at = static_cast<unsigned>(std::countr_zero(map));
    if ((others >> at & 1) == 0) {
      take_keyed(at, keys, base, plain, out);
    } else if (base + at >= plain) {
      out = copy_plain(out, plain, static_cast<std::size_t>(base + at - plain));
      take_turn_byte_by_byte(base + at, plain, out);
    }
  }
}

#if defined(DIASET_AVX2)
DIASET_AVX2 inline __m256i load_wide(const unsigned char* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

DIASET_AVX2 inline std::uint64_t bits_of(__m256i hit) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

DIASET_AVX2 inline __m256i equal(__m256i bytes, int byte) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(byte)));
}

// Walks the word at `base` as the AVX-512 walk below does, but for the characters' texts, which
// are written one by one. Returns false, having written nothing, where the word is the other
// walk's: a combining mark's lead in it or in the three bytes after it.
DIASET_AVX2 bool walk_word_wide(const unsigned char* base, const unsigned char*& plain,
                                char*& out) {
  // A word of ASCII, and the byte after it, hold no letter and no mark for its last vowel: it
  // is copied with the plain run after it.
  if ((bits_of(load_wide(base)) | bits_of(load_wide(base + 32))) == 0 && base[64] < 0x80)
    return true;
  std::uint64_t turns = 0, threes = 0, highs = 0, marks = 0;
  alignas(32) std::uint16_t keys[64];
  for (unsigned half = 0; half < 2; ++half) {
    const unsigned char* const at = base + 32 * half;
    const __m256i first = load_wide(at), second = load_wide(at + 1), third = load_wide(at + 2);
    const __m256i one = _mm256_set1_epi8(1), low6 = _mm256_set1_epi8(0x3F);
    const __m256i high2 = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i mark_lead = _mm256_or_si256(equal(_mm256_or_si256(first, one), 0xCD),
                                              equal(_mm256_or_si256(load_wide(at + 3), one), 0xCD));
    const __m256i from_c3 = _mm256_sub_epi8(first, _mm256_set1_epi8(static_cast<char>(0xC3)));
    const __m256i lead_of_two =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_c3, _mm256_set1_epi8(3)), from_c3);
    const __m256i of_three = _mm256_and_si256(
        _mm256_and_si256(equal(first, 0xE1), equal(_mm256_or_si256(second, one), 0xBB)),
        equal(_mm256_and_si256(third, high2), 0x80));
    const __m256i of_two =
        _mm256_and_si256(lead_of_two, equal(_mm256_and_si256(second, high2), 0x80));
    // The keys of whole_letter(), as bytes, and 256 for a letter of three bytes.
    const __m256i two_key =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(_mm256_add_epi8(first, one), 6), high2),
                        _mm256_and_si256(second, low6));
    const __m256i three_key =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(second, 6), _mm256_set1_epi8(0x40)),
                        _mm256_and_si256(third, low6));
    const __m256i key = _mm256_blendv_epi8(two_key, three_key, of_three);
    const __m256i key_high = _mm256_and_si256(of_three, one);
    // Interleaved within each half of the vector, then put in order.
    const __m256i low = _mm256_unpacklo_epi8(key, key_high);
    const __m256i high = _mm256_unpackhi_epi8(key, key_high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(keys + 32 * half),
                       _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_store_si256(reinterpret_cast<__m256i*>(keys + 32 * half + 16),
                       _mm256_permute2x128_si256(low, high, 0x31));
    marks |= bits_of(mark_lead) << (32 * half);
    turns |= bits_of(_mm256_or_si256(of_two, of_three)) << (32 * half);
    threes |= bits_of(of_three) << (32 * half);
    highs |= bits_of(first) << (32 * half);
  }
  if (marks != 0) return false;
  const std::uint64_t taken = (std::uint64_t{1} << (plain - base)) - 1;
  const std::uint64_t others = highs & ~(taken | turns | turns << 1 | threes << 2);
  take_letters(turns & ~taken, others, keys, base, plain, out);
  return true;
}
#endif

#if defined(DIASET_AVX512)
// A word of this many letters or fewer is quicker written letter by letter.
constexpr int FEW_LETTERS = 4;

// The lead of a combining mark, 0xCC or 0xCD, in a word's bytes.
DIASET_AVX512 inline std::uint64_t mark_leads(__m512i bytes) {
  return _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, _mm512_set1_epi8(1)),
                                _mm512_set1_epi8(static_cast<char>(0xCD)));
}

DIASET_AVX512 inline std::uint64_t continuations(__m512i bytes) {
  return _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                _mm512_set1_epi8(static_cast<char>(0x80)));
}

// Walks the word at `base`, from `plain`, where a letter before it left off. Returns false,
// having written nothing, where the word is the other walk's: a combining mark's lead in it or
// in the three bytes after it, which a letter ending in the word may take, or more characters
// than WORD_TEXTS. A word with other bytes from 0x80 is written character by character.
DIASET_AVX512 bool walk_word(const unsigned char* base, const unsigned char*& plain, char*& out) {
  const __m512i first = _mm512_loadu_si512(base);
  const __m512i second = _mm512_loadu_si512(base + 1);
  // A word of ASCII, and the byte after it, hold no letter and no mark for its last vowel: it
  // is copied with the plain run after it.
  if ((_mm512_movepi8_mask(first) | _mm512_movepi8_mask(second)) == 0) return true;
  const __m512i third = _mm512_loadu_si512(base + 2);
  if ((mark_leads(first) | mark_leads(_mm512_loadu_si512(base + 3))) != 0) return false;
  // The keys of whole_letter(), for the letters of two bytes and of three.
  const __m512i low6 = _mm512_set1_epi8(0x3F);
  const __m512i two_key = _mm512_or_si512(
      _mm512_and_si512(_mm512_slli_epi16(_mm512_add_epi8(first, _mm512_set1_epi8(1)), 6),
                       _mm512_set1_epi8(static_cast<char>(0xC0))),
      _mm512_and_si512(second, low6));
  const __m512i three_key =
      _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi16(second, 6), _mm512_set1_epi8(0x40)),
                      _mm512_and_si512(third, low6));
  const std::uint64_t leads_of_two = _mm512_cmple_epu8_mask(
      _mm512_sub_epi8(first, _mm512_set1_epi8(static_cast<char>(0xC3))), _mm512_set1_epi8(3));
  const std::uint64_t leads_of_three =
      _mm512_cmpeq_epi8_mask(first, _mm512_set1_epi8(static_cast<char>(0xE1))) &
      _mm512_cmpeq_epi8_mask(_mm512_or_si512(second, _mm512_set1_epi8(1)),
                             _mm512_set1_epi8(static_cast<char>(0xBB))) &
      continuations(third);
  const std::uint64_t taken = (std::uint64_t{1} << (plain - base)) - 1;
  const std::uint64_t threes = leads_of_three & ~taken;
  const std::uint64_t turns = (leads_of_two & continuations(second) & ~taken) | threes;
  const std::uint64_t others =
      _mm512_movepi8_mask(first) & ~(taken | turns | turns << 1 | threes << 2);
  if ((turns | others) == 0) return true;
  if (others != 0 || std::popcount(turns) <= FEW_LETTERS) {
    // Each letter's key at its place, for the letters one by one.
    alignas(64) std::uint16_t keys[64];
    const __m512i key = _mm512_mask_blend_epi8(threes, two_key, three_key);
    const __m512i of_three = _mm512_set1_epi16(256);
    _mm512_store_si512(
        keys, _mm512_mask_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(key)),
                                    static_cast<__mmask32>(threes),
                                    _mm512_cvtepu8_epi16(_mm512_castsi512_si256(key)), of_three));
    const __m512i high = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(key, 1));
    _mm512_store_si512(keys + 32, _mm512_mask_add_epi16(high, static_cast<__mmask32>(threes >> 32),
                                                        high, of_three));
    take_letters(turns, others, keys, base, plain, out);
    return true;
  }
  if (std::popcount(turns) > static_cast<int>(WORD_TEXTS)) return false;
  const WordTurns word{turns, threes, turns << 1 | threes << 2 | taken};
  // The keys of the letters, in order.
  const __m512i twos =
      _mm512_cvtepu8_epi32(_mm512_castsi512_si128(_mm512_maskz_compress_epi8(turns, two_key)));
  const __m512i threes_keys =
      _mm512_cvtepu8_epi32(_mm512_castsi512_si128(_mm512_maskz_compress_epi8(turns, three_key)));
  const auto of_three = static_cast<__mmask16>(_pext_u64(threes, turns));
  __m512i texts[2];
  const __m512i keys = _mm512_mask_add_epi32(twos, of_three, threes_keys, _mm512_set1_epi32(256));
  static_assert(sizeof(KeyedLetter) == 16);
  gather_texts(_mm512_add_epi32(keys, keys), word_letters.keyed, texts);
  out = widen_word(base, word, texts, out);
  plain = base + 64 + spilled(word);
  return true;
}

struct WidestWord {
  DIASET_AVX512 bool operator()(const unsigned char* base, const unsigned char*& plain,
                                char*& out) const {
    return walk_word(base, plain, out);
  }
};
#endif

// The walk a word at a time, each word by a word walk above where it can, from letter to
// letter where not.
template <typename WordWalk>
[[gnu::always_inline]] inline void walk_glyph_words(const WordWalk& walk_word,
                                                    const unsigned char* window, std::size_t size,
                                                    const unsigned char*& walked, char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t word = 0; word * 64 < size; ++word) {
    const unsigned char* const base = window + word * 64;
    const std::size_t bits = std::min<std::size_t>(size - word * 64, 64);
    out = make_room(out, 64, 64);
    if (plain < base) {
      out = copy_plain(out, plain, static_cast<std::size_t>(base - plain));
      plain = base;
    }
    if (bits == 64 && walk_word(base, plain, out)) continue;
    for (std::uint64_t map = map_word(base, bits); map != 0; map &= map - 1)
      take_start(base + std::countr_zero(map), plain, out);
  }
  walked = plain;
  written = out;
}

#if defined(DIASET_AVX2)
struct WideWord {
  DIASET_AVX2 bool operator()(const unsigned char* base, const unsigned char*& plain,
                              char*& out) const {
    return walk_word_wide(base, plain, out);
  }
};

DIASET_AVX2 void walk_glyph_words_wide(const unsigned char* window, std::size_t size,
                                       const unsigned char*& walked, char*& written) {
  walk_glyph_words(WideWord{}, window, size, walked, written);
}
#endif

#if defined(DIASET_AVX512)
DIASET_AVX512 void walk_glyph_words_widest(const unsigned char* window, std::size_t size,
                                           const unsigned char*& walked, char*& written) {
  walk_glyph_words(WidestWord{}, window, size, walked, written);
}
#endif

void walk_window(const unsigned char* window, std::size_t size, const unsigned char*& plain,
                 char*& out) {
#if defined(DIASET_AVX512)
  if (widest_vectors && word_texts) return walk_glyph_words_widest(window, size, plain, out);
#endif
#if defined(DIASET_AVX2)
  if (wide_vectors && word_texts) return walk_glyph_words_wide(window, size, plain, out);
#endif
  map_letter_starts(window, size);
#if defined(DIASET_AVX512)
  if (widest_vectors) return walk_list(window, size, plain, out);
#endif
  walk_words(window, size, plain, out);
}

// Walks the block at hand from letter to letter, and returns where fewer than a map's worth of
// bytes are left. A turn reads at most ten bytes: a base of three, two marks, and a third mark
// that spoils the letter, or a character of two that is no mark; or another character, of up to
// four bytes; so a turn mapped here never reads past the block.
void walk_letters() {
  const unsigned char* const block_end = input.end;
  char* out = output.pos;
  while (block_end - input.pos > static_cast<std::ptrdiff_t>(AHEAD + PLAIN_COPY)) {
    const unsigned char* const window = input.pos;
    const auto size =
        std::min(WINDOW, static_cast<std::size_t>(block_end - window) - AHEAD - PLAIN_COPY);
    const unsigned char* plain = window;
    walk_window(window, size, plain, out);
    const unsigned char* const window_end = window + size;
    if (plain < window_end) {
      const auto run = static_cast<std::size_t>(window_end - plain);
      out = make_room(out, run, 0);
      out = copy_plain(out, plain, run);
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
  high_starts = writes_ascii() ? ~std::uint64_t{0} : 0;
  if (!prepared || prepared_for != letter_form) prepare_letter_texts();
  prepared = true;
  prepared_for = letter_form;
  // A byte-order mark that starts the file says only that it is UTF-8: dropped, as preconv drops
  // it.
  if (writes_ascii() && peek_byte() == 0xEF) {
    Reading r{{}, 0};
    keep(r, take_byte());
    const char32_t code = read_character(r);
    if (code != BYTE_ORDER_MARK) put_other(r, code);
  }
  for (;;) {
    walk_letters();
    const int byte = take_byte();
    if (byte < 0) break;
    scan_utf8_byte(byte);
  }
}

} // namespace diaset
