// Widening a word: the glyph-name walks' step over a whole 64-byte word of input at once, where
// each turn writes an eight-byte text in place of its byte and the one or two after it.
//
// A word's output is its bytes with each turn's byte and the byte after it widened to four
// bytes each, to hold the text, and the other bytes the turns consume left out. Sixteen bytes at
// a time are widened to a vector lane of four bytes each, the texts put in their lanes, and every
// byte but those kept compressed away: a handful of instructions for sixteen bytes, none of them
// a branch on the text.
#pragma once

#include "cpu/cpu.hpp"

#include <bit>
#include <cstdint>

#if defined(DIASET_AVX512)
#include <immintrin.h>
#endif

namespace diaset {

// Where a word's turns are, each a bit for a byte from the word's start.
struct WordTurns {
  std::uint64_t turns;    // the bytes that take a turn
  std::uint64_t threes;   // of those, the turns that consume two bytes after their own
  std::uint64_t consumed; // every byte that writes nothing of its own
};

// The most turns a word may have here: their texts are held in two vectors.
inline constexpr unsigned WORD_TEXTS = 16;

// The bytes past the word that its last turns consume.
inline unsigned spilled(const WordTurns& w) {
  if ((w.threes >> 63) != 0) return 2;
  return static_cast<unsigned>((w.turns >> 63 | w.threes >> 62) & 1);
}

#if defined(DIASET_AVX512)
// The texts of at most WORD_TEXTS turns, in order, from a table of eight-byte texts by the
// turns' keys, the first sixteen dwords of `keys`.
DIASET_AVX512 inline void gather_texts(__m512i keys, const void* table, __m512i (&texts)[2]) {
  texts[0] = _mm512_i32gather_epi64(_mm512_castsi512_si256(keys), table, 8);
  texts[1] = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(keys, 1), table, 8);
}

// Writes the word at `base`, its turns' texts given in order, and returns the end of what it
// wrote. It may write up to 64 bytes past that end.
DIASET_AVX512 inline char* widen_word(const unsigned char* base, const WordTurns& w,
                                      const __m512i (&texts)[2], char* out) {
  // A turn's text takes the lane of its byte and of the byte after it, but for the last
  // byte's, whose text is written after the rest.
  const std::uint64_t text_lanes = (w.turns & ~(std::uint64_t{1} << 63)) | w.turns << 1;
  const std::uint64_t plain_lanes = ~(w.consumed | w.turns);
  constexpr std::uint64_t LOW_NIBBLES = 0x1111111111111111;
  const __m512i lane_numbers =
      _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  unsigned at = 0; // the texts' dwords taken so far
  for (unsigned part = 0; part < 4; ++part) {
    const auto part_texts = static_cast<std::uint16_t>(text_lanes >> (16 * part));
    const std::uint64_t kept = _pdep_u64(plain_lanes >> (16 * part) & 0xFFFF, LOW_NIBBLES) |
                               _pdep_u64(part_texts, LOW_NIBBLES) * 0xF;
    const __m512i next = _mm512_permutex2var_epi32(
        texts[0], _mm512_add_epi32(lane_numbers, _mm512_set1_epi32(static_cast<int>(at))),
        texts[1]);
    __m512i lanes =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * part)));
    lanes = _mm512_mask_expand_epi32(lanes, part_texts, next);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, lanes));
    out += std::popcount(kept);
    at += static_cast<unsigned>(std::popcount(part_texts));
  }
  const __m512i last = _mm512_permutex2var_epi64(
      texts[0], _mm512_set1_epi64(static_cast<long long>(at / 2)), texts[1]);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm512_castsi512_si128(last));
  return out + 8 * (w.turns >> 63);
}
#endif

} // namespace diaset
