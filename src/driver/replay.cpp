#include "driver/replay.hpp"

#include "driver/scan.hpp"
#include "driver/utf8_scan.hpp"
#include "kernel/kernel.hpp"
#include "render/glyph.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "utf8/utf8.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace diaset {

ReplayTables replay;

namespace {

// The key of a pair of bytes that starts a character written by name: the first with no
// rendering, whatever the third byte adds, and the punctuation's key with a third byte that
// continues no character.
constexpr std::uint16_t NAMED_KEY = CLASS_RENDERINGS + PUNCTUATION_COUNT;
constexpr std::uint16_t NOT_CONTINUING = PUNCTUATION_COUNT;
static_assert(NAMED_KEY + NOT_CONTINUING < RENDERING_COUNT && THIRD_CLASSES <= NO_RENDERING_COUNT);

unsigned char representative(std::string_view bytes, std::size_t cls) {
  return cls < bytes.size() ? static_cast<unsigned char>(bytes[cls]) : 'x';
}

// Renders each class of three bytes by the byte-by-byte path, in a run of its own with the same
// options, into the table; false where a rendering does not fit the table's room.
bool render_classes(const Options& options) {
  const auto sample = std::make_unique<Run>(options);
  AsideOutput aside(sample->out);
  std::size_t used = 0;
  // A rendering's text, size and advance, from three bytes.
  const auto render = [&aside, &sample](const unsigned char(&bytes)[3], Rendering& r) {
    open_input_bytes(sample->in, bytes, sizeof bytes);
    scan_byte(*sample, take_byte(sample->in));
    std::string text = aside.take();
    r.size = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 0xFF));
    r.advance = static_cast<std::uint8_t>(sample->in.pos - bytes);
    r.source = FromTexts;
    return text;
  };
  for (std::size_t first = 0; first < FIRST_BYTES.size(); ++first)
    for (std::size_t second = 0; second < SECOND_CLASSES; ++second)
      for (std::size_t third = 0; third < THIRD_CLASSES; ++third) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(FIRST_BYTES[first]),
                                        representative(SECOND_BYTES, second),
                                        representative(THIRD_BYTES, third)};
        Rendering& r =
            replay.renderings[FIRST_KEY[bytes[0]] + SECOND_KEY[bytes[1]] + THIRD_KEY[bytes[2]]];
        const std::string text = render(bytes, r);
        if (text.size() > MAX_RENDERING_SIZE || used + text.size() > sizeof replay.texts)
          return false;
        if (bytes[0] == '\\') {
          // The byte after the backslash, as the input has it.
          r.source = FromInput;
          r.text = static_cast<std::uint16_t>(r.advance - 1);
          continue;
        }
        // The same text as for the class before at the third place is kept once.
        if (third > 0) {
          const Rendering& before = (&r)[-1];
          if (before.size == r.size &&
              std::memcmp(replay.texts + before.text, text.data(), r.size) == 0) {
            r.text = before.text;
            continue;
          }
        }
        std::memcpy(replay.texts + used, text.data(), r.size);
        r.text = static_cast<std::uint16_t>(used);
        used += r.size;
      }
  for (std::size_t last = 0; last < PUNCTUATION_COUNT; ++last) {
    const unsigned char bytes[3] = {PUNCTUATION[0], PUNCTUATION[1],
                                    static_cast<unsigned char>(0x80 | last)};
    Rendering& r = replay.renderings[CLASS_RENDERINGS + last];
    const std::string text = render(bytes, r);
    if (text.size() > MAX_RENDERING_SIZE || used + text.size() > sizeof replay.texts) return false;
    std::memcpy(replay.texts + used, text.data(), r.size);
    r.text = static_cast<std::uint16_t>(used);
    used += r.size;
  }
  return true;
}

} // namespace

