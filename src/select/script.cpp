#include "select/script.h"

#include <algorithm>

#include "select/batchtext.h"
#include "select/selection.h"
#include "util/failure.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/script_syntax.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr std::string_view kSeparator = "\\";

void CopyCommandsToScript(TMediumView medium) {
  medium.CopyCmdFile.OpenRead();
  std::string line;
  while (!medium.CopyCmdFile.Eof()) {
    CheckInterrupt();
    medium.CopyCmdFile.ReadLn(line);
    medium.ScriptFile.WriteLn(line);
  }
  medium.CopyCmdFile.Close();
}

void WriteScript(TMediumView medium) {
  BuildMakeDirList(*medium.SourceDirList);
  for (const std::string& dir : *RunState.MakeDirList) {
    CheckInterrupt();
    // A directory the script cannot name is made by a block of its own below, through wildcards,
    // or holds no file the selection took: each of those was logged and left out.
    std::string text;
    if (!AppendBatchText(text, dir)) continue;
    std::string line;
    AppendMdLine(line, text);
    medium.ScriptFile.WriteLn(line);
  }
  // A directory before those below it, so that each is made once.
  std::stable_sort(medium.PatternDirBlocks.begin(), medium.PatternDirBlocks.end(),
                   [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
  for (const auto& [dir, block] : medium.PatternDirBlocks) medium.ScriptFile.WriteLn(block);
  CopyCommandsToScript(medium);
}

void AssembleScriptOf(TMediumView medium) {
  // Both hold on the normal path. After a failure in the scan there is no script to write, and
  // after one during the selection the copy commands are incomplete: a script made from them
  // would look whole, so the partial commands are dropped instead.
  if (medium.ScriptFile.IsOpenForWriting() && !medium.CopyCmdFile.IsOpen()) {
    WriteScript(medium);
    medium.ScriptWhole = true;
    Platform::Current().RemoveFile(medium.CopyCmdFile.Name());
  } else if (medium.CopyCmdFile.IsOpen()) {
    medium.CopyCmdFile.Abandon();
    Platform::Current().RemoveFile(medium.CopyCmdFile.Name());
  }
}

void RenameScriptOf(TMediumView medium) {
  Platform& platform = Platform::Current();
  std::string name = MediumFileName(kScriptName, medium.Number);
  if (!platform.RenameFile(medium.ScriptFile.Name(), name)) {
    throw EInOutError("Cannot rename " + medium.ScriptFile.Name() + " to " + name + ": " +
                      platform.LastErrorText());
  }
}

void RenameSideFile(const TSideFile& side) {
  Platform& platform = Platform::Current();
  if (!platform.RenameFile(side.PartialName, side.FinalName)) {
    throw EInOutError("Cannot rename " + side.PartialName + " to " + side.FinalName + ": " +
                      platform.LastErrorText());
  }
}

// Whatever the disk still allows: the run is ending with a failure of its own.
void DiscardScriptOf(TMediumView medium, bool withCopyCommands) {
  Platform& platform = Platform::Current();
  medium.ScriptFile.Abandon();
  platform.RemoveFile(medium.ScriptFile.Name());
  if (withCopyCommands) {
    medium.CopyCmdFile.Abandon();
    platform.RemoveFile(medium.CopyCmdFile.Name());
  }
}

// Whether name is that of a file an earlier run made for medium 1 (only with a script) to 99:
// VeltrixCopy.cmd, VeltrixCopy2.cmd up to VeltrixCopy99.cmd, the same of .sh and .graft, and
// sizefile2.txt up to sizefile99.txt (sizefile.txt stays until a run writes its own), in any case
// of a to z.
bool IsEarlierMediumFile(const std::string& name) {
  std::string upper = UpperCase(name);
  for (int32_t m = 1; m <= kMaxMedia; ++m) {
    for (const char* script : kMediumScriptNames) {
      if (upper == UpperCase(MediumFileName(script, m))) return true;
    }
    if (m > 1 && upper == UpperCase(MediumFileName(RunState.SizeFile.Name(), m))) return true;
  }
  return false;
}

}  // namespace

void RemoveEarlierScript() {
  Platform& platform = Platform::Current();
  TFindHandle find;
  TSearchRec rec;
  std::vector<std::string> earlier;
  for (const char* pattern :
       {"VeltrixCopy*.cmd", "VeltrixCopy*.sh", "VeltrixCopy*.graft", "sizefile*.txt"}) {
    for (bool found = FindFirst(pattern, faAnyFile & ~faDirectory, rec, find); found;
         found = FindNext(find, rec)) {
      if (IsEarlierMediumFile(rec.Name)) earlier.push_back(rec.Name);
    }
    FindClose(find);
  }
  for (const std::string& name : earlier) {
    if (!platform.RemoveFile(name)) {
      throw EInOutError("Cannot remove " + name + ": " + platform.LastErrorText());
    }
  }
}

void PublishScripts() {
  // Every script is closed before any takes its name: a stop asked for meanwhile leaves none.
  std::vector<TMediumView> media = MadeMedia();
  for (TMediumView medium : media) medium.ScriptFile.Close();
  CheckInterrupt();
  for (TMediumView medium : media) RenameScriptOf(medium);
  for (const TSideFile& side : RunState.SideFiles) RenameSideFile(side);
  RunState.SideFiles.clear();
}

void SettleScripts(bool interrupted) {
  for (TMediumView medium : MadeMedia()) {
    bool published = false;
    if (medium.ScriptFile.IsOpenForWriting() && medium.ScriptWhole && !interrupted) {
      try {
        medium.ScriptFile.Close();
        RenameScriptOf(medium);
        published = true;
      } catch (const EFailure&) {
        // Not whole on disk after all: removed below.
      }
    }
    if (!published) DiscardScriptOf(medium, interrupted);
    // A medium's other scripts go with its .cmd: both, or neither.
    for (const TSideFile& side : RunState.SideFiles) {
      if (side.Medium != medium.Number) continue;
      if (!published || !Platform::Current().RenameFile(side.PartialName, side.FinalName)) {
        Platform::Current().RemoveFile(side.PartialName);
      }
    }
  }
  RunState.SideFiles.clear();
}

void DiscardMedium(TMedium& medium) {
  DiscardScriptOf(ViewOf(medium), true);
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

void BuildMakeDirList(const TStringList& sourceDirList) {
  RunState.MakeDirList = std::make_unique<TStringList>();
  AddWithAncestors(RunState.DestPath);
  for (const std::string& dir : sourceDirList) AddWithAncestors(MapToDestDir(dir));
}

void AssembleScript() {
  for (TMediumView medium : MadeMedia()) {
    AssembleScriptOf(medium);
    medium.SourceDirList.reset();
  }
  RunState.FileList.reset();
  RunState.MakeDirList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
}

}  // namespace veltrix
