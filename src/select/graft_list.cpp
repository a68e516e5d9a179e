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

void WriteGraftList(TMediumFiles medium, TTextFile& file) {
  std::string line;
  for (const TListItem* item : medium.List) {
    if (item == nullptr || item->Medium != medium.Number) continue;
    CheckInterrupt();
    line.clear();
    const std::string& relative = medium.Paths.DestRelative(*item);
    if (!relative.empty()) {
      AppendEscaped(line, relative);
      line += '/';
    }
    AppendEscaped(line, item->Name());
    line += '=';
    AppendEscaped(line, medium.Paths.SourceDir(*item));
    AppendEscaped(line, item->Name());
    line += '\n';
    file.Write(line);
  }
}

}  // namespace veltrix