bool prepare_renderings(Run& run) {
  if (!render_classes(run.options)) return false;
  // Only bytes with a turn of their own start a pair the walk looks up.
  for (const char first : FIRST_BYTES)
    for (unsigned second = 0; second < 256; ++second) {
      const unsigned char pair[2] = {static_cast<unsigned char>(first),
                                     static_cast<unsigned char>(second)};
      std::uint16_t at;
      std::memcpy(&at, pair, sizeof at);
      replay.pair_keys[at] = static_cast<std::uint16_t>(FIRST_KEY[pair[0]] + SECOND_KEY[second]);
    }
  // A byte that may lead a character, and with glyph names the backslash before any byte from
  // 0x80, start a turn that no rendering holds, as a character's name does.
  const auto no_rendering = [](unsigned first, unsigned second) {
    const unsigned char pair[2] = {static_cast<unsigned char>(first),
                                   static_cast<unsigned char>(second)};
    std::uint16_t at;
    std::memcpy(&at, pair, sizeof at);
    replay.pair_keys[at] = NAMED_KEY;
  };
  for (unsigned second = 0; second < 256; ++second) {
    for (unsigned first = LEADS; first < 256; ++first) no_rendering(first, second);
    if (run.writer.names_characters && second >= 0x80) no_rendering('\\', second);
  }
  std::copy(THIRD_KEY.begin(), THIRD_KEY.end(), replay.third_keys);
  if (run.writer.names_characters) {
    std::uint16_t at;
    std::memcpy(&at, PUNCTUATION, sizeof at);
    replay.pair_keys[at] = CLASS_RENDERINGS;
    for (unsigned last = 0; last < 256; ++last)
      replay.third_keys[256 + last] =
          (last & 0xC0) == 0x80 ? static_cast<std::uint16_t>(last & 0x3F) : NOT_CONTINUING;
  }
  for (std::size_t key = NAMED_KEY; key < RENDERING_COUNT; ++key)
    replay.renderings[key] = {0, 0, 1, NoRendering};
  bool& short_renderings = replay.short_renderings;
  short_renderings = true;
  for (const Rendering& r : replay.renderings)
    short_renderings = short_renderings && r.size <= SHORT_COPY;
  for (std::size_t key = 0; short_renderings && key < RENDERING_COUNT; ++key)
    if (replay.renderings[key].source == FromTexts)
      std::memcpy(replay.short_texts[key], replay.texts + replay.renderings[key].text,
                  replay.renderings[key].size);
  return true;
}

namespace {

constexpr std::size_t WINDOW = REPLAY_WINDOW;

// A byte's turn changes something only where the byte after it belongs to it: a vowel before
// a mark, a d before another d. Any other vowel or d is written as it stands, so it is copied
// with the plain run; only those turns, and every backslash, are mapped, and with glyph names every
// byte from 0xC0, which may lead a character written by its name. A byte from 0x80 that is not
// part of a character, as 0x80 to 0xBF alone are not, is written as it came, as a plain byte is.
// The bytes a turn consumes are marks, d's, backslashed bytes and a character's own; a mapped byte
// among them is passed over by the walk.
enum TurnBits : std::uint8_t {
  VowelBit = 1,
  DBit = 2,
  BackslashBit = 4,
  MarkBit = 8,
  LeadBit = 16
};

constexpr std::array<std::uint8_t, 256> turn_bits() {
  std::array<std::uint8_t, 256> bits{};
  for (const char c : VOWELS) bits[static_cast<unsigned char>(c)] |= VowelBit;
  bits['d'] |= DBit;
  bits['D'] |= DBit;
  bits['\\'] |= BackslashBit;
  for (const char c : MARKS) bits[static_cast<unsigned char>(c)] |= MarkBit;
  for (std::size_t b = LEADS; b < 0x100; ++b) bits[b] |= LeadBit;
  return bits;
}
constexpr std::array<std::uint8_t, 256> TURN_BITS = turn_bits();

// Whether the byte at a place takes a turn of its own, as the kernels map it a chunk at a time;
// `alone`, the bits of the bytes that take one whatever follows them.
// With no branch, as each byte of the plain kernel's chunks is asked.
bool own_turn(const unsigned char* at, unsigned alone) {
  static_assert(MarkBit == VowelBit << 3);
  const unsigned bits = TURN_BITS[at[0]], next = TURN_BITS[at[1]];
  return ((bits & next >> 3 & VowelBit) | (bits & next & DBit) | (bits & alone)) != 0;
}

// The window's maps, held with the tables. The byte after the window is read for its last byte.
auto& own_turns = replay.own_turns;
auto& naming_requests = replay.naming_requests;

// Maps a window; returns whether any request in it may name a file, and says whether any of its
// bytes, or the one after it, is from 0x80.
bool map_window(const unsigned char* from, std::size_t size, bool named, bool& high) {
  const std::size_t whole = kernel->map_turns != nullptr ? size / CHUNK : 0;
  high = whole > 0 && kernel->map_turns(from, whole, named, own_turns, naming_requests);
  const unsigned alone = BackslashBit | (named ? LeadBit : 0);
  for (std::size_t chunk = whole; chunk * CHUNK < size; ++chunk) {
    const std::size_t bytes = std::min(size - chunk * CHUNK, CHUNK);
    std::uint64_t turns = 0;
    unsigned tops = 0;
    for (std::size_t b = 0; b < bytes; ++b) {
      const unsigned char* const at = from + chunk * CHUNK + b;
      turns |= std::uint64_t{own_turn(at, alone)} << b;
      tops |= at[0];
    }
    high = high || tops >= 0x80;
    own_turns[chunk] = turns;
    naming_requests[chunk] = 0;
  }
  find_naming_requests(from + whole * CHUNK, size - whole * CHUNK, [whole](std::size_t at) {
    naming_requests[whole + at / CHUNK] |= std::uint64_t{1} << at % CHUNK;
  });
  // The byte after the window may be the second of its last turn's pair: an escaped one.
  high = high || from[size] >= 0x80;
  std::uint64_t any = 0;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) any |= naming_requests[chunk];
  return any != 0;
}

