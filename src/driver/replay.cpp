#include "driver/replay.hpp"

#include "cpu/cpu.hpp"
#include "driver/scan.hpp"
#include "driver/widen.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"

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

ReplayTables replay;
bool short_steps;

#if defined(DIASET_AVX512)
// Each word's bits by compressing its byte offsets by it, 32 at a time.
DIASET_AVX512 std::size_t list_bits(const std::uint64_t* words, std::size_t size,
                                    std::uint16_t* offsets) {
  std::size_t count = 0;
  __m512i at = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (std::size_t w = 0; w * 64 < size; ++w)
    for (unsigned half = 0; half < 2; ++half) {
      const auto bits = static_cast<std::uint32_t>(words[w] >> (32 * half));
      _mm512_storeu_si512(offsets + count, _mm512_maskz_compress_epi16(bits, at));
      count += static_cast<unsigned>(std::popcount(bits));
      at = _mm512_add_epi16(at, _mm512_set1_epi16(32));
    }
  return count;
}
#endif

namespace {

unsigned char representative(std::string_view bytes, std::size_t cls) {
  return cls < bytes.size() ? static_cast<unsigned char>(bytes[cls]) : 'x';
}

} // namespace

namespace {
void prepare_word_steps();
} // namespace

void prepare_steps() {
  const Input saved_input = input;
  const Output saved_output = output;
  char rendered[512];
  std::size_t used = 0;
  for (std::size_t first = 0; first < FIRST_BYTES.size(); ++first)
    for (std::size_t second = 0; second < SECOND_CLASSES; ++second)
      for (std::size_t third = 0; third < THIRD_CLASSES; ++third) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(FIRST_BYTES[first]),
                                        representative(SECOND_BYTES, second),
                                        representative(THIRD_BYTES, third)};
        open_input_bytes(bytes, sizeof bytes);
        output = Output{rendered, rendered + sizeof rendered};
        scan_byte(take_byte());
        Step& step = replay.steps[FIRST_KEY[bytes[0]] + SECOND_KEY[bytes[1]] + THIRD_KEY[bytes[2]]];
        step.size = static_cast<std::uint8_t>(output.pos - rendered);
        step.advance = static_cast<std::uint8_t>(input.pos - bytes);
        if (bytes[0] == '\\') {
          // The byte after the escape, as the input has it.
          step.source = 1;
          step.text = static_cast<std::uint16_t>(step.advance - 1);
          continue;
        }
        // The same text as for the class before at the third place is kept once.
        if (third > 0) {
          const Step& before = (&step)[-1];
          if (before.size == step.size &&
              std::memcmp(replay.texts + before.text, rendered, step.size) == 0) {
            step.text = before.text;
            continue;
          }
        }
        std::memcpy(replay.texts + used, rendered, step.size);
        step.text = static_cast<std::uint16_t>(used);
        used += step.size;
      }
  // Only bytes with a turn of their own start a pair the walk looks up.
  for (const char first : FIRST_BYTES)
    for (unsigned second = 0; second < 256; ++second) {
      const unsigned char pair[2] = {static_cast<unsigned char>(first),
                                     static_cast<unsigned char>(second)};
      std::uint16_t at;
      std::memcpy(&at, pair, sizeof at);
      replay.pair_keys[at] = static_cast<std::uint16_t>(FIRST_KEY[pair[0]] + SECOND_KEY[second]);
    }
  replay.third_keys = THIRD_KEY;
  short_steps = true;
  for (const Step& step : replay.steps) short_steps = short_steps && step.size <= SHORT_COPY;
  for (std::size_t key = 0; short_steps && key < STEP_COUNT; ++key)
    if (replay.steps[key].source == 0)
      std::memcpy(replay.short_texts[key], replay.texts + replay.steps[key].text,
                  replay.steps[key].size);
  prepare_word_steps();
  input = saved_input;
  output = saved_output;
}

