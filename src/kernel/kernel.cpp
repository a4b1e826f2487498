// The kernels' maps, written once in vectors of the width at hand and compiled once for each
// processor, as DIASET_KERNEL names it. A map is what the byte-at-a-time loops of its caller
// make, a whole chunk at once: the tests compare the two on every byte.
//
// Each build's functions stay within it, in a namespace of their own and with nothing shared
// that another build might compile with other instructions: the byte sets are plain arrays,
// and the loops call only what vectors.hpp defines, also within the build.
#include "kernel/kernel.hpp"
#include "kernel/vectors.hpp"
#include "letters/letters.hpp"
#include "troff/troff_line.hpp"
#include "utf8/utf8.hpp"

#include <bit>
#include <string_view>

namespace diaset {

namespace DIASET_KERNEL {

namespace {

struct ByteSet {
  unsigned char bytes[16];
  int size;
};

constexpr ByteSet byte_set(std::string_view set) {
  ByteSet s{};
  for (const char c : set) s.bytes[s.size++] = static_cast<unsigned char>(c);
  return s;
}

// Setting bit 5 folds each capital onto its small letter and no other byte onto a letter.
static_assert(VOWELS == "aeiouyAEIOUY");
constexpr ByteSet SMALL_VOWELS = byte_set(VOWELS.substr(0, 6));

inline Hits any_of(Bytes b, const ByteSet& set) {
  Hits hit = b == set.bytes[0];
  for (int i = 1; i < set.size; ++i) hit |= b == set.bytes[i];
  return hit;
}

inline Hits vowel(Bytes b) { return any_of(b | 0x20, SMALL_VOWELS); }

// The sets of bytes the VIQR maps look for: the vowels, the marks, and what a full stop or
// question mark may have been read as the tone of, a vowel or a modifier.
#if defined(DIASET_LOOKUP)
// Where the processor has a lookup of sixteen, a byte is in a set by a lookup of its low half
// and one of its high half: each high half of the set's bytes has a bit of its own, which the
// low halves it takes have too.
struct HalfTables {
  unsigned char low[16], high[16];
  int groups; // the high halves that the set's bytes have, each with its bit
};

constexpr HalfTables half_tables(std::string_view bytes) {
  HalfTables t{};
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (t.high[b >> 4] == 0) t.high[b >> 4] = static_cast<unsigned char>(1 << t.groups++);
    t.low[b & 15] |= t.high[b >> 4];
  }
  return t;
}

constexpr std::string_view BEARERS = "aeiouyAEIOUY^+(";
static_assert(BEARERS.substr(0, VOWELS.size()) == VOWELS &&
              BEARERS.substr(VOWELS.size()) == MODIFIERS);
constexpr HalfTables VOWEL_HALVES = half_tables(VOWELS), MARK_HALVES = half_tables(MARKS),
                     BEARER_HALVES = half_tables(BEARERS);
static_assert(VOWEL_HALVES.groups <= 8 && MARK_HALVES.groups <= 8 && BEARER_HALVES.groups <= 8,
              "a bit of a byte for each high half");

struct ByteClass {
  Bytes low, high;
};

inline ByteClass byte_class(const HalfTables& t) {
  ByteClass c;
  for (int i = 0; i < VECTOR_BYTES; ++i) {
    c.low[i] = t.low[i % 16];
    c.high[i] = t.high[i % 16];
  }
  return c;
}

inline Hits in(Bytes b, const ByteClass& c) {
  return (lookup(c.low, b & 15) & lookup(c.high, b >> 4)) != 0;
}

struct ByteClasses {
  ByteClass vowels = byte_class(VOWEL_HALVES), marks = byte_class(MARK_HALVES),
            bearers = byte_class(BEARER_HALVES);
  Hits vowel(Bytes b) const { return in(b, vowels); }
  Hits mark(Bytes b) const { return in(b, marks); }
  Hits tone_bearer(Bytes b) const { return in(b, bearers); }
};
#else
constexpr ByteSet MARK_SET = byte_set(MARKS);
constexpr ByteSet MODIFIER_SET = byte_set(MODIFIERS);

struct ByteClasses {
  static Hits vowel(Bytes b) { return diaset::DIASET_KERNEL::vowel(b); }
  static Hits mark(Bytes b) { return any_of(b, MARK_SET); }
  static Hits tone_bearer(Bytes b) { return vowel(b) | any_of(b, MODIFIER_SET); }
};
#endif

// The sets' vectors, made once, at the kernel's first use, where the processor runs it: made
// afresh at each call, a byte at a time, and then read as vectors, they took longer than
// mapping a window.
ByteClasses byte_classes() {
  static const ByteClasses classes;
  return classes;
}

// A vowel before a mark, a d before another d, and every escape.
inline Hits own_turn(const ByteClasses& is, Bytes b, Bytes next) {
  return (is.vowel(b) & is.mark(next)) | (((b | 0x20) == 'd') & ((next | 0x20) == 'd')) |
         (b == '\\');
}

// The bytes the letters' UTF-8 starts with, from the letter table: the leads of letters of two
// bytes, a run; the one lead of letters of three, whose second bytes are a pair that differ in
// the low bit; and the pair of the combining marks' leads.
constexpr unsigned char TWO_FIRST = LETTER_LEADS.two.first;
constexpr unsigned char TWO_SPAN = LETTER_LEADS.two.last - LETTER_LEADS.two.first;
constexpr unsigned char THREE_LEAD = LETTER_LEADS.three.first;
constexpr unsigned char THREE_SECOND = LETTER_LEADS.three_second.last;
constexpr unsigned char MARK_LEAD = LETTER_LEADS.mark.last;
static_assert(TWO_SPAN < 4, "a two-byte letter's key has two bits for its lead's place");

// The name of the request that names a file.
inline Hits may_name_file_at(Bytes b, Bytes next) {
  return (b == NAMING_REQUEST[0]) & (next == NAMING_REQUEST[1]);
}

// The byte is `odd` or the even byte before it.
inline Hits pair_of(Bytes b, unsigned char odd) { return (b | 1) == odd; }

bool map_turns(const unsigned char* from, std::size_t chunks, bool named, std::uint64_t* turns,
               std::uint64_t* requests) {
  const ByteClasses is = byte_classes();
  // The top two bits of a byte from LEADS, where those take turns too.
  static_assert(LEADS == 0xC0);
  const unsigned char leads = named ? LEADS : 0;
  Hits high{};
  for (std::size_t c = 0; c < chunks; ++c, from += CHUNK) {
    std::uint64_t own = 0, naming = 0;
    for (int part = 0; part < static_cast<int>(CHUNK); part += VECTOR_BYTES) {
      const Bytes b = load(from + part), next = load(from + part + 1);
      own |= bits(own_turn(is, b, next) | ((b & leads) == LEADS)) << part;
      naming |= bits(may_name_file_at(b, next)) << part;
      high |= reinterpret_cast<Hits>(b) < 0;
    }
    turns[c] = own;
    requests[c] = naming;
  }
  return bits(high) != 0;
}

// The bits set in a map.
inline std::size_t count_bits(std::uint64_t map) {
#if defined(__x86_64__) && !defined(__POPCNT__)
  // With no instruction for it, by sums of bits side by side, not a call into the compiler's
  // library.
  map -= (map >> 1) & 0x5555555555555555u;
  map = (map & 0x3333333333333333u) + ((map >> 2) & 0x3333333333333333u);
  map = (map + (map >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((map * 0x0101010101010101u) >> 56);
#else
  return static_cast<std::size_t>(std::popcount(map));
#endif
}

// The places of a map's bits, from `first` on, into `places`; returns how many. A stop comes
// every sixty bytes or so in real text, at no place a branch could foresee: the first
// PLACES_AFTER places are written whether the map has them or not, and the count of its bits
// says how many hold, so that no branch waits on where they are.
inline std::size_t flatten(std::uint64_t map, std::uint32_t first, std::uint32_t* places) {
  const std::size_t count = count_bits(map);
  // The top bit set for the count alone, never 0: the compiler branches on a 0 otherwise.
  constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
  for (std::size_t k = 0; k < PLACES_AFTER; ++k, map &= map - 1)
    places[k] = first + static_cast<std::uint32_t>(std::countr_zero(map | TOP));
  for (std::size_t k = PLACES_AFTER; k < count; ++k, map &= map - 1)
    [[unlikely]] places[k] = first + static_cast<std::uint32_t>(std::countr_zero(map));
  return count;
}

std::size_t map_stops(const unsigned char* from, std::size_t chunks, std::uint32_t* places) {
  const ByteClasses is = byte_classes();
  std::size_t count = 0;
  for (std::size_t c = 0; c < chunks; ++c, from += CHUNK) {
    std::uint64_t stops = 0;
    for (int part = 0; part < static_cast<int>(CHUNK); part += VECTOR_BYTES) {
      const Bytes before = load(from + part - 1), b = load(from + part),
                  after = load(from + part + 1);
      const Hits ends = ((b == '.') | (b == '?')) & ((after == ' ') | (after == '\n'));
      stops |= bits(ends & is.tone_bearer(before)) << part;
    }
    count += flatten(stops, static_cast<std::uint32_t>(c * CHUNK), places + count);
  }
  return count;
}

// The letters of a chunk of UTF-8, as the walk's own loop maps them a byte at a time.
void map_letters(const unsigned char* from, std::size_t chunks, LetterChunk* maps) {
  for (std::size_t c = 0; c < chunks; ++c, from += CHUNK) {
    LetterChunk& m = maps[c];
    m.keyed = m.threes = m.marked = m.high = m.requests = 0;
    for (int part = 0; part < static_cast<int>(CHUNK); part += VECTOR_BYTES) {
      const unsigned char* const at = from + part;
      const Bytes b = load(at), second = load(at + 1), third = load(at + 2);
      m.requests |= bits(may_name_file_at(b, second)) << part;
      const Bytes from_first = b - TWO_FIRST;
      const Hits two = (from_first <= TWO_SPAN) & ((second & 0xC0) == 0x80);
      const Hits three =
          (b == THREE_LEAD) & pair_of(second, THREE_SECOND) & ((third & 0xC0) == 0x80);
      m.threes |= bits(three) << part;
      m.high |= bits(reinterpret_cast<Hits>(b) < 0) << part;
      // Text in precomposed letters has no combining mark: the letters before one are looked
      // for only where a mark's lead is among the bytes read.
      const Bytes fourth = load(at + 3);
      if (bits(pair_of(second, MARK_LEAD) | pair_of(third, MARK_LEAD) |
               pair_of(fourth, MARK_LEAD)) == 0) {
        m.keyed |= bits(two | three) << part;
      } else {
        const Hits marked_two = two & pair_of(third, MARK_LEAD);
        const Hits marked_three = three & pair_of(fourth, MARK_LEAD);
        m.keyed |= bits((two & ~marked_two) | (three & ~marked_three)) << part;
        m.marked |= bits((vowel(b) & pair_of(second, MARK_LEAD)) | marked_two | marked_three)
                    << part;
      }
      const Bytes two_key = (from_first & 3) << 6 | (second & 0x3F);
      const Bytes three_key = (second & 1) << 6 | (third & 0x3F);
      const Bytes choose_three = reinterpret_cast<Bytes>(three);
      const Bytes key = (two_key & ~choose_three) | (three_key & choose_three);
      std::memcpy(m.keys + part, &key, sizeof key);
    }
  }
}

// Newlines are counted in a vector of counts, one for each of its bytes, each newline taking
// the comparison's all ones from its byte's; they are summed before any can pass 255.
struct NewlineCount {
  std::size_t sum = 0;
  Bytes counts{};
  int rounds = 0;

  void add(Bytes b) {
    counts -= reinterpret_cast<Bytes>(b == '\n');
    if (++rounds == 255) flush();
  }
  std::size_t flush() {
    unsigned char each[VECTOR_BYTES];
    std::memcpy(each, &counts, sizeof each);
    for (const unsigned char c : each) sum += c;
    counts = Bytes{};
    rounds = 0;
    return sum;
  }
};

std::size_t count_newlines(const unsigned char* from, std::size_t size) {
  NewlineCount count;
  std::size_t i = 0;
  for (; i + VECTOR_BYTES <= size; i += VECTOR_BYTES) count.add(load(from + i));
  std::size_t rest = 0;
  for (; i < size; ++i) rest += from[i] == '\n';
  return count.flush() + rest;
}

#if defined(DIASET_WIDE_LOOKUP)
// Each byte's class by two lookups of 128 entries, one for each half of the table, the byte's
// top bit choosing between them.
struct ClassTables {
  const std::uint8_t* classes = nullptr; // the table they were made from
  Bytes quarters[256 / VECTOR_BYTES];
};
static_assert(sizeof ClassTables::quarters == 256, "the lookups of 128 take two vectors each");
ClassTables tables;

void make_tables(const std::uint8_t* classes) {
  std::memcpy(tables.quarters, classes, sizeof tables.quarters);
  tables.classes = classes;
}

inline Bytes classes_of(Bytes b) {
  const Bytes high = reinterpret_cast<Bytes>(reinterpret_cast<Hits>(b) < 0);
  return (wide_lookup(tables.quarters[0], tables.quarters[1], b) & ~high) |
         (wide_lookup(tables.quarters[2], tables.quarters[3], b) & high);
}
#elif defined(DIASET_LOOKUP)
// Each byte's class by sixteen-entry lookups of its low half, one table for each value of its
// high half. Counted down by 16 for each, a byte below 0x80 stays below it, where the lookup
// gives a class, for the high halves up to its own, and goes past it, where the lookup gives 0,
// after: so each table holds the classes of its high half XOR those of the one before, and the
// lookups XOR to the byte's own class. Bytes from 0x80 are looked up the same way with their
// top bit flipped, only where a vector has one.
struct ClassTables {
  const std::uint8_t* classes = nullptr; // the table they were made from
  Bytes halves[16];
};
ClassTables tables;

void make_tables(const std::uint8_t* classes) {
  for (int high = 0; high < 16; ++high) {
    unsigned char table[VECTOR_BYTES];
    for (int i = 0; i < VECTOR_BYTES; ++i) {
      const int low = i % 16, before = high % 8 == 0 ? 0 : classes[high * 16 - 16 + low];
      table[i] = static_cast<unsigned char>(classes[high * 16 + low] ^ before);
    }
    std::memcpy(&tables.halves[high], table, sizeof table);
  }
  tables.classes = classes;
}

inline Bytes half_classes(Bytes b, int first) {
  Bytes found{};
  for (int high = first; high < first + 8; ++high, b -= 16) found ^= lookup(tables.halves[high], b);
  return found;
}

inline Bytes classes_of(Bytes b) {
  Bytes found = half_classes(b, 0);
  const Hits high = reinterpret_cast<Hits>(b) < 0;
  if (bits(high) != 0) {
    const Bytes mask = reinterpret_cast<Bytes>(high);
    found = (found & ~mask) | (half_classes(b ^ 0x80, 8) & mask);
  }
  return found;
}
#endif

#if defined(DIASET_LOOKUP)
std::size_t map_classes(const std::uint8_t* classes, const unsigned char* from, std::size_t size,
                        std::uint8_t* to) {
  if (tables.classes != classes) make_tables(classes);
  NewlineCount count;
  std::size_t i = 0;
  for (; i + VECTOR_BYTES <= size; i += VECTOR_BYTES) {
    const Bytes b = load(from + i);
    count.add(b);
    const Bytes found = classes_of(b);
    std::memcpy(to + i, &found, sizeof found);
  }
  std::size_t rest = 0;
  if (i < size && size >= VECTOR_BYTES) {
    // The last bytes, a byte at a time, took a fifth of the time of a lane: they are read as the
    // vector that ends with them instead, its bytes before them mapped again and not counted.
    const std::size_t last = size - VECTOR_BYTES;
    const Bytes b = load(from + last), found = classes_of(b);
    std::memcpy(to + last, &found, sizeof found);
    rest = count_bits(bits(b == '\n') >> (i - last));
    i = size;
  }
  for (; i < size; ++i) {
    to[i] = classes[from[i]];
    rest += from[i] == '\n';
  }
  return count.flush() + rest;
}
#endif

} // namespace

#if defined(DIASET_LOOKUP)
constexpr auto* CLASS_MAP = map_classes;
#else
constexpr decltype(Kernel::map_classes) CLASS_MAP = nullptr;
#endif

extern const Kernel KERNEL;
const Kernel KERNEL{DIASET_KERNEL_NAME, map_turns,      map_letters,
                    map_stops,          count_newlines, CLASS_MAP};

} // namespace DIASET_KERNEL

} // namespace diaset