// The rendering of the turn at a byte, by two loads that do not wait for each other: the third
// byte's key is a class's, or with glyph names, NAMED, after a byte from 0x80 the last byte's of
// one of U+2000 to U+203F. Any other character written by name has none, and a key past them all.
// The first byte's top bit is read from the pair, as it lies in memory, with no load of its own:
// doubled, it is the offset of the keys after a byte from 0x80.
constexpr unsigned FIRST_IN_PAIR = std::endian::native == std::endian::little ? 0 : 8;

template <bool NAMED> inline std::size_t rendering_key(const unsigned char* turn) {
  std::uint16_t pair;
  std::memcpy(&pair, turn, sizeof pair);
  const unsigned after_high = NAMED ? (pair >> FIRST_IN_PAIR & 0x80u) << 1 : 0;
  return std::size_t{replay.pair_keys[pair]} + replay.third_keys[after_high + turn[2]];
}

// One turn: the plain run before it, then its rendering. COPY is how many bytes a rendering's
// copy takes: RENDERING_COPY, or SHORT_COPY where every rendering is that short. With glyph
// names, NAMED, a turn may have none: false, with the plain run written, and nothing else.
template <std::size_t COPY, bool NAMED>
[[gnu::always_inline]] inline bool replay_turn(const unsigned char* turn, std::size_t key,
                                               const unsigned char*& plain, char*& out) {
  out = copy_plain(out, plain, static_cast<std::size_t>(turn - plain));
  plain = turn;
  // A copy, read before the stores through `out`, which could alias the table.
  const Rendering r = replay.renderings[key];
  if constexpr (COPY == SHORT_COPY) {
    const char* from = replay.short_texts[key];
    // The one test for both turns that are not the texts'.
    if (r.source != FromTexts) [[unlikely]] {
      if (NAMED && r.source == NoRendering) return false;
      from = reinterpret_cast<const char*>(turn) + r.text;
    }
    std::memcpy(out, from, COPY);
  } else {
    if (NAMED && r.source == NoRendering) [[unlikely]]
      return false;
    const char* const from =
        (r.source != FromTexts ? reinterpret_cast<const char*>(turn) : replay.texts) + r.text;
    std::memcpy(out, from, COPY);
    if (r.size > COPY) std::memcpy(out + COPY, from + COPY, MAX_RENDERING_SIZE - COPY);
  }
  out += r.size;
  plain = turn + r.advance;
  return true;
}

// A character written by name, or an escape before one, that is UTF-8: the plain run before it,
// then its name, as the byte-by-byte path writes it (a character whose bytes lie within the
// input at hand, as a turn's copy's worth does); false, and nothing written, for bytes that are
// not UTF-8, which that path takes. The common characters of VIQR text outside ASCII, curly
// quotes, dashes, the ellipsis, are of three bytes, named as glyph names are, and taken first.
bool name_character(const unsigned char* turn, const unsigned char*& plain, char*& out) {
  static_assert(RENDERING_COPY > 4 && CHARACTER_NAME_MOST <= MAX_RENDERING_SIZE,
                "a character's bytes and its name fit a turn's");
  const unsigned char* const lead = turn + (turn[0] == '\\' ? 1 : 0);
  const LeadRule rule = LEAD_RULES[lead[0]];
  if (rule.length == 3 && may_follow(rule, 1, lead[1]) && may_follow(rule, 2, lead[2])) {
    out = copy_plain(out, plain, static_cast<std::size_t>(turn - plain));
    const GlyphName name = glyph_name(code_of(lead, 3));
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    plain = lead + 3;
    return true;
  }
  const Character c = first_character(lead, 4);
  if (c.length == 0) return false;
  out = copy_plain(out, plain, static_cast<std::size_t>(turn - plain));
  out += character_name(c.code, out);
  plain = lead + c.length;
  return true;
}

} // namespace

Walked take_named_turn(Run& run, const unsigned char* turn, Walked at,
                       void (*scan)(Run& run, int byte)) {
  if (name_character(turn, at.plain, at.out)) return at;
  take_byte_by_byte(run, turn, at.plain, at.out, scan);
  return {run.in.pos, run.out.pos};
}