namespace {

// The input is walked in windows: a bitmap of the window's own-turn bytes, then the walk.
constexpr std::size_t WINDOW = 4096;

// A byte's turn changes something only where the byte after it belongs to it: a vowel before
// a mark, a d before another d. Any other vowel or d is written as it stands, so it is copied
// with the plain run; only those turns, and every escape, are mapped. The bytes a turn consumes
// are marks, d's and escaped bytes; a mapped byte among them is passed over by the walk.
enum TurnBits : std::uint8_t { VowelBit = 1, DBit = 2, EscapeBit = 4, MarkBit = 8 };

constexpr std::array<std::uint8_t, 256> turn_bits() {
  std::array<std::uint8_t, 256> bits{};
  for (const char c : VOWELS) bits[static_cast<unsigned char>(c)] |= VowelBit;
  bits['d'] |= DBit;
  bits['D'] |= DBit;
  bits['\\'] |= EscapeBit;
  for (const char c : MARKS) bits[static_cast<unsigned char>(c)] |= MarkBit;
  return bits;
}
constexpr std::array<std::uint8_t, 256> TURN_BITS = turn_bits();

// One class of byte over a map word: a bit for each byte.
struct Classes {
  std::uint64_t vowels, marks, ds, escapes;
};

Classes classes(const unsigned char* from, std::size_t bits) {
  Classes c{};
  for (std::size_t b = 0; b < bits; ++b) {
    const unsigned t = TURN_BITS[from[b]];
    c.vowels |= std::uint64_t{(t & VowelBit) != 0} << b;
    c.marks |= std::uint64_t{(t & MarkBit) != 0} << b;
    c.ds |= std::uint64_t{(t & DBit) != 0} << b;
    c.escapes |= std::uint64_t{(t & EscapeBit) != 0} << b;
  }
  return c;
}

#if defined(__SSE2__)
// Sixteen bytes at a time. Setting bit 5 folds each capital onto its small letter and no other
// byte onto a letter, so six comparisons find the vowels in both cases, and one finds d.
Classes classes_sse2(const unsigned char* from) {
  static_assert(VOWELS == "aeiouyAEIOUY" && MARKS == "'`?~.^+(");
  Classes c{};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    __m128i vowel = _mm_setzero_si128();
    for (const char letter : {'a', 'e', 'i', 'o', 'u', 'y'})
      vowel = _mm_or_si128(vowel, _mm_cmpeq_epi8(folded, _mm_set1_epi8(letter)));
    __m128i mark = _mm_setzero_si128();
    for (const char m : MARKS) mark = _mm_or_si128(mark, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(m)));
    const auto bits = [&](__m128i hit) {
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(hit))} << (16 * part);
    };
    c.vowels |= bits(vowel);
    c.marks |= bits(mark);
    c.ds |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('d')));
    c.escapes |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  }
  return c;
}
#endif

#if defined(DIASET_AVX2)
// Thirty-two bytes at a time, each byte's classes looked up by its two halves: a class bit is
// set where both its low and its high half allow it. The bytes of each bit are chosen so that
// no other byte has both halves allowed, which the checks below prove for every byte.
constexpr std::string_view NIBBLE_CLASSES[8] = {"AEIOaeio", "UYuy", "'.", "(+", "?", "^", "~", "`"};

struct NibbleTables {
  std::array<std::uint8_t, 16> low, high;
};

constexpr NibbleTables nibble_tables() {
  NibbleTables t{};
  for (unsigned bit = 0; bit < 8; ++bit)
    for (const char c : NIBBLE_CLASSES[bit]) {
      t.low[static_cast<unsigned char>(c) & 15] |= static_cast<std::uint8_t>(1u << bit);
      t.high[static_cast<unsigned char>(c) >> 4] |= static_cast<std::uint8_t>(1u << bit);
    }
  return t;
}
constexpr NibbleTables NIBBLES = nibble_tables();

// The class bits of the groups that make up a set of bytes.
constexpr std::uint8_t nibble_mask(std::string_view set) {
  std::uint8_t mask = 0;
  for (unsigned bit = 0; bit < 8; ++bit)
    if (set.find(NIBBLE_CLASSES[bit][0]) != std::string_view::npos)
      mask |= static_cast<std::uint8_t>(1u << bit);
  return mask;
}

// Whether the mask finds exactly the bytes of the set: below 0x80 by the two halves, and none
// above, as the shuffle gives 0 for a byte with its top bit set.
constexpr bool finds_exactly(std::uint8_t mask, std::string_view set) {
  for (unsigned b = 0; b < 256; ++b) {
    const bool found = b < 0x80 && (NIBBLES.low[b & 15] & NIBBLES.high[b >> 4] & mask) != 0;
    if (found != (set.find(static_cast<char>(b)) != std::string_view::npos)) return false;
  }
  return true;
}
constexpr std::uint8_t VOWEL_MASK = nibble_mask(VOWELS);
constexpr std::uint8_t MARK_MASK = nibble_mask(MARKS);
static_assert(finds_exactly(VOWEL_MASK, VOWELS) && finds_exactly(MARK_MASK, MARKS));

