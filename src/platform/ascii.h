// Rules of the ASCII range that every part of the program shares: what a to z are in either case,
// and what separates the components of a path. ASCII is the same in UTF-8 and in every Windows
// code page, so these rules hold for text in any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace veltrix {

// Whether every byte of text is below 128, so that no conversion changes it.
inline bool IsAscii(std::string_view text) {
  // Eight bytes at a time, their high bits gathered: a run's files are read back line by line,
  // nearly all of them ASCII to their end.
  const char* at = text.data();
  size_t left = text.size();
  uint64_t high = 0;
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    high |= word;
  }
  for (; left > 0; ++at, --left) high |= static_cast<unsigned char>(*at);
  return (high & 0x8080808080808080ULL) == 0;
}

// c with the letters a to z upper-cased, or with A to Z lower-cased; every other byte as it is.
// Letter case means no more than that anywhere the program folds it itself.
inline char UpperAz(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char LowerAz(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a and b compared byte by byte, unsigned, after Fold: negative, zero or positive; a text that is
// the start of the other comes first.
template <char (*Fold)(char)>
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(Fold(a[i]));
    int cb = static_cast<unsigned char>(Fold(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The separators of a path's components: the backslash, and the slash Windows takes for one.
inline bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace veltrix