namespace {

// A turn: its rendering; with glyph names, NAMED, a character's name where its key has none.
template <std::size_t COPY, bool NAMED>
inline void take_turn(Run& run, const unsigned char* turn, const unsigned char*& plain,
                      char*& out) {
  if (replay_turn<COPY, NAMED>(turn, rendering_key<NAMED>(turn), plain, out)) return;
  const Walked at = take_named_turn(run, turn, {plain, out}, scan_byte);
  plain = at.plain;
  out = at.out;
}

// A chunk with the name of a request that may name a file: its turns and its names in order, up
// to a line that names one, or may; false there.
template <std::size_t COPY, bool NAMED>
[[gnu::noinline]] bool walk_naming_chunk(Run& run, const unsigned char* base, std::uint64_t turns,
                                         std::uint64_t requests, const unsigned char*& plain,
                                         char*& out) {
  for (std::uint64_t map = turns | requests; map != 0; map &= map - 1) {
    const unsigned at = static_cast<unsigned>(std::countr_zero(map));
    if ((requests >> at & 1) != 0) {
      if (!goes_past_request(base + at, run.in.start, run.in.end, plain, out)) return false;
      continue;
    }
    if (base + at < plain) continue;
    take_turn<COPY, NAMED>(run, base + at, plain, out);
  }
  return true;
}

// The walk over a window's map, a chunk at a time, from `plain`, the first byte not yet written,
// and `out`, where its output goes; the walk's state is kept in locals, which the stores through
// `out` cannot alias. The rest of the window after the last turn is plain. NAMED: characters
// outside ASCII are written by name. NAMING: a line in the window may name a file, which few
// windows have; the walk stops at the start of one that does, or may, and returns false there.
template <std::size_t COPY, bool NAMED, bool NAMING>
bool walk_window(Run& run, const unsigned char* window, std::size_t size,
                 const unsigned char*& walked, char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) {
    const unsigned char* const base = window + chunk * CHUNK;
    // Room once a chunk, for the plain bytes up to its end and a longest turn at each byte.
    if ((own_turns[chunk] | (NAMING ? naming_requests[chunk] : 0)) != 0 && plain < base + CHUNK)
      out = make_room(run.out, out,
                      static_cast<std::size_t>(base + CHUNK - plain) + PLAIN_COPY +
                          (CHUNK + 1) * MAX_RENDERING_SIZE);
    if (NAMING && naming_requests[chunk] != 0) {
      if (walk_naming_chunk<COPY, NAMED>(run, base, own_turns[chunk], naming_requests[chunk], plain,
                                         out))
        continue;
      walked = plain;
      written = out;
      return false;
    }
    for (std::uint64_t map = own_turns[chunk]; map != 0; map &= map - 1) {
      const unsigned char* const turn = base + static_cast<unsigned>(std::countr_zero(map));
      // The turn before consumed it: an escaped byte, or the second of a doubled d.
      if (turn < plain) continue;
      take_turn<COPY, NAMED>(run, turn, plain, out);
    }
  }
  copy_window_rest(run.out, window + size, plain, out);
  walked = plain;
  written = out;
  return true;
}

// A window's walk with the renderings' copy this run's renderings allow.
template <bool NAMED, bool NAMING>
bool walk(Run& run, const unsigned char* window, std::size_t size, const unsigned char*& walked,
          char*& written) {
  return replay.short_renderings
             ? walk_window<SHORT_COPY, NAMED, NAMING>(run, window, size, walked, written)
             : walk_window<RENDERING_COPY, NAMED, NAMING>(run, window, size, walked, written);
}

} // namespace

[[gnu::noinline]] void take_byte_by_byte(Run& run, const unsigned char* start,
                                         const unsigned char* plain, char* out,
                                         void (*scan)(Run& run, int byte)) {
  run.out.pos = copy_plain(out, plain, static_cast<std::size_t>(start - plain));
  run.in.pos = start + 1;
  scan(run, *start);
}

void replay_turns(Run& run) {
  // A turn reads the two bytes after its own and may copy a whole copy's worth of input from the
  // byte after it; a plain run's first copy reads PLAIN_COPY bytes.
  const bool named = run.writer.names_characters;
  walk_windows(run, WINDOW, RENDERING_COPY,
               [&run, named](const unsigned char* window, std::size_t size,
                             const unsigned char*& plain, char*& out) {
                 bool high = false;
                 const bool naming = map_window(window, size, named, high);
                 // A window with no byte from 0x80 has no character to name: it is walked as
                 // without names, which looks no turn's key up as a character's.
                 if (named && high)
                   return naming ? walk<true, true>(run, window, size, plain, out)
                                 : walk<true, false>(run, window, size, plain, out);
                 return naming ? walk<false, true>(run, window, size, plain, out)
                               : walk<false, false>(run, window, size, plain, out);
               });
}

} // namespace diaset
