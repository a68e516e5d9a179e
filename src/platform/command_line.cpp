#include "platform/command_line.h"

namespace veltrix {

namespace {

// What ends a parameter outside double quotes: a blank or a control character.
bool IsBreak(char c) {
  return c >= 1 && c <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> params;
  size_t i = 0;
  auto at = [&](size_t k) { return k < line.size() ? line[k] : '\0'; };
  for (;;) {
    // Separators, and empty quoted pairs where a parameter would begin.
    for (;;) {
      while (IsBreak(at(i))) ++i;
      if (at(i) == '"' && at(i + 1) == '"') {
        i += 2;
        continue;
      }
      break;
    }
    std::string param;
    bool quoted = false;
    while (at(i) != '\0' && (quoted || !IsBreak(at(i)))) {
      if (at(i) == '"') {
        quoted = !quoted;
      } else {
        param += at(i);
      }
      ++i;
    }
    if (param.empty()) break;  // only the end of the line leaves a parameter empty
    params.push_back(std::move(param));
  }
  return params;
}

}  // namespace veltrix
