#include "select/image_names.h"

#include <cstddef>

#include "platform/utf8.h"

namespace veltrix {

namespace {

// The longest line of a path list the image maker reads whole, and what the line's two paths may
// differ by from the source's own (the destination's spelling of a directory, the system's path
// of the source).
constexpr size_t kMaxGraftLine = 4094;
constexpr size_t kGraftLineMargin = 64;

// A file's Joliet name takes 103 characters, 104 with a dot; a directory's 103, dot or none.
TCannotCopy WhyNotJoliet(std::string_view name, bool directory) {
  size_t units = 0;
  bool dot = false;
  for (size_t i = 0, length = 1; i < name.size(); i += length) {
    const char32_t c = DecodeUtf8At(name, i, length);
    if (c == kNotUtf8 || c > 0xFFFF || c < 0x20 ||
        std::u32string_view(U"*/:;?\\").find(c) != std::u32string_view::npos) {
      return TCannotCopy::kImageNameCharacter;
    }
    dot = dot || c == U'.';
    ++units;
  }
  return units > (dot && !directory ? 104u : 103u) ? TCannotCopy::kImageNameTooLong
                                                   : TCannotCopy::kNone;
}

// The bytes of text in a path list line: a '\' or '=' takes two.
size_t EscapedLength(std::string_view text) {
  size_t length = text.size();
  for (char c : text) length += c == '\\' || c == '=' ? 1 : 0;
  return length;
}

}  // namespace

TCannotCopy WhyNotOnGraftImage(std::string_view dir, std::string_view name) {
  // The image's directories are those of the source below its drive (X:\).
  const std::string_view below = dir.size() > 3 ? dir.substr(3) : std::string_view();
  for (size_t start = 0; start < below.size();) {
    const size_t end = below.find('\\', start);
    if (TCannotCopy why = WhyNotJoliet(below.substr(start, end - start), true);
        why != TCannotCopy::kNone) {
      return why;
    }
    start = end == std::string_view::npos ? below.size() : end + 1;
  }
  if (TCannotCopy why = WhyNotJoliet(name, false); why != TCannotCopy::kNone) return why;
  // Its place, '=', and its source: each a path below the root of its own name and below.
  const size_t path = EscapedLength(below) + EscapedLength(name);
  return 2 * path + 2 + kGraftLineMargin > kMaxGraftLine ? TCannotCopy::kImageLineTooLong
                                                         : TCannotCopy::kNone;
}

}  // namespace veltrix
