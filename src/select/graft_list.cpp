#include "select/graft_list.h"

#include <string>
#include <string_view>

#include "util/interrupt.h"

namespace veltrix {

namespace {

void AppendEscaped(std::string& line, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '=') line += '\\';
    line += c;
  }
}

}  // namespace

void WriteGraftList(const TMediumFiles& medium, const TNativeRoots& roots, TTextFile& file) {
  std::string line;
  medium.ForEachFile([&](const TListItem& item) {
    CheckInterrupt();
    line.clear();
    for (char c : medium.Dirs.Below(item)) {
      if (c == '\\') {
        line += '/';
      } else {
        AppendEscaped(line, std::string_view(&c, 1));
      }
    }
    if (!medium.Dirs.Below(item).empty()) line += '/';
    AppendEscaped(line, item.Name());
    line += '=';
    AppendEscaped(line, NativeSourceDir(roots, medium.List, item));
    AppendEscaped(line, item.Name());
    line += '\n';
    file.Write(line);
  });
}

}  // namespace veltrix