DIASET_AVX2 inline __m256i nibble_table(const std::array<std::uint8_t, 16>& t) {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
  return _mm256_broadcastsi128_si256(half);
}

// A bit for each byte of the 32 whose classes meet the mask.
DIASET_AVX2 inline std::uint64_t any_class(__m256i classes, std::uint8_t mask) {
  const __m256i met = _mm256_and_si256(classes, _mm256_set1_epi8(static_cast<char>(mask)));
  const auto none = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(met, _mm256_setzero_si256())));
  return ~none;
}

DIASET_AVX2 inline std::uint64_t bytes_equal(__m256i bytes, char byte) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte))));
}

DIASET_AVX2 inline Classes classes_avx2(const unsigned char* from, __m256i low, __m256i high) {
  Classes c{};
  for (unsigned half = 0; half < 2; ++half) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * half));
    const __m256i upper = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(15));
    const __m256i classes =
        _mm256_and_si256(_mm256_shuffle_epi8(low, bytes), _mm256_shuffle_epi8(high, upper));
    const unsigned at = 32 * half;
    c.vowels |= any_class(classes, VOWEL_MASK) << at;
    c.marks |= any_class(classes, MARK_MASK) << at;
    c.ds |= bytes_equal(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), 'd') << at;
    c.escapes |= bytes_equal(bytes, '\\') << at;
  }
  return c;
}
#endif

#if defined(DIASET_AVX512)
// The same lookup over a whole map word at once, each class tested straight into a mask.
DIASET_AVX512 inline std::uint64_t any_class(__m512i classes, std::uint8_t mask) {
  return _mm512_test_epi8_mask(classes, _mm512_set1_epi8(static_cast<char>(mask)));
}

DIASET_AVX512 inline Classes classes_avx512(const unsigned char* from, __m512i low, __m512i high) {
  const __m512i bytes = _mm512_loadu_si512(from);
  const __m512i upper = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(15));
  const __m512i classes =
      _mm512_and_si512(_mm512_shuffle_epi8(low, bytes), _mm512_shuffle_epi8(high, upper));
  Classes c{};
  c.vowels = any_class(classes, VOWEL_MASK);
  c.marks = any_class(classes, MARK_MASK);
  c.ds =
      _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('d'));
  c.escapes = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\\'));
  return c;
}
#endif

// The window's map of its own turns. The byte after the window is read for the turns of its
// last byte.
std::uint64_t own_turns[WINDOW / 64];

inline void map_word(std::size_t word, const Classes& c, const unsigned char* at,
                     std::size_t bits) {
  const unsigned after = TURN_BITS[at[bits]];
  const std::uint64_t last = std::uint64_t{1} << (bits - 1);
  const std::uint64_t marks_next = c.marks >> 1 | ((after & MarkBit) != 0 ? last : 0);
  const std::uint64_t ds_next = c.ds >> 1 | ((after & DBit) != 0 ? last : 0);
  own_turns[word] = (c.vowels & marks_next) | (c.ds & ds_next) | c.escapes;
}

// The words from this one on, a byte at a time: the part of a word at the window's end.
void map_rest(std::size_t word, const unsigned char* from, std::size_t size) {
  for (; word * 64 < size; ++word) {
    const std::size_t bits = std::min<std::size_t>(size - word * 64, 64);
    map_word(word, classes(from + word * 64, bits), from + word * 64, bits);
  }
}

void map_window_narrow(const unsigned char* from, std::size_t size) {
  std::size_t word = 0;
#if defined(__SSE2__)
  for (; word * 64 + 64 <= size; ++word)
    map_word(word, classes_sse2(from + word * 64), from + word * 64, 64);
#endif
  map_rest(word, from, size);
}

#if defined(DIASET_AVX2)
DIASET_AVX2 void map_window_wide(const unsigned char* from, std::size_t size) {
  const __m256i low = nibble_table(NIBBLES.low), high = nibble_table(NIBBLES.high);
  std::size_t word = 0;
  for (; word * 64 + 64 <= size; ++word)
    map_word(word, classes_avx2(from + word * 64, low, high), from + word * 64, 64);
  map_rest(word, from, size);
}
#endif

