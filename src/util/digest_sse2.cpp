// XXH3 for every x86-64 processor (or the build's own instruction set elsewhere).
#include "util/digest_kernel.inc"

namespace veltrix::digest_kernel {

const TKernel& Sse2() {
  return kKernel;
}

}  // namespace veltrix::digest_kernel
