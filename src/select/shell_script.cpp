#include "select/shell_script.h"

#include <string>
#include <string_view>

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

void WriteShellScript(TMediumFiles medium, TTextFile& file) {
  const std::string name = MediumFileName(kShellScriptName, medium.Number);
  std::string line =
      "#!/bin/sh\n"
      "# " +
      name + ", made by VeltrixDate beside " + MediumFileName(kScriptName, medium.Number) +
      ": the same files, newest first, to the same\n"
      "# places below the destination, with their times. A copy that fails is said, the others go\n"
      "# on, and the script ends with exit status 1.\n"
      "failed=0\n"
      "copy_file() {\n"
      "  cp -p -- \"$1\" \"$2\" || { printf '" +
      name +
      ": not copied: %s\\n' \"$1\" >&2; failed=1; }\n"
      "}\n"
      "mkdir -p -- ";
  AppendQuoted(line, medium.Paths.DestRoot());
  line += " || failed=1\n";
  file.Write(line);
  for (const std::string& dir : medium.SourceDirs) {
    CheckInterrupt();
    line = "mkdir -p -- ";
    AppendQuoted(line, medium.Paths.DestDir(dir));
    line += " || failed=1\n";
    file.Write(line);
  }
  std::string source;
  for (const TListItem* item : medium.List) {
    if (item == nullptr || item->Medium != medium.Number) continue;
    CheckInterrupt();
    source = medium.Paths.SourceDir(*item);
    source += item->Name();
    line = "copy_file ";
    AppendQuoted(line, source);
    line += ' ';
    AppendQuoted(line, medium.Paths.DestDir(*item) + "/");
    line += '\n';
    file.Write(line);
  }
  file.Write("exit \"$failed\"\n");
}

}  // namespace veltrix
