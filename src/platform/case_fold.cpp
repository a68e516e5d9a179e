#include "platform/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace veltrix {

namespace {

struct TCaseRange {
  char16_t First;
  char16_t Last;
  int32_t Delta;
  int32_t Stride;
};

constexpr TCaseRange kCaseRanges[] = {
#include "platform/case_table.inc"
};

// The code point at text[i] and its length in bytes; a byte that begins no well-formed sequence
// stands for itself, with length 1 and a value no code point has.
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  length = 1;
  if (b < 0x80) return b;
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0x110000 + b;
  char32_t c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0x110000 + b;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms and surrogates are not well-formed: their bytes stay as they are.
  if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (n == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    return 0x110000 + b;
  }
  length = n;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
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

}  // namespace

char32_t UpperCaseUnit(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  if (c > 0xFFFF) return c;
  auto after = std::upper_bound(std::begin(kCaseRanges), std::end(kCaseRanges), c,
                                [](char32_t v, const TCaseRange& r) { return v < r.First; });
  if (after == std::begin(kCaseRanges)) return c;
  const TCaseRange& range = *(after - 1);
  if (c > range.Last || (c - range.First) % range.Stride != 0) return c;
  return static_cast<char32_t>(static_cast<int32_t>(c) + range.Delta);
}

void AppendCaseFolded(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      ++i;
      continue;
    }
    size_t length;
    char32_t c = DecodeAt(text, i, length);
    if (c >= 0x110000) {
      out += text[i];
    } else {
      AppendUtf8(out, UpperCaseUnit(c));
    }
    i += length;
  }
}

std::string CaseFolded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCaseFolded(out, text);
  return out;
}

uint64_t CaseFoldedHash(std::string_view text) {
  // FNV-1a over the folded bytes.
  auto hash = [](std::string_view bytes, bool foldAz) {
    uint64_t h = 14695981039346656037ULL;
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      if (foldAz && b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
      h = (h ^ b) * 1099511628211ULL;
    }
    return h;
  };
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return hash(CaseFolded(text), false);
  }
  return hash(text, true);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Upper-casing keeps a letter's UTF-8 length but for a few (ı, ſ, ɐ ...): compare the folds.
  if (a == b) return true;
  return CaseFolded(a) == CaseFolded(b);
}

}  // namespace veltrix
