#include "select/batchtext.h"

#include "platform/platform.h"

namespace veltrix {

namespace {

// Whether path holds only what a Windows path may: no control character, none of "*<>?| (a '?'
// is also what the ANSI functions show for a character the ANSI code page lacks), and a colon
// only after a drive letter. A name a Windows file cannot have cannot be copied by the script.
bool IsWindowsPath(std::string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    switch (path[i]) {
      case '"':
      case '*':
      case '<':
      case '>':
      case '?':
      case '|':
        return false;
      case ':':
        if (i != 1) return false;
        break;
      default:
        if (static_cast<unsigned char>(path[i]) < 32) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> BatchQuotedText(std::string_view path) {
  std::string text;
  if (!IsWindowsPath(path) || !Platform::Current().ToBatchText(path, text)) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t from = 0; from < text.size();) {
    size_t percent = text.find('%', from);
    if (percent == std::string::npos) {
      out.append(text, from);
      break;
    }
    out.append(text, from, percent + 1 - from);
    out += '%';
    from = percent + 1;
  }
  out += '"';
  return out;
}

}  // namespace veltrix
