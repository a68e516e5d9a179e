#include "select/script.h"

#include <string>
#include <vector>

#include "util/failure.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/text.h"

namespace veltrix {

namespace {

void RenameFile(const std::string& from, const std::string& to) {
  Platform& platform = Platform::Current();
  if (!platform.RenameFile(from, to)) {
    throw EInOutError("Cannot rename " + from + " to " + to + ": " + platform.LastErrorText());
  }
}

void RenameScriptOf(const TMedium& medium) {
  RenameFile(medium.ScriptFile.Name(), MediumFileName(kScriptName, medium.Number));
}

// Whatever the disk still allows: the run is ending with a failure of its own.
void DiscardScriptOf(TMedium& medium) {
  medium.ScriptFile.Abandon();
  Platform::Current().RemoveFile(medium.ScriptFile.Name());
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
    if (m > 1 && upper == UpperCase(MediumFileName(kSizeReportName, m))) return true;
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

void LeaveEmptyScript() {
  for (const char* name : {kCopyCommandsName, kScriptName}) {
    TTextFile file(name, kRunFileBufferSize, TTextForm::kBytes);
    file.Create();
    file.Close();
  }
}

void PublishScripts() {
  // Every script is closed before any takes its name: a stop asked for meanwhile leaves none.
  for (auto& medium : RunState.Media) medium->ScriptFile.Close();
  CheckInterrupt();
  for (const auto& medium : RunState.Media) RenameScriptOf(*medium);
  for (const TSideFile& side : RunState.SideFiles) RenameFile(side.PartialName, side.FinalName);
  RunState.SideFiles.clear();
}

void SettleScripts(bool interrupted) {
  for (auto& medium : RunState.Media) {
    bool published = false;
    if (medium->ScriptFile.IsOpenForWriting() && medium->ScriptWhole && !interrupted) {
      try {
        medium->ScriptFile.Close();
        RenameScriptOf(*medium);
        published = true;
      } catch (const EFailure&) {
        // Not whole on disk after all: removed below.
      }
    }
    if (!published) DiscardScriptOf(*medium);
    // A medium's other scripts go with its .cmd: both, or neither.
    for (const TSideFile& side : RunState.SideFiles) {
      if (side.Medium != medium->Number) continue;
      if (!published || !Platform::Current().RenameFile(side.PartialName, side.FinalName)) {
        Platform::Current().RemoveFile(side.PartialName);
      }
    }
  }
  RunState.SideFiles.clear();
}

void AssembleScript() {
  RunState.FileList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
}

}  // namespace veltrix
