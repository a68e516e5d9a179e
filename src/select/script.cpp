#include "select/script.h"

#include <string>
#include <vector>

#include "records/run_files.h"
#include "util/failure.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

TMedium::TMedium(int32_t number)
    : Number(number),
      ScriptFile(MediumFileName(kScriptName, number) + ".partial", kRunFileBufferSize,
                 TTextForm::kBytes) {}

namespace {

void RenameFile(FileSystem& files, const std::string& from, const std::string& to) {
  if (!files.RenameFile(from, to)) {
    throw EInOutError("Cannot rename " + from + " to " + to + ": " + files.LastErrorText());
  }
}

// Whatever the disk still allows: the run is ending with a failure of its own. A medium's other
// scripts go with its .cmd, and those that took their names lose them.
void DiscardScripts(TRunScripts& scripts, FileSystem& files) {
  for (auto& medium : scripts.Media) {
    medium->ScriptFile.Abandon();
    files.RemoveFile(medium->ScriptFile.Name());
    for (const std::string& name : medium->Published) files.RemoveFile(name);
    medium->Published.clear();
  }
  for (const TSideFile& side : scripts.SideFiles) files.RemoveFile(side.PartialName);
  scripts.SideFiles.clear();
}

// Gives every script of the run, closed whole, its name: each medium's .cmd and then its other
// formats. A run's media are one plan, and its scripts are left all or none: when one cannot take
// its name, those this run has already published are removed with the partial ones, and the
// failure is raised.
void PublishAllOrNone(TRunScripts& scripts, FileSystem& files) {
  try {
    for (const auto& medium : scripts.Media) {
      const std::string name = MediumFileName(kScriptName, medium->Number);
      RenameFile(files, medium->ScriptFile.Name(), name);
      medium->Published.push_back(name);
      for (const TSideFile& side : scripts.SideFiles) {
        if (side.Medium != medium->Number) continue;
        RenameFile(files, side.PartialName, side.FinalName);
        medium->Published.push_back(side.FinalName);
      }
    }
  } catch (const EFailure&) {
    DiscardScripts(scripts, files);
    throw;
  }
  scripts.SideFiles.clear();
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

void RemoveEarlierScript(FileSystem& files) {
  TFindHandle find;
  TSearchRec rec;
  std::vector<std::string> earlier;
  for (const char* pattern : {"VeltrixCopy*.cmd", "VeltrixCopy*.sh", "VeltrixCopy*.graft",
                              "VeltrixMedium*.txt", "sizefile*.txt"}) {
    for (bool found = FindFirst(files, pattern, faAnyFile & ~faDirectory, rec, find); found;
         found = FindNext(find, rec)) {
      if (IsEarlierMediumFile(rec.Name)) earlier.push_back(rec.Name);
    }
    FindClose(find);
  }
  for (const std::string& name : earlier) {
    if (!files.RemoveFile(name)) {
      throw EInOutError("Cannot remove " + name + ": " + files.LastErrorText());
    }
  }
}

void LeaveEmptyScript(FileSystem& files) {
  for (const char* name : {kCopyCommandsName, kScriptName}) {
    TTextFile file(name, kRunFileBufferSize, TTextForm::kBytes);
    file.Create(files);
    file.Close();
  }
}

void PublishScripts(TRunScripts& scripts, FileSystem& files) {
  // Every script is closed before any takes its name: a stop asked for meanwhile leaves none.
  for (auto& medium : scripts.Media) medium->ScriptFile.Close();
  CheckInterrupt();
  PublishAllOrNone(scripts, files);
}

void SettleScripts(TRunScripts& scripts, bool interrupted, FileSystem& files) {
  bool whole = !interrupted;
  for (const auto& medium : scripts.Media) {
    whole = whole && medium->ScriptFile.IsOpenForWriting() && medium->ScriptWhole;
  }
  if (!whole) {
    // Scripts published before a failure stay, whole; a stop leaves none.
    if (!interrupted) {
      for (auto& medium : scripts.Media) medium->Published.clear();
    }
    DiscardScripts(scripts, files);
    return;
  }
  try {
    for (auto& medium : scripts.Media) medium->ScriptFile.Close();
    PublishAllOrNone(scripts, files);
  } catch (const EFailure&) {
    // Not whole on disk after all, or not published whole: none is left.
    DiscardScripts(scripts, files);
  }
}

}  // namespace veltrix
