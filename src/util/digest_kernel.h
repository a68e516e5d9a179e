// XXH3-128 as one instruction set computes it: each set's functions are compiled in a unit of
// their own (digest_sse2.cpp for every x86-64 processor, digest_avx2.cpp with AVX2), and the
// digest takes the widest the processor has. Every set gives the same digest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrix::digest_kernel {

struct TKernel {
  void* (*NewState)();
  void (*FreeState)(void* state);
  void (*Reset)(void* state);
  void (*Update)(void* state, const void* data, size_t size);
  void (*Value)(const void* state, uint64_t& high, uint64_t& low);
  void (*OneShot)(const void* data, size_t size, uint64_t& high, uint64_t& low);
};

const TKernel& Sse2();
// nullptr where the build has no AVX2 unit (a processor other than x86-64).
const TKernel* Avx2();

}  // namespace veltrix::digest_kernel
