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

// Whatever the disk still allows: the run is ending with a failure of its own. A medium's other
// scripts go with its .cmd, and those that took their names lose them.
void DiscardScripts() {
  Platform& platform = Platform::Current();
  for (auto& medium : RunState.Media) {
    medium->ScriptFile.Abandon();
    platform.RemoveFile(medium->ScriptFile.Name());
    for (const std::string& name : medium->Published) platform.RemoveFile(name);
    medium->Published.clear();
  }
  for (const TSideFile& side : RunState.SideFiles) platform.RemoveFile(side.PartialName);
  RunState.SideFiles.clear();
}

// Gives every script of the run, closed whole, its name: each medium's .cmd and then its other
// formats. A run's media are one plan, and its scripts are left all or none: when one cannot take
// its name, those this run has already published are removed with the partial ones, and the
// failure is raised.
void PublishAllOrNone() {
  try {
    for (const auto& medium : RunState.Media) {
      const std::string name = MediumFileName(kScriptName, medium->Number);
      RenameFile(medium->ScriptFile.Name(), name);
      medium->Published.push_back(name);
      for (const TSideFile& side : RunState.SideFiles) {
        if (side.Medium != medium->Number) continue;
        RenameFile(side.PartialName, side.FinalName);
        medium->Published.push_back(side.FinalName);
      }
    }
  } catch (const EFailure&) {
    DiscardScripts();
    throw;
  }
  RunState.SideFiles.clear();
}

// Whether name is that of a file an earlier run made for medium 1 (only with a script) to 99:
// VeltrixCopy.cmd, VeltrixCopy2.cmd up to VeltrixCopy99.cmd, the same of .sh and .graft, the
// media's records (VeltrixMedium.txt, VeltrixMedium2.txt ...), and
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
  for (const char* pattern : {"VeltrixCopy*.cmd", "VeltrixCopy*.sh", "VeltrixCopy*.graft",
                              "VeltrixMedium*.txt", "sizefile*.txt"}) {
    for (bool found = FindFirst(platform, pattern, faAnyFile & ~faDirectory, rec, find); found;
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
  PublishAllOrNone();
}

void SettleScripts(bool interrupted) {
  bool whole = !interrupted;
  for (const auto& medium : RunState.Media) {
    whole = whole && medium->ScriptFile.IsOpenForWriting() && medium->ScriptWhole;
  }
  if (!whole) {
    // Scripts published before a failure stay, whole; a stop leaves none.
    if (!interrupted) {
      for (auto& medium : RunState.Media) medium->Published.clear();
    }
    DiscardScripts();
    return;
  }
  try {
    for (auto& medium : RunState.Media) medium->ScriptFile.Close();
    PublishAllOrNone();
  } catch (const EFailure&) {
    // Not whole on disk after all, or not published whole: none is left.
    DiscardScripts();
  }
}

void AssembleScript() {
  RunState.FileList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
}

}  // namespace veltrix
