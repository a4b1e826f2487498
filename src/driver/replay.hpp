// Replay: the scan loop's fast path. Most bytes are copied as they stand. The others, vowels, d
// and the backslash, take a turn whose output and length depend only on the class of that byte and
// of the two after it, so each class of three bytes is rendered once by the byte-by-byte path,
// when filtering starts, and replayed from a table of renderings. The loop maps a window's
// own-turn bytes in a bitmap, by the kernel, then walks from one to the next, copying the plain
// run before each and replaying its turn with fixed-length copies. Few of its branches depend on
// the text: on text like this, a branch per byte is mispredicted often enough to cost more than all
// the rest.
#pragma once

#include "kernel/kernel.hpp"
#include "render/vowel.hpp"
#include "stream/output.hpp"
#include "troff/troff_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace diaset {

// The bytes that make a class of their own at each of the three places. The first byte is one
// that takes a turn of its own: a vowel, d or the backslash; plain bytes are copied in runs and
// have no rendering. After it, every other byte is in the last class of its place.
inline constexpr std::string_view FIRST_BYTES = "aeiouyAEIOUYdD\\";
static_assert(FIRST_BYTES.substr(0, VOWELS.size()) == VOWELS);
// The byte after it: the marks, and d for a doubled d.
inline constexpr std::string_view SECOND_BYTES = "'`?~.^+(dD";
static_assert(SECOND_BYTES.substr(0, MARKS.size()) == MARKS);
// The byte after that: the tones, which may follow a modifier.
inline constexpr std::string_view THIRD_BYTES = TONES;

inline constexpr std::size_t SECOND_CLASSES = SECOND_BYTES.size() + 1;
inline constexpr std::size_t THIRD_CLASSES = THIRD_BYTES.size() + 1;
inline constexpr std::size_t CLASS_RENDERINGS = FIRST_BYTES.size() * SECOND_CLASSES * THIRD_CLASSES;

// The characters from U+2000 to U+203F, curly quotes, dashes and the ellipsis among them, the
// commonest outside ASCII in VIQR text: with glyph names, each has a rendering of its own after
// the classes', by the low six bits of its last byte, so that the walk names it as it renders a
// letter. Any other character is named on a path of its own.
inline constexpr unsigned char PUNCTUATION[2] = {0xE2, 0x80};
inline constexpr std::size_t PUNCTUATION_COUNT = 64;
// After them, the keys of turns with no rendering, a character's written by name or bytes that
// are not UTF-8: one for each key a third byte adds to their pair's, 0 to 63 for a byte that
// continues a character and 64 for any other. So every key a turn has is the table's, and the
// walk asks whether a turn has a rendering as it asks where its text is.
inline constexpr std::size_t NO_RENDERING_COUNT = PUNCTUATION_COUNT + 1;
inline constexpr std::size_t RENDERING_COUNT =
    CLASS_RENDERINGS + PUNCTUATION_COUNT + NO_RENDERING_COUNT;

// Every rendering copies this many bytes, of which it keeps its size: a fixed length keeps the copy
// free of branches. It holds any vowel with one mark, or a crossed d; the longer texts of a
// modifier with a tone after it take a second copy, up to the longest rendering.
inline constexpr std::size_t RENDERING_COPY = 48;
// Renderings as short as glyph names take a shorter copy, of a text kept with each.
inline constexpr std::size_t SHORT_COPY = 8;
inline constexpr std::size_t MAX_RENDERING_SIZE = 144;

struct alignas(8) Rendering {
  std::uint16_t text;   // where the output starts: in the texts, or at this input offset
  std::uint8_t size;    // output bytes
  std::uint8_t advance; // input bytes consumed
  std::uint8_t source;  // where its text is (below)
};

enum RenderingSource : std::uint8_t {
  FromTexts,   // the texts
  FromInput,   // the input, for the backslashed byte
  NoRendering, // none: the turn takes a path of its own
};

using ClassKeys = std::array<std::uint16_t, 256>;

constexpr ClassKeys class_keys(std::string_view bytes, std::size_t stride) {
  ClassKeys keys{};
  keys.fill(static_cast<std::uint16_t>(bytes.size() * stride));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    keys[static_cast<unsigned char>(bytes[i])] = static_cast<std::uint16_t>(i * stride);
  return keys;
}

// A byte with no turn of its own has no rendering: its first key is past the table's end.
inline constexpr std::size_t FIRST_STRIDE = SECOND_CLASSES * THIRD_CLASSES;
inline constexpr ClassKeys FIRST_KEY = class_keys(FIRST_BYTES, FIRST_STRIDE);
inline constexpr ClassKeys SECOND_KEY = class_keys(SECOND_BYTES, THIRD_CLASSES);
inline constexpr ClassKeys THIRD_KEY = class_keys(THIRD_BYTES, 1);

// Copies a run of plain bytes: one fixed copy covers most runs, with no branch on their length,
// which varies too much to predict, and a longer run takes more of them, in place of a call. It
// may write and read up to PLAIN_COPY bytes past the run.
inline constexpr std::size_t PLAIN_COPY = 32;

inline char* copy_plain(char* out, const unsigned char* from, std::size_t size) {
  std::memcpy(out, from, PLAIN_COPY);
  for (std::size_t at = PLAIN_COPY; at < size; at += PLAIN_COPY)
    std::memcpy(out + at, from + at, PLAIN_COPY);
  return out + size;
}