#if defined(DIASET_AVX512)
// The nibble tables once for each 128-bit lane, as the shuffles look up within lanes.
struct NibbleTablesX4 {
  std::array<std::uint8_t, 64> low, high;
};

constexpr NibbleTablesX4 nibble_tables_x4() {
  NibbleTablesX4 t{};
  for (std::size_t i = 0; i < 64; ++i) {
    t.low[i] = NIBBLES.low[i % 16];
    t.high[i] = NIBBLES.high[i % 16];
  }
  return t;
}
constexpr NibbleTablesX4 NIBBLES_X4 = nibble_tables_x4();

DIASET_AVX512 void map_window_widest(const unsigned char* from, std::size_t size) {
  const __m512i low = _mm512_loadu_si512(NIBBLES_X4.low.data());
  const __m512i high = _mm512_loadu_si512(NIBBLES_X4.high.data());
  std::size_t word = 0;
  for (; word * 64 + 64 <= size; ++word)
    map_word(word, classes_avx512(from + word * 64, low, high), from + word * 64, 64);
  map_rest(word, from, size);
}
#endif

// Maps a window.
void map_window(const unsigned char* from, std::size_t size) {
#if defined(DIASET_AVX512)
  if (widest_vectors) return map_window_widest(from, size);
#endif
#if defined(DIASET_AVX2)
  if (wide_vectors) return map_window_wide(from, size);
#endif
  map_window_narrow(from, size);
}

struct Walk {
  const unsigned char* plain; // the first byte not yet written
  char* out;
};

// Room for a plain run and the longest turn after it, with the copies' spare bytes.
void make_room(Walk& walk, std::size_t run) {
  if (output.end - walk.out >= static_cast<std::ptrdiff_t>(run + PLAIN_COPY + MAX_STEP_SIZE))
    return;
  output.pos = walk.out;
  drain_output();
  walk.out = output.pos;
}

// The step of the turn at a byte.
inline std::size_t step_key(const unsigned char* turn) {
  std::uint16_t pair;
  std::memcpy(&pair, turn, sizeof pair);
  return std::size_t{replay.pair_keys[pair]} + replay.third_keys[turn[2]];
}

// One turn: the plain run before it, then its step. COPY is how many bytes a step's copy takes:
// STEP_COPY, or SHORT_COPY where every step is that short.
template <std::size_t COPY>
[[gnu::always_inline]] inline void replay_turn(const unsigned char* turn,
                                               const unsigned char*& plain, char*& out) {
  out = copy_plain(out, plain, static_cast<std::size_t>(turn - plain));
  const std::size_t key = step_key(turn);
  // A copy, read before the stores through `out`, which could alias the table.
  const Step step = replay.steps[key];
  if constexpr (COPY == SHORT_COPY) {
    const char* from = replay.short_texts[key];
    if (step.source != 0) [[unlikely]]
      from = reinterpret_cast<const char*>(turn) + step.text;
    std::memcpy(out, from, COPY);
  } else {
    const char* const from =
        (step.source != 0 ? reinterpret_cast<const char*>(turn) : replay.texts) + step.text;
    std::memcpy(out, from, COPY);
    if (step.size > COPY) std::memcpy(out + COPY, from + COPY, MAX_STEP_SIZE - COPY);
  }
  out += step.size;
  plain = turn + step.advance;
}

// The rest of a window is plain.
void finish_window(Walk& walk, const unsigned char* plain, char* out,
                   const unsigned char* window_end) {
  walk.out = out;
  if (plain < window_end) {
    const auto run = static_cast<std::size_t>(window_end - plain);
    make_room(walk, run);
    walk.out = copy_plain(walk.out, plain, run);
    plain = window_end;
  }
  walk.plain = plain;
}

