#include "select/batchtext.h"

#include "platform/platform.h"

namespace veltrix {

std::optional<std::string> BatchQuotedText(std::string_view path) {
  std::string text;
  if (!Platform::Current().ToBatchText(path, text)) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace veltrix
