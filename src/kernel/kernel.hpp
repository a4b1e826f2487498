// The kernels: the maps of a window's bytes that the fast paths walk, and the warnings' class
// map, made a chunk of 64 bytes at a time, one bit of a map for each byte. One source is built
// for each processor (SSE2, AVX2, AVX-512 and AVX-512 with VBMI on x86-64, NEON on Arm), and the
// best the processor runs is chosen at start; the plain kernel has no vector code, and leaves every
// map to the byte-at-a-time loops of the code that calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace diaset {

inline constexpr std::size_t CHUNK = 64;

// Where a chunk of UTF-8 may hold letters. A precomposed letter's bytes with no combining
// mark's lead after them are read in the walk by their key: for two bytes, the lead's place in
// the run of those letters' leads and the low six bits of the second byte; for three (the one
// lead, then one of a pair of second bytes), 256, the low bit of the second and six of the
// third (utf8/utf8.hpp's LETTER_LEADS has those bytes). A vowel before a combining mark's lead,
// and a precomposed letter before one, are read byte by byte.
struct LetterChunk {
  std::uint64_t keyed;      // a bit for each lead of a precomposed letter's bytes, read by its key
  std::uint64_t threes;     // of those, the leads of three bytes
  std::uint64_t marked;     // the starts of letters with combining marks
  std::uint64_t high;       // every byte from 0x80
  std::uint64_t requests;   // each name of a request that may name a file (troff_line.hpp)
  std::uint8_t keys[CHUNK]; // the low eight bits of each keyed byte's key
};

// The places a map of stops may write past its last: each chunk's first few are written
// whether it has them or not (kernel.cpp).
inline constexpr std::size_t PLACES_AFTER = 3;

struct Kernel {
  const char* name;
  // VIQR: the bytes that take a turn of their own, and with `named` every byte from LEADS too,
  // and each name of a request that may name a file (troff_line.hpp), over whole chunks; each
  // chunk's maps read the byte after it. Returns whether any byte of the chunks is from 0x80.
  bool (*map_turns)(const unsigned char* from, std::size_t chunks, bool named, std::uint64_t* turns,
                    std::uint64_t* requests);
  // UTF-8: the letters' starts, over whole chunks; reads the three bytes after each.
  void (*map_letters)(const unsigned char* from, std::size_t chunks, struct LetterChunk* maps);
  // VIQR: the places of each full stop or question mark after a vowel or a modifier and before a
  // space or a newline, over whole chunks, counted from `from`, in order, into `places`, which
  // has room for PLACES_AFTER more than the chunks' bytes; returns how many. Reads the byte
  // before the first chunk and the one after the last.
  std::size_t (*map_stops)(const unsigned char* from, std::size_t chunks, std::uint32_t* places);
  // The newlines among some bytes.
  std::size_t (*count_newlines)(const unsigned char* from, std::size_t size);
  // Each byte's class, from a table of 256, into `to`; returns the newlines among them.
  std::size_t (*map_classes)(const std::uint8_t* classes, const unsigned char* from,
                             std::size_t size, std::uint8_t* to);
};

// The kernel in use: the best this processor runs, unless a test chose another.
extern const Kernel* kernel;

// Every kernel this processor runs, the plain one first.
std::span<const Kernel* const> kernels();

} // namespace diaset