// The walk a map word at a time.
template <std::size_t COPY>
[[gnu::always_inline]] inline void walk_words(Walk& walk, const unsigned char* window,
                                              std::size_t size) {
  // The walk's state in locals, which the stores through `out` cannot alias.
  const unsigned char* plain = walk.plain;
  char* out = walk.out;
  for (std::size_t w = 0; w * 64 < size; ++w) {
    const unsigned char* const base = window + w * 64;
    // Room once a map word, for the plain bytes up to its end and a longest turn at each byte.
    if (own_turns[w] != 0 && plain < base + 64) {
      walk.out = out;
      make_room(walk, static_cast<std::size_t>(base + 64 - plain) + 64 * MAX_STEP_SIZE);
      out = walk.out;
    }
    for (std::uint64_t map = own_turns[w]; map != 0; map &= map - 1) {
      const unsigned char* const turn = base + static_cast<unsigned>(std::countr_zero(map));
      // The turn before consumed it: an escaped byte, or the second of a doubled d.
      if (turn < plain) continue;
      replay_turn<COPY>(turn, plain, out);
    }
  }
  finish_window(walk, plain, out, window + size);
}

#if defined(DIASET_AVX512)
// The window's turns, as offsets from its start, listed before the walk.
std::uint16_t turn_offsets[WINDOW + 32];

// The walk over a list of the window's turns. A walk a map word at a time leaves its inner loop
// after an unforeseeable number of turns, once a word, where this leaves one after a fixed
// batch of them.
template <std::size_t COPY>
DIASET_AVX512 void walk_list(Walk& walk, const unsigned char* window, std::size_t size) {
  const std::size_t count = list_bits(own_turns, size, turn_offsets);
  const unsigned char* plain = walk.plain;
  char* out = walk.out;
  for (std::size_t first = 0; first < count; first += TURN_BATCH) {
    const std::size_t end = std::min(count, first + TURN_BATCH);
    // Room for the plain bytes up to the batch's last turn and a longest step at each turn.
    const unsigned char* const batch_end = window + turn_offsets[end - 1];
    walk.out = out;
    make_room(walk, static_cast<std::size_t>(std::max(batch_end - plain, std::ptrdiff_t{0})) +
                        TURN_BATCH * MAX_STEP_SIZE);
    out = walk.out;
    for (std::size_t i = first; i < end; ++i) {
      const unsigned char* const turn = window + turn_offsets[i];
      if (turn < plain) continue;
      replay_turn<COPY>(turn, plain, out);
    }
  }
  finish_window(walk, plain, out, window + size);
}
#endif

// The glyph-name walk, a whole map word at once. With glyph names a turn either writes eight
// bytes of text, consuming the byte after it and perhaps one more, or writes the byte it stands
// on and consumes no other, as a plain byte does; an escape drops itself and keeps the byte
// after it. So a word's output is its bytes with each text turn's byte and the byte after it
// widened to four bytes each, to hold the text, and the other bytes a turn consumes left out:
// sixteen bytes at a time are widened to a vector lane of four each, the turns' texts put in
// their lanes, and every byte but those kept compressed away. What each turn does comes from
// the step table, by the classes of its three bytes, looked up for the whole word at once.
struct WordTables {
  // By byte below 0x80: its class at the first place times SECOND_CLASSES, and at the second.
  alignas(64) std::uint8_t first[128];
  alignas(64) std::uint8_t second[128];
  // Its class at the third place, and for a tone a bit of its own from bit 3 on.
  alignas(64) std::uint8_t third[128];
  // By the first two places' classes together: bit 0 where the step writes a text of eight
  // bytes, and the tones' bits where it consumes three bytes after that tone.
  alignas(64) std::uint8_t pair[256];
};
WordTables word_tables;
constexpr std::uint8_t TONE_BITS = 0xF8;
static_assert(THIRD_BYTES.size() <= 5 && THIRD_CLASSES <= 8);

// Whether every step is one the word walk takes as above.
bool word_steps;

void prepare_word_steps() {
  WordTables& t = word_tables;
  for (std::size_t b = 0; b < 128; ++b) {
    const unsigned third = THIRD_KEY[b];
    t.first[b] = static_cast<std::uint8_t>(FIRST_KEY[b] / THIRD_CLASSES);
    t.second[b] = static_cast<std::uint8_t>(SECOND_KEY[b] / THIRD_CLASSES);
    t.third[b] =
        static_cast<std::uint8_t>(third < THIRD_BYTES.size() ? third | 8u << third : third);
  }
  word_steps = short_steps;
  for (std::size_t pair = 0; pair < 256; ++pair) {
    t.pair[pair] = 0;
    if (pair >= FIRST_BYTES.size() * SECOND_CLASSES) continue;
    const char first = FIRST_BYTES[pair / SECOND_CLASSES];
    const Step* const steps = replay.steps + pair * THIRD_CLASSES;
    const bool text = first != '\\' && steps[0].size == SHORT_COPY && steps[0].source == 0;
    for (std::size_t third = 0; third < THIRD_CLASSES; ++third) {
      const Step& s = steps[third];
      bool fits = false;
      if (first == '\\')
        fits = s.source == 1 && s.size == 1 && s.advance == 2;
      else if (text)
        fits = s.source == 0 && s.size == SHORT_COPY &&
               (s.advance == 2 || (s.advance == 3 && third < THIRD_BYTES.size()));
      else
        fits = s.source == 0 && s.size == 1 && s.advance == 1 && replay.texts[s.text] == first;
      word_steps = word_steps && fits;
      if (text && s.advance == 3) t.pair[pair] |= static_cast<std::uint8_t>(8u << third);
    }
    if (text) t.pair[pair] |= 1;
  }
}

