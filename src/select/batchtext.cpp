#include "select/batchtext.h"

namespace veltrix {

std::string BatchQuotedText(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 2);
  out += '"';
  for (char c : path) {
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace veltrix
