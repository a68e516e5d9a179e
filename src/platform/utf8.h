// UTF-8, the program's text: one character read from it, one written to it. Leaf rules that the
// platform and every layer above share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix {

// A value no code point has: what DecodeUtf8At gives for a byte that begins no well-formed
// sequence, which then stands for itself.
inline constexpr char32_t kNotUtf8 = 0x110000;

// The code point at text[i] and its length in bytes; kNotUtf8 with length 1 where the bytes from i
// are no well-formed sequence (a stray byte, an overlong form, a surrogate). With
// allowSurrogates, the three-byte form of a surrogate is read as its code point: how a Windows
// name's lone surrogate stands in the program's text.
inline char32_t DecodeUtf8At(std::string_view text, size_t i, size_t& length,
                             bool allowSurrogates = false) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  length = 1;
  if (b < 0x80) return b;
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return kNotUtf8;
  char32_t c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return kNotUtf8;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if ((n == 3 && (c < 0x800 || (!allowSurrogates && c >= 0xD800 && c <= 0xDFFF))) ||
      (n == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    return kNotUtf8;
  }
  length = n;
  return c;
}

// Whether text is well-formed UTF-8 (a lone surrogate's three-byte form is not).
inline bool IsWellFormedUtf8(std::string_view text) {
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    if (DecodeUtf8At(text, i, length) == kNotUtf8) return false;
  }
  return true;
}

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace veltrix