#if defined(DIASET_AVX512)
struct WordVectors {
  __m512i first[2], second[2], third[2], pair[4];
};

DIASET_AVX512 inline void load_vectors(__m512i* to, const std::uint8_t* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) to[i] = _mm512_load_si512(from + 64 * i);
}

DIASET_AVX512 inline void load_word_vectors(WordVectors& v) {
  const WordTables& t = word_tables;
  load_vectors(v.first, t.first, 2);
  load_vectors(v.second, t.second, 2);
  load_vectors(v.third, t.third, 2);
  load_vectors(v.pair, t.pair, 4);
}

// The turns of one word, by the turn walk: each byte of the map that a turn before it did not
// consume.
template <std::size_t COPY>
[[gnu::always_inline]] inline void walk_turns(std::uint64_t map, const unsigned char* base,
                                              const unsigned char*& plain, char*& out) {
  for (; map != 0; map &= map - 1) {
    const unsigned char* const turn = base + static_cast<unsigned>(std::countr_zero(map));
    if (turn < plain) continue;
    replay_turn<COPY>(turn, plain, out);
  }
}

// Walks the word at `base`, from `plain`, at most two bytes into it, where a turn of the word
// before left off. A word that holds what only the turn walk takes (three backslashes in a row,
// an escape at the word's end, a turn whose byte a turn before it consumes, as a third d after
// a doubled d, or more turns than WORD_TEXTS) is walked turn by turn.
DIASET_AVX512 void walk_word(const WordVectors& v, const unsigned char* base,
                             const unsigned char*& plain, char*& out) {
  const __m512i first = _mm512_loadu_si512(base);
  const __m512i second = _mm512_loadu_si512(base + 1);
  const __m512i third = _mm512_loadu_si512(base + 2);
  const __m512i pair = _mm512_add_epi8(_mm512_permutex2var_epi8(v.first[0], first, v.first[1]),
                                       _mm512_permutex2var_epi8(v.second[0], second, v.second[1]));
  const __m512i does = _mm512_mask_blend_epi8(_mm512_movepi8_mask(pair),
                                              _mm512_permutex2var_epi8(v.pair[0], pair, v.pair[1]),
                                              _mm512_permutex2var_epi8(v.pair[2], pair, v.pair[3]));
  // The lookups read a byte's low seven bits, but a byte from 0x80 is in no class: no turn
  // starts at it or before it, and none takes it for a tone.
  const std::uint64_t text_turns = _mm512_test_epi8_mask(does, _mm512_set1_epi8(1)) &
                                   ~(_mm512_movepi8_mask(first) | _mm512_movepi8_mask(second));
  const std::uint64_t taken = (std::uint64_t{1} << (plain - base)) - 1;
  const std::uint64_t backslashes = _mm512_cmpeq_epi8_mask(first, _mm512_set1_epi8('\\')) & ~taken;
  // A word with no turn is copied with the plain run after it.
  if ((text_turns | backslashes) == 0) return;
  const std::uint64_t high_third = _mm512_movepi8_mask(third);
  const __m512i thirds =
      _mm512_mask_blend_epi8(high_third, _mm512_permutex2var_epi8(v.third[0], third, v.third[1]),
                             _mm512_set1_epi8(static_cast<char>(word_tables.third[0])));
  // An escape drops itself and keeps the byte after it, a backslash too: in a run of two the
  // first is the escape.
  const std::uint64_t escapes = backslashes & ~(backslashes << 1);
  const std::uint64_t turns = text_turns & ~(escapes << 1 | taken);
  const std::uint64_t threes =
      _mm512_test_epi8_mask(_mm512_and_si512(does, thirds),
                            _mm512_set1_epi8(static_cast<char>(TONE_BITS))) &
      turns;
  const std::uint64_t consumed = turns << 1 | threes << 2 | escapes | taken;
  const int count = std::popcount(turns);
  if (count > static_cast<int>(WORD_TEXTS) || (turns & consumed) != 0 ||
      (backslashes & backslashes >> 1 & backslashes >> 2) != 0 || (escapes >> 63) != 0)
    return walk_turns<SHORT_COPY>(text_turns | backslashes, base, plain, out);

  // The turns' texts, in order, by their keys.
  const WordTurns word{turns, threes, consumed};
  const __m512i pairs = _mm512_maskz_compress_epi8(turns, pair);
  const __m512i classes = _mm512_maskz_compress_epi8(
      turns, _mm512_and_si512(thirds, _mm512_set1_epi8(static_cast<char>(~TONE_BITS))));
  __m512i texts[2];
  gather_texts(
      _mm512_add_epi32(_mm512_mullo_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(pairs)),
                                          _mm512_set1_epi32(THIRD_CLASSES)),
                       _mm512_cvtepu8_epi32(_mm512_castsi512_si128(classes))),
      replay.short_texts, texts);
  out = widen_word(base, word, texts, out);
  plain = base + 64 + spilled(word);
}

