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
  // Most names are ASCII without a % or a /: the script holds them as they are.
  bool plain = true;
  for (char c : path) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '%' || c == '/') {
      plain = false;
      break;
    }
  }
  if (plain) {
    line += path;
    return true;
  }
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

std::string_view WhyCannotAddressName(std::string_view name) {
  if (name.empty()) return {};
  if (name.back() == '.' || name.back() == ' ') return kNameEndsInDotOrBlank;
  // The device is the part before the first dot, blanks after it ignored.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.size() < 3 || base.size() > 7) return {};
  std::string upper = UpperCase(base);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return kDeviceName;
  }
  if (upper.size() > 3 && (upper.starts_with("COM") || upper.starts_with("LPT"))) {
    std::string_view number = std::string_view(upper).substr(3);
    // COM1 to COM9, and the superscript digits ¹ ² ³ Windows takes for 1, 2 and 3.
    if ((number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xc2\xb9" ||
        number == "\xc2\xb2" || number == "\xc2\xb3") {
      return kDeviceName;
    }
  }
  return {};
}

std::string_view WhyCannotAddressPath(std::string_view path) {
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    bool drive = start == 0 && part.size() == 2 && part[1] == ':';
    if (!drive) {
      if (std::string_view why = WhyCannotAddressName(part); !why.empty()) return why;
    }
    start = end + 1;
  }
  return {};
}

std::string_view WhyScriptCannotNameDirectory(std::string_view dir) {
  std::string text;
  if (!AppendBatchText(text, dir)) return kCannotReadBack;
  if (std::string_view why = WhyCannotAddressPath(dir); !why.empty()) return why;
  if (Utf16Length(dir) > kMaxScriptDirectory) return kPathTooLong;
  return {};
}

}  // namespace veltrix
