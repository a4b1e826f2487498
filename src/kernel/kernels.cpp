// The kernels this build has, and the choice among them, made once, at start.
#include "kernel/kernel.hpp"

#include <array>

namespace diaset {

// Each build of kernel.cpp defines its KERNEL in a namespace of its own.
#define DIASET_DECLARE(name)                                                                       \
  namespace name {                                                                                 \
  extern const Kernel KERNEL;                                                                      \
  }
DIASET_DECLARE(generic)
DIASET_DECLARE(sse2)
DIASET_DECLARE(avx2)
DIASET_DECLARE(avx512)
DIASET_DECLARE(avx512vbmi)
DIASET_DECLARE(neon)
#undef DIASET_DECLARE

namespace {

const Kernel PLAIN{"plain", nullptr, nullptr, nullptr, nullptr, nullptr};

// The processor's kernels, from the plain one to the best it runs.
struct Available {
  std::array<const Kernel*, 6> list{&PLAIN};
  std::size_t count = 1;

  Available() {
#if defined(DIASET_KERNEL_GENERIC)
    list[count++] = &generic::KERNEL;
#endif
#if defined(DIASET_KERNEL_SSE2)
    list[count++] = &sse2::KERNEL;
#endif
#if defined(DIASET_KERNEL_NEON)
    list[count++] = &neon::KERNEL;
#endif
#if defined(DIASET_KERNEL_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") == 0) return;
    list[count++] = &avx2::KERNEL;
#endif
#if defined(DIASET_KERNEL_AVX512)
    if (__builtin_cpu_supports("avx512f") == 0 || __builtin_cpu_supports("avx512bw") == 0 ||
        __builtin_cpu_supports("avx512vl") == 0 || __builtin_cpu_supports("avx512dq") == 0)
      return;
    list[count++] = &avx512::KERNEL;
#endif
#if defined(DIASET_KERNEL_AVX512VBMI)
    if (__builtin_cpu_supports("avx512vbmi") == 0) return;
    list[count++] = &avx512vbmi::KERNEL;
#endif
  }
};

const Available available;

} // namespace

const Kernel* kernel = available.list[available.count - 1];

std::span<const Kernel* const> kernels() { return {available.list.data(), available.count}; }

} // namespace diaset
