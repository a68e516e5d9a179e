#include "util/whole_file.h"

#include <algorithm>

namespace veltrix {

bool ReadToEnd(PlatformFile& file, std::string& bytes, size_t size) {
  // Room for size and the read past it that finds the end, made once: a text of many MB is never
  // moved as it is read.
  constexpr size_t kPast = size_t{1} << 16;
  if (size > 0) bytes.reserve(bytes.size() + size + kPast);
  const size_t start = bytes.size();  // what bytes held before, which size does not count
  for (;;) {
    const size_t had = bytes.size() - start;
    // What is left of size; past it, a small read that finds the end, or more of a file that
    // grew; without a size, as much again as was read.
    const size_t want = had < size ? size - had : size > 0 ? kPast : std::max(had, kPast);
    bytes.resize(start + had + want);
    size_t got = 0;
    const bool read = file.Read(bytes.data() + start + had, want, got);
    bytes.resize(start + had + (read ? got : 0));
    if (!read) return false;
    if (got == 0) return true;
  }
}

}  // namespace veltrix
