#include "platform/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/utf8.h"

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
    char32_t c = DecodeUtf8At(text, i, length);
    if (c == kNotUtf8) {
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
  // FNV-1a over the folded bytes. ASCII folds byte by byte as it is hashed; a name with any other
  // character is folded whole first.
  constexpr uint64_t kBasis = 14695981039346656037ULL;
  constexpr uint64_t kPrime = 1099511628211ULL;
  uint64_t h = kBasis;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      h = kBasis;
      for (char f : CaseFolded(text)) h = (h ^ static_cast<unsigned char>(f)) * kPrime;
      return h;
    }
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    h = (h ^ b) * kPrime;
  }
  return h;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Upper-casing keeps a letter's UTF-8 length but for a few (ı, ſ, ɐ ...): compare the folds.
  if (a == b) return true;
  return CaseFolded(a) == CaseFolded(b);
}

}  // namespace veltrix