// Whether a walk goes on past the name of a request that may name a file, among the bytes of a
// block: it does where the name starts no line, or a line that names none, as far as the block
// tells. Where it stops, at the line's start or past it (its first bytes are plain, and may
// have been written), the byte-by-byte path reads the line from its start (scan.hpp).
inline bool goes_past_request(const unsigned char* name, const unsigned char* block,
                              const unsigned char* end, const unsigned char*& plain, char*& out) {
  const unsigned char* const line = naming_line_start(name, block);
  if (line == nullptr || names_file(line, end) == Naming::No) return true;
  if (line > plain) {
    out = copy_plain(out, plain, static_cast<std::size_t>(line - plain));
    plain = line;
  }
  return false;
}

// Room in the output for `size` bytes from `out`, a walk's place in it, which the output is
// drained to where there is less; returns the place to write at.
inline char* make_room(Output& output, char* out, std::size_t size) {
  if (output.end - out >= static_cast<std::ptrdiff_t>(size)) return out;
  output.pos = out;
  drain_output(output);
  return output.pos;
}

// Copies the rest of a window walked to its end, after its last turn, which is plain.
inline void copy_window_rest(Output& output, const unsigned char* window_end,
                             const unsigned char*& plain, char*& out) {
  if (plain >= window_end) return;
  const auto rest = static_cast<std::size_t>(window_end - plain);
  out = copy_plain(make_room(output, out, rest + PLAIN_COPY), plain, rest);
  plain = window_end;
}

// The fast paths walk the block at hand a window of at most `most` bytes at a time, up to
// `ahead` bytes before its end, as far as a turn near a window's end reads past it. Each window is
// mapped and walked by `walk_window(window, size, plain, out)`, from the first byte not yet
// written and the place its output goes, kept here in locals and moved on by the walk, which
// returns false where the byte-by-byte path goes on from there (scan.hpp).
template <class WalkWindow>
inline void walk_windows(Run& run, std::size_t most, std::size_t ahead, WalkWindow walk_window) {
  const unsigned char* plain = run.in.pos;
  char* out = run.out.pos;
  for (bool going = true; going && run.in.end - plain > static_cast<std::ptrdiff_t>(ahead);) {
    const auto size = std::min(most, static_cast<std::size_t>(run.in.end - plain) - ahead);
    going = walk_window(plain, size, plain, out);
  }
  run.in.pos = plain;
  run.out.pos = out;
}

// The input is walked in windows: a bitmap of the window's own-turn bytes, then the walk.
inline constexpr std::size_t REPLAY_WINDOW = 4096;

// The walk's tables, kept together so that one register reaches them all.
struct ReplayTables {
  Rendering renderings[RENDERING_COUNT];
  // Each rendering's text, where every one fits SHORT_COPY: one load reaches it.
  char short_texts[RENDERING_COUNT][SHORT_COPY];
  // The keys of the first two bytes together, by the two bytes as they lie in memory.
  std::uint16_t pair_keys[256 * 256];
  // The keys of the third byte, by the top bit of the first, 256 to each: a class's, or with glyph
  // names the last byte of a character of U+2000 to U+203F. One array, indexed by the top bit and
  // the byte together.
  std::uint16_t third_keys[2 * 256];
  // Room for every distinct text, with the longest copy's worth to spare after the last.
  char texts[64 * 1024 + MAX_RENDERING_SIZE];
  // Whether every rendering fits SHORT_COPY.
  bool short_renderings;
  // The walk's maps of a window (REPLAY_WINDOW bytes) of its own turns, and of the names of
  // requests that may name a file, a chunk of bytes to each entry.
  std::uint64_t own_turns[REPLAY_WINDOW / CHUNK];
  std::uint64_t naming_requests[REPLAY_WINDOW / CHUNK];
};
extern ReplayTables replay;

// Fills the table of renderings by running the byte-by-byte path on one representative of each
// class; false, and the table not to be used, where they do not fit it.
bool prepare_renderings(Run& run);

// Replays turns for as long as a turn's three bytes and a whole copy's worth of input are at
// hand, draining the output as it fills; the byte-by-byte path does the rest of a block.
void replay_turns(Run& run);

// Where a walk stands: the first byte not yet written, and where its output goes.
struct Walked {
  const unsigned char* plain;
  char* out;
};

// A turn of a walk, where the output names characters, that starts a character with no text of
// the walk's own (in VIQR, or a backslash before one): its name, as the byte-by-byte path writes
// it, or that path, `scan`, for bytes that are not UTF-8. Reads four bytes after the turn. Out of
// line, given the walk's place and returning it by value, so that the walk's own loop keeps it
// in registers: a reference to it, taken by a call, would keep it in memory at every turn.
[[gnu::noinline]] Walked take_named_turn(Run& run, const unsigned char* turn, Walked at,
                                         void (*scan)(Run& run, int byte));

// A turn of a walk that the byte-by-byte path takes: the plain bytes before it are copied, from
// the walk's places in the input and the output, and `scan` reads the turn from its first byte,
// leaving the input's and the output's places where it ends. They are passed by value, so that
// the walk keeps its own in registers.
void take_byte_by_byte(Run& run, const unsigned char* start, const unsigned char* plain, char* out,
                       void (*scan)(Run& run, int byte));

} // namespace diaset
