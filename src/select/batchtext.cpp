#include "select/batchtext.h"

#include "platform/platform.h"

namespace veltrix {

std::optional<std::string> BatchQuotedText(std::string_view path) {
  std::string text;
  if (!Platform::Current().ToBatchText(path, text)) return std::nullopt;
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
