#include <sys/mman.h>

#include <cstdint>

#include "platform/platform.h"

namespace veltrix {

void* AllocateLargeBlock() {
  // Mapped with room to spare, then cut down to the part aligned to a large page.
  size_t span = 2 * kLargeBlockSize;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t block = (start + kLargeBlockSize - 1) & ~(uintptr_t{kLargeBlockSize} - 1);
  if (block > start) munmap(mapped, block - start);
  if (uintptr_t end = start + span; end > block + kLargeBlockSize) {
    munmap(reinterpret_cast<void*>(block + kLargeBlockSize), end - block - kLargeBlockSize);
  }
  // Only advice: a system without large pages gives small ones.
  madvise(reinterpret_cast<void*>(block), kLargeBlockSize, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(block);
}

void ReleaseLargeBlock(void* block) {
  if (block != nullptr) munmap(block, kLargeBlockSize);
}

}  // namespace veltrix