DIASET_AVX512 void walk_glyph_words(Walk& walk, const unsigned char* window, std::size_t size) {
  WordVectors v;
  load_word_vectors(v);
  const unsigned char* plain = walk.plain;
  char* out = walk.out;
  std::size_t w = 0;
  for (; w * 64 + 64 <= size; ++w) {
    const unsigned char* const base = window + w * 64;
    walk.out = out;
    make_room(walk, 64 + 64 * MAX_STEP_SIZE);
    out = walk.out;
    if (plain < base) {
      out = copy_plain(out, plain, static_cast<std::size_t>(base - plain));
      plain = base;
    }
    walk_word(v, base, plain, out);
  }
  if (w * 64 < size) {
    map_rest(w, window, size);
    walk.out = out;
    make_room(walk, 64 + 64 * MAX_STEP_SIZE);
    out = walk.out;
    walk_turns<SHORT_COPY>(own_turns[w], window + w * 64, plain, out);
  }
  finish_window(walk, plain, out, window + size);
}
#endif

// The walk, built for the processor at hand: with AVX2 come BMI's one-instruction bit steps.
template <std::size_t COPY>
void walk_narrow(Walk& walk, const unsigned char* window, std::size_t size) {
  walk_words<COPY>(walk, window, size);
}

#if defined(DIASET_AVX2)
template <std::size_t COPY>
DIASET_AVX2 void walk_wide(Walk& walk, const unsigned char* window, std::size_t size) {
  walk_words<COPY>(walk, window, size);
}
#endif

template <std::size_t COPY>
void walk_window(Walk& walk, const unsigned char* window, std::size_t size) {
#if defined(DIASET_AVX512)
  if (widest_vectors) return walk_list<COPY>(walk, window, size);
#endif
#if defined(DIASET_AVX2)
  if (wide_vectors) return walk_wide<COPY>(walk, window, size);
#endif
  walk_narrow<COPY>(walk, window, size);
}

} // namespace

void replay_steps() {
  // A turn reads the two bytes after its own and may copy a whole copy's worth of input from the
  // byte after it; a plain run's first copy reads PLAIN_COPY bytes.
  if (input.end - input.pos <= static_cast<std::ptrdiff_t>(STEP_COPY)) return;
  const unsigned char* const last = input.end - STEP_COPY - 1;
  Walk walk{input.pos, output.pos};
  while (walk.plain <= last) {
    const unsigned char* const window = walk.plain;
    const auto size = std::min(WINDOW, static_cast<std::size_t>(last - window) + 1);
#if defined(DIASET_AVX512)
    if (widest_vectors && word_steps) {
      walk_glyph_words(walk, window, size);
      continue;
    }
#endif
    map_window(window, size);
    if (short_steps)
      walk_window<SHORT_COPY>(walk, window, size);
    else
      walk_window<STEP_COPY>(walk, window, size);
  }
  input.pos = walk.plain;
  output.pos = walk.out;
}

} // namespace diaset
