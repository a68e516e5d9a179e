#include "scan/exclude.h"

#include "util/runstate.h"
#include "util/find.h"
#include "util/text.h"

namespace veltrix {

void SetUpExcludeList(const std::string& name) {
  RunState.ExcludeList = std::make_unique<TStringList>();
  if (!LoadExcludeList(name)) {
    Console().WriteLn("Error: Exclude file \"" + name +
                      "\" specified, but file not found or file is empty");
    StopRun(1);
  }
  RunState.HaveExcludeList = true;
}

bool LoadExcludeList(const std::string& name) {
  if (!FileExists(name)) return false;
  TTextFile file(name);
  // A file that cannot be opened is not reported here: the first end-of-file test raises.
  file.TryOpenRead();
  while (!file.Eof()) {
    std::string line = file.ReadLn();
    Console().WriteLn("Excluded Path: \"" + line + "\"");
    std::string entry = UpperCase(TrimControls(line));
    if (!entry.empty()) RunState.ExcludeList->Add(std::move(entry));
  }
  file.Close();
  Console().WriteLn();
  return RunState.ExcludeList->Count() > 0;
}

bool IsExcluded(const std::string& path) {
  if (!RunState.HaveExcludeList) return false;
  std::string upper = UpperCase(path);
  for (const std::string& entry : *RunState.ExcludeList) {
    if (upper.find(entry) != std::string::npos) return true;
  }
  return false;
}

}  // namespace veltrix
