#include "select/batchtext.h"

#include <array>

#include "platform/platform.h"

namespace veltrix {

namespace {

// IsWindowsPath for path, whose first `from` characters are known to pass it.
bool IsWindowsPathFrom(std::string_view path, size_t from) {
  // Marks the characters that need a closer look; a path is mostly made of the others, and one
  // table lookup per character passes over them fastest.
  static constexpr auto kNeedsLook = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 32; ++c) table[c] = true;
    for (unsigned char c : std::string_view("\"*<>?|:")) table[c] = true;
    return table;
  }();
  for (size_t i = from; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (kNeedsLook[c] && !(c == ':' && i == 1)) return false;
  }
  return true;
}

}  // namespace

bool IsWindowsPath(std::string_view path) {
  return IsWindowsPathFrom(path, 0);
}

bool AppendBatchQuotedText(std::string& line, std::string_view path, size_t checked) {
  if (!IsWindowsPathFrom(path, checked)) return false;
  size_t start = line.size();
  line += '"';
  if (!Platform::Current().ToBatchText(path, line)) {
    line.resize(start);
    return false;
  }
  size_t percent = line.find('%', start);
  if (percent != std::string::npos) {
    std::string text = line.substr(percent);
    line.resize(percent);
    for (char c : text) {
      line += c;
      if (c == '%') line += '%';
    }
  }
  line += '"';
  return true;
}

std::optional<std::string> BatchQuotedText(std::string_view path) {
  std::string text;
  if (!AppendBatchQuotedText(text, path)) return std::nullopt;
  return text;
}

}  // namespace veltrix
