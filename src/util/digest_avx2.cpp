// XXH3 with AVX2, compiled with -mavx2 where the build is for x86-64; nothing elsewhere.
#if defined(__AVX2__)
#include "util/digest_kernel.inc"

namespace veltrix::digest_kernel {

const TKernel* Avx2() {
  return &kKernel;
}

}  // namespace veltrix::digest_kernel
#else
#include "util/digest_kernel.h"

namespace veltrix::digest_kernel {

const TKernel* Avx2() {
  return nullptr;
}

}  // namespace veltrix::digest_kernel
#endif
