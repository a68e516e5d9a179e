// Text that is the same in every character set the program meets.
#pragma once

#include <string_view>

namespace veltrix {

// Whether every byte of text is below 128: ASCII, which UTF-8 and every Windows code page share,
// so that no conversion changes it.
inline bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace veltrix
