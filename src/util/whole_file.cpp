#include "util/whole_file.h"

#include <algorithm>

namespace veltrix {

bool ReadToEnd(PlatformFile& file, std::string& bytes, size_t size) {
  for (;;) {
    const size_t had = bytes.size();
    // What is left of size; past it, a small read that finds the end, or more of a file that
    // grew; without a size, as much again as was read.
    const size_t want = had < size ? size - had
                        : size > 0 ? size_t{1} << 16
                                   : std::max(had, size_t{1} << 16);
    bytes.resize(had + want);
    size_t got = 0;
    const bool read = file.Read(bytes.data() + had, want, got);
    bytes.resize(had + (read ? got : 0));
    if (!read) return false;
    if (got == 0) return true;
  }
}

}  // namespace veltrix
