#include "winnames/batchtext.h"

#include <array>

#include "util/text.h"

namespace veltrix {

namespace {

// What each byte of a path is to the script: plain (written as it is), to be looked at (what no
// Windows path holds, "*<>?| and the control characters, and the colon, which only a drive's may
// be), or to be converted (% doubled, / written as \, and every byte of a character beyond ASCII).
enum TByteClass : uint8_t { kPlain, kLook, kConvert };

constexpr std::array<TByteClass, 256> kByteClass = [] {
  std::array<TByteClass, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = kLook;
  for (unsigned char c : std::string_view("\"*<>?|:")) table[c] = kLook;
  table['%'] = kConvert;
  table['/'] = kConvert;
  for (int c = 0x80; c < 0x100; ++c) table[c] = kConvert;
  return table;
}();

// Whether path is a Windows path (IsWindowsPath), and whether every byte of it is plain.
bool Classify(std::string_view path, bool& plain) {
  plain = true;
  for (size_t i = 0; i < path.size(); ++i) {
    switch (kByteClass[static_cast<unsigned char>(path[i])]) {
      case kPlain:
        break;
      case kLook:
        if (!(path[i] == ':' && i == 1)) return false;
        break;
      case kConvert:
        plain = false;
        break;
    }
  }
  return true;
}

}  // namespace

bool IsWindowsPath(std::string_view path) {
  bool plain;
  return Classify(path, plain);
}

bool AppendBatchText(LocaleTexts& texts, std::string& line, std::string_view path) {
  bool plain;
  if (!Classify(path, plain)) return false;
  // Most names are ASCII without a % or a /: the script holds them as they are.
  if (plain) {
    line += path;
    return true;
  }
  size_t start = line.size();
  bool written;
  if (path.find_first_of("%/") == std::string_view::npos) {
    written = texts.ToBatchText(path, line);
  } else {
    // A slash separates components as a backslash does, but the interpreter's commands take it
    // for the start of a switch: the script writes the backslash.
    std::string text;
    for (char c : path) {
      text += c == '/' ? '\\' : c;
      if (c == '%') text += '%';
    }
    written = texts.ToBatchText(text, line);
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

std::string_view WhyScriptCannotNameDirectory(LocaleTexts& texts, std::string_view dir) {
  std::string text;
  if (!AppendBatchText(texts, text, dir)) return kCannotReadBack;
  if (std::string_view why = WhyCannotAddressPath(dir); !why.empty()) return why;
  if (Utf16Length(dir) > kMaxScriptDirectory) return kPathTooLong;
  return {};
}

}  // namespace veltrix
