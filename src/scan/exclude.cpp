#include "scan/exclude.h"

#include <memory>
#include <string_view>

#include "util/find.h"
#include "util/fullpath.h"
#include "util/runstate.h"
#include "util/text.h"
#include "util/whole_file.h"

namespace veltrix {

namespace {

[[noreturn]] void RefuseExcludeFile(const std::string& name, const std::string& why) {
  Console().WriteLn("Error: Exclude file \"" + name + "\" " + why);
  StopRun(1);
}

// The whole file as its bytes; the run is refused when it cannot be read.
std::string ReadExcludeFile(const std::string& name) {
  Platform& platform = Platform::Current();
  std::unique_ptr<PlatformFile> file = platform.OpenForReading(name);
  if (!file) RefuseExcludeFile(name, "cannot be read: " + platform.LastErrorText());
  std::string bytes;
  if (!ReadToEnd(*file, bytes)) {
    RefuseExcludeFile(name, "cannot be read: " + platform.LastErrorText());
  }
  file->Close();
  return bytes;
}

}  // namespace

bool DecodeExcludeText(std::string bytes, std::string& text) {
  std::string_view b = bytes;
  if (b.starts_with("\xEF\xBB\xBF")) {
    text = bytes.substr(3);
  } else if (b.starts_with("\xFF\xFE")) {
    text = Utf16ToUtf8(b.substr(2), false);
  } else if (b.starts_with("\xFE\xFF")) {
    text = Utf16ToUtf8(b.substr(2), true);
  } else if (b.find('\0') != std::string_view::npos) {
    return false;
  } else {
    text = std::move(bytes);
  }
  return true;
}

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
  std::string text;
  if (!DecodeExcludeText(ReadExcludeFile(name), text)) {
    RefuseExcludeFile(name,
                      "holds NUL bytes and no byte-order mark: save it as UTF-8 or ANSI text");
  }
  return LoadExcludeLines(name, std::move(text));
}

bool LoadExcludeLines(const std::string& name, std::string text) {
  TTextFile file(name);
  file.OpenReadText(std::move(text));
  const bool systemForms =
      !RunState.SourcePath.empty() && !Platform::Current().NativePath(RunState.SourcePath).empty();
  while (!file.Eof()) {
    std::string line = file.ReadLn();
    Console().WriteLn("Excluded Path: \"" + line + "\"");
    std::string entry = UpperCase(TrimControls(line));
    if (systemForms && entry.find('/') != std::string::npos) {
      entry = InProgramForm(entry);
      // The root in Linux form (/, //) is in every path: it would leave out every directory.
      if (entry == "\\" || entry == "Z:\\") {
        RunState.SwitchWarnings.push_back("Warning: exclude entry \"" + line +
                                          "\" names the root, which every directory is below; "
                                          "it was ignored");
        continue;
      }
    }
    if (!entry.empty()) RunState.ExcludeList->Add(std::move(entry));
  }
  file.Close();
  Console().WriteLn();
  return RunState.ExcludeList->Count() > 0;
}

std::vector<std::string> UnmatchedExcludeEntries() {
  std::vector<std::string> unmatched;
  if (!RunState.HaveExcludeList) return unmatched;
  // An entry that leaves out a destination below the source matches it once it is made.
  const std::string dest = RunState.DestinationBelowSource ? UpperCase(RunState.DestPath) : "";
  for (const std::string& entry : *RunState.ExcludeList) {
    if (!RunState.ExcludeEntriesMatched.contains(entry) && dest.find(entry) == std::string::npos) {
      unmatched.push_back(entry);
    }
  }
  return unmatched;
}

bool IsExcluded(const std::string& path) {
  if (!RunState.HaveExcludeList) return false;
  std::string upper = UpperCase(path);
  // Every entry is tried, so that each one that excludes something is known.
  bool excluded = false;
  for (const std::string& entry : *RunState.ExcludeList) {
    if (upper.find(entry) != std::string::npos) {
      excluded = true;
      RunState.ExcludeEntriesMatched.insert(entry);
    }
  }
  return excluded;
}

}  // namespace veltrix
