#include "select/batchtext.h"

#include <array>

#include "platform/platform.h"
#include "util/text.h"

namespace veltrix {

bool IsWindowsPath(std::string_view path) {
  // Marks the characters that need a closer look; a path is mostly made of the others, and one
  // table lookup per character passes over them fastest.
  static constexpr auto kNeedsLook = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 32; ++c) table[c] = true;
    for (unsigned char c : std::string_view("\"*<>?|:")) table[c] = true;
    return table;
  }();
  for (size_t i = 0; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (kNeedsLook[c] && !(c == ':' && i == 1)) return false;
  }
  return true;
}

bool AppendBatchText(std::string& line, std::string_view path) {
  if (!IsWindowsPath(path)) return false;
  size_t start = line.size();
  bool written;
  if (path.find_first_of("%/") == std::string_view::npos) {
    written = Platform::Current().ToBatchText(path, line);
  } else {
    // A slash separates components as a backslash does, but the interpreter's commands take it
    // for the start of a switch: the script writes the backslash.
    std::string text;
    for (char c : path) {
      text += c == '/' ? '\\' : c;
      if (c == '%') text += '%';
    }
    written = Platform::Current().ToBatchText(text, line);
  }
  if (!written) line.resize(start);
  return written;
}

std::string_view WhyScriptCannotNameDirectory(std::string_view dir) {
  std::string text;
  if (!AppendBatchText(text, dir)) return kCannotReadBack;
  if (Utf16Length(dir) > kMaxScriptDirectory) return kPathTooLong;
  return {};
}

bool AppendBatchQuotedText(std::string& line, std::string_view path) {
  size_t start = line.size();
  line += '"';
  if (!AppendBatchText(line, path)) {
    line.resize(start);
    return false;
  }
  line += '"';
  return true;
}

}  // namespace veltrix
