#include "select/shell_script.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "util/interrupt.h"
#include "util/runstate.h"

namespace veltrix {

namespace {

// text between single quotes, where the shell takes every byte as it is; a quote of its own ends
// the quoting, stands escaped, and begins it again.
void AppendQuoted(std::string& line, std::string_view text) {
  line += '\'';
  for (char c : text) {
    if (c == '\'') {
      line += "'\\''";
    } else {
      line += c;
    }
  }
  line += '\'';
}

}  // namespace

void WriteShellScript(const TMediumFiles& medium, const TNativeRoots& roots, TTextFile& file) {
  const std::string name = MediumFileName(kShellScriptName, medium.Number);
  std::string line =
      "#!/bin/sh\n"
      "# " +
      name + ", made by VeltrixDate beside " + MediumFileName(kScriptName, medium.Number) +
      ": the same files, newest first, to the same\n"
      "# places below the destination, with their times. Each directory's files are copied by a\n"
      "# function of its own, d1, d2 ..., made where the directory is made. A copy that fails is\n"
      "# said, the others go on, and the script ends with exit status 1.\n"
      "failed=0\n"
      "copy_file() {\n"
      "  cp -p -- \"$1\" \"$2\" || { printf '" +
      name +
      ": not copied: %s\\n' \"$1\" >&2; failed=1; }\n"
      "}\n"
      "mkdir -p -- ";
  AppendQuoted(line, NativeDestDir(roots, ""));
  line += " || failed=1\n";
  file.Write(line);
  // Each source directory's function, by its list number.
  std::unordered_map<uint32_t, std::string> functions;
  medium.ForEachFile([&](const TListItem& item) {
    CheckInterrupt();
    auto [function, made] = functions.try_emplace(item.DirNumber);
    if (made) {
      function->second = 'd';
      function->second += std::to_string(functions.size());
      const std::string dest = NativeDestDir(roots, medium.Dirs.Below(item));
      line = "mkdir -p -- ";
      AppendQuoted(line, dest);
      line += " || failed=1\n" + function->second + "() { copy_file ";
      AppendQuoted(line, NativeSourceDir(roots, medium.List, item));
      line += "\"$1\" ";
      AppendQuoted(line, dest + "/");
      line += "; }\n";
      file.Write(line);
    }
    line = function->second;
    line += ' ';
    AppendQuoted(line, item.Name());
    line += '\n';
    file.Write(line);
  });
  file.Write("exit \"$failed\"\n");
}

}  // namespace veltrix
