#include "select/volume_label.h"

#include <algorithm>

#include "platform/utf8.h"

namespace veltrix {

namespace {

constexpr size_t kLabelLength = 32;  // ISO 9660's volume identifier

// The d-characters that stand for c, a code point: itself upper-cased, a Latin letter with a mark
// as its letter, anything else none ("").
std::string_view DCharacters(char32_t c) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view kDigits = "0123456789";
  if (c >= 'a' && c <= 'z') return kLetters.substr(c - 'a', 1);
  if (c >= 'A' && c <= 'Z') return kLetters.substr(c - 'A', 1);
  if (c >= '0' && c <= '9') return kDigits.substr(c - '0', 1);
  // U+00C0 to U+00FF, by their letters; "" where there is none (the multiplication and division
  // signs).
  static constexpr std::string_view kLatin1[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
      "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
      "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y"};
  if (c >= 0xC0 && c <= 0xFF) return kLatin1[c - 0xC0];
  return {};
}

// text in d-characters: each run of characters that have none is one '_', and none stands at
// either end.
std::string InDCharacters(std::string_view text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    std::string_view d = DCharacters(DecodeUtf8At(text, i, length));
    if (d.empty()) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += '_';
    gap = false;
    out += d;
  }
  return out;
}

}  // namespace

std::string ImageVolumeLabel(std::string_view sourcePath, int32_t medium, std::string_view label) {
  if (label.empty()) {
    while (!sourcePath.empty() && sourcePath.back() == '\\') sourcePath.remove_suffix(1);
    const size_t separator = sourcePath.find_last_of("\\:");
    label = separator == std::string_view::npos ? sourcePath : sourcePath.substr(separator + 1);
  }
  std::string text = InDCharacters(label);
  if (text.empty()) text = "VELTRIX";
  std::string number = "_";
  number += std::to_string(medium);
  // The number is what tells the media apart: the name gives way to it.
  text.resize(std::min(text.size(), kLabelLength - number.size()));
  while (!text.empty() && text.back() == '_') text.pop_back();
  text += number;
  return text;
}

std::string DiscVolumeLabel(std::string_view label) {
  std::string text = InDCharacters(label);
  if (text.empty()) return "VELTRIX";
  if (text.size() <= kLabelLength) return text;
  const size_t last = text.rfind('_');
  std::string tail = last == std::string::npos || text.size() - last > kLabelLength / 2
                         ? std::string()
                         : text.substr(last);
  text.resize(kLabelLength - tail.size());
  while (!text.empty() && text.back() == '_') text.pop_back();
  return text + tail;
}

}  // namespace veltrix
