// The one place that names vector types and processor instructions: the chunk maps are written
// once, in GCC's and Clang's vector extensions, and compiled for each processor; this file gives
// them the vector width of the processor at hand and the steps the extensions lack. Built with
// DIASET_GENERIC, it names no instruction: the extensions alone, which the compiler builds for
// any processor. Only kernel.cpp includes it, and its names stay inside each build of that file.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(DIASET_GENERIC)
#elif defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

#if defined(DIASET_GENERIC)
constexpr int VECTOR_BYTES = 16;
#elif defined(__AVX512BW__)
constexpr int VECTOR_BYTES = 64;
#elif defined(__AVX2__)
constexpr int VECTOR_BYTES = 32;
#else
constexpr int VECTOR_BYTES = 16;
#endif

using Bytes = unsigned char __attribute__((vector_size(VECTOR_BYTES)));
// What a comparison gives: all ones in a byte where it holds.
using Hits = signed char __attribute__((vector_size(VECTOR_BYTES)));

inline Bytes load(const unsigned char* at) {
  Bytes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// A bit for each byte where the comparison held, from the first byte up.
inline std::uint64_t bits(Hits hit) {
#if defined(DIASET_GENERIC)
  // A byte at a time, where no one instruction gathers them.
  std::uint64_t gathered = 0;
  for (int i = 0; i < VECTOR_BYTES; ++i) gathered |= std::uint64_t{hit[i] < 0} << i;
  return gathered;
#elif defined(__AVX512BW__)
  return _mm512_movepi8_mask(reinterpret_cast<__m512i>(hit));
#elif defined(__AVX2__)
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(hit)));
#elif defined(__SSE2__)
  return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hit)));
#else
  // A weight for each byte's place in its half, summed across the half.
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weighed = vandq_u8(reinterpret_cast<uint8x16_t>(hit), weights);
  return vaddv_u8(vget_low_u8(weighed)) | std::uint64_t{vaddv_u8(vget_high_u8(weighed))} << 8;
#endif
}

// Each byte's entry in a table of sixteen, repeated across the vector, by the byte's low four
// bits, and 0 for a byte from 0x80. Processors with a byte shuffle have it.
#if !defined(DIASET_GENERIC) && (defined(__AVX2__) || defined(__ARM_NEON))
#define DIASET_LOOKUP 1
inline Bytes lookup(Bytes table, Bytes index) {
#if defined(__AVX512BW__)
  return reinterpret_cast<Bytes>(
      _mm512_shuffle_epi8(reinterpret_cast<__m512i>(table), reinterpret_cast<__m512i>(index)));
#elif defined(__AVX2__)
  return reinterpret_cast<Bytes>(
      _mm256_shuffle_epi8(reinterpret_cast<__m256i>(table), reinterpret_cast<__m256i>(index)));
#else
  return reinterpret_cast<Bytes>(
      vqtbl1q_u8(reinterpret_cast<uint8x16_t>(table), reinterpret_cast<uint8x16_t>(index & 0x8F)));
#endif
}
#endif

// Each byte's entry in a table of 128, given as two vectors, by the byte's low seven bits.
// Processors with AVX-512's byte permutes (VBMI) have it.
#if !defined(DIASET_GENERIC) && defined(__AVX512VBMI__)
#define DIASET_WIDE_LOOKUP 1
inline Bytes wide_lookup(Bytes low, Bytes high, Bytes index) {
  return reinterpret_cast<Bytes>(_mm512_permutex2var_epi8(reinterpret_cast<__m512i>(low),
                                                          reinterpret_cast<__m512i>(index),
                                                          reinterpret_cast<__m512i>(high)));
}
#endif

} // namespace
