#include "select/script.h"

#include "util/runstate.h"
#include "select/batchtext.h"
#include "select/selection.h"
#include "util/failure.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr std::string_view kSeparator = "\\";

// The commands' file is read once and may be freed as it is read, so that the script's pages
// take its memory. What has been read is then gone from it: after a failure the file, no longer
// whole, is removed rather than left behind.
void CopyCommandsToScript() {
  RunState.CopyCmdFile.OpenReadOnce();
  try {
    std::string line;
    while (!RunState.CopyCmdFile.Eof()) {
      CheckInterrupt();
      RunState.CopyCmdFile.ReadLn(line);
      RunState.ScriptFile.WriteLn(line);
    }
    RunState.CopyCmdFile.Close();
  } catch (const EFailure&) {
    RunState.CopyCmdFile.Abandon();
    Platform::Current().RemoveFile(RunState.CopyCmdFile.Name());
    throw;
  }
}

void WriteScript() {
  BuildMakeDirList();
  for (const std::string& dir : *RunState.MakeDirList) {
    // A directory the script cannot name holds no file the selection took: each of those was
    // logged and left out.
    CheckInterrupt();
    std::string line = "MD  ";
    if (AppendBatchQuotedText(line, dir)) RunState.ScriptFile.WriteLn(line);
  }
  CopyCommandsToScript();
}

}  // namespace

void RemoveEarlierScript() {
  Platform& platform = Platform::Current();
  if (FileExists(kScriptName) && !platform.RemoveFile(kScriptName)) {
    throw EInOutError(std::string("Cannot remove ") + kScriptName + ": " +
                      platform.LastErrorText());
  }
}

void PublishScript() {
  RunState.ScriptFile.Close();
  CheckInterrupt();
  Platform& platform = Platform::Current();
  if (!platform.RenameFile(RunState.ScriptFile.Name(), kScriptName)) {
    throw EInOutError("Cannot rename " + RunState.ScriptFile.Name() + " to " + kScriptName + ": " +
                      platform.LastErrorText());
  }
}

void DiscardScript(bool withCopyCommands) {
  Platform& platform = Platform::Current();
  // Whatever the disk still allows: the run is ending with a failure of its own.
  RunState.ScriptFile.Abandon();
  platform.RemoveFile(RunState.ScriptFile.Name());
  if (withCopyCommands) {
    RunState.CopyCmdFile.Abandon();
    platform.RemoveFile(RunState.CopyCmdFile.Name());
  }
}

void AddWithAncestors(const std::string& p) {
  RunState.MakeDirList->Add(p);
  int n = WordCount(p, kSeparator);
  for (int i = 2; i < n; ++i) {
    size_t pos = 0;
    if (!WordPosition(i + 1, p, kSeparator, pos)) continue;
    std::string ancestor = p.substr(0, pos - 1);
    if (!ancestor.empty() && ancestor.back() == '\\') ancestor.pop_back();
    RunState.MakeDirList->Add(std::move(ancestor));
  }
}

void BuildMakeDirList() {
  RunState.MakeDirList = std::make_unique<TStringList>();
  AddWithAncestors(RunState.DestPath);
  for (const std::string& dir : *RunState.SourceDirList) AddWithAncestors(MapToDestDir(dir));
}

void AssembleScript() {
  // Both hold on the normal path. After a failure in the scan there is no script to write, and
  // after one during the selection the copy commands are incomplete: a script made from them
  // would look whole, so the partial commands are dropped instead.
  if (RunState.ScriptFile.IsOpenForWriting() && !RunState.CopyCmdFile.IsOpen()) {
    WriteScript();
    RunState.ScriptWhole = true;
    Platform::Current().RemoveFile(RunState.CopyCmdFile.Name());
  } else if (RunState.CopyCmdFile.IsOpen()) {
    RunState.CopyCmdFile.Abandon();
    Platform::Current().RemoveFile(RunState.CopyCmdFile.Name());
  }
  RunState.FileList.reset();
  RunState.SourceDirList.reset();
  RunState.MakeDirList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
}

}  // namespace veltrix
