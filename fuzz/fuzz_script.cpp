// A medium's script as /V reads it back, on arbitrary bytes: its lines read or refused, its
// commands read or refused with a line, and what the check takes of each command without listing
// a directory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "platform/platform.h"
#include "util/textfile.h"
#include "verify/script_copies.h"
#include "winnames/script_syntax.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  veltrix::fuzz::InstallPlatform(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  veltrix::TTextFile script("VeltrixCopy.cmd", veltrix::kRunFileBufferSize,
                            veltrix::TTextForm::kBytes);
  script.OpenReadText(content, veltrix::Platform::Current());
  std::vector<std::string> lines;
  std::string why;
  const bool read = veltrix::ReadScriptLines(script, veltrix::Platform::Current(), lines, why);
  script.Close();
  if (!read) {
    if (why.empty()) abort();
    return 0;
  }
  // Reading stops at the first line no script holds, and the script is then refused at it.
  bool stopped = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!veltrix::MayBeScriptLine(lines[i])) {
      if (i + 1 != lines.size()) abort();
      stopped = true;
    }
  }
  std::vector<veltrix::TScriptCommand> commands;
  size_t badLine = 0;
  if (!veltrix::ReadScript(lines, commands, badLine)) {
    if (badLine == 0 || badLine > lines.size()) abort();
    return 0;
  }
  if (stopped) abort();
  size_t lastLine = 0;
  for (const veltrix::TScriptCommand& command : commands) {
    if (command.Line <= lastLine || command.Line > lines.size()) abort();
    lastLine = command.Line;
  }
  const std::string destPath = veltrix::ScriptDestination(commands);
  veltrix::TScriptExpander expander(veltrix::Platform::Current(), destPath);
  std::string sourceDir;
  std::string destDir;
  for (const veltrix::TScriptCommand& command : commands) {
    if (command.MakeDir) {
      if (command.Levels.empty()) expander.MakeDir(command.Dest);
      continue;
    }
    veltrix::CommandTemplate(command, sourceDir, destDir);
  }
  return 0;
}
