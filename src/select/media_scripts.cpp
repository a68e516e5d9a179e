#include "select/media_scripts.h"

#include <string>

#include "platform/platform.h"
#include "select/cmd_script.h"
#include "select/destinations.h"
#include "select/graft_list.h"
#include "select/medium_files.h"
#include "select/shell_script.h"
#include "util/failure.h"
#include "util/runstate.h"
#include "util/text.h"

namespace veltrix {

namespace {

using TWriter = void (*)(const TMediumFiles&, const TNativeRoots&, TTextFile&);

// Writes one medium's file with writer under its partial name; a failure leaves nothing of it.
void WriteSideFile(const TMediumFiles& medium, const TNativeRoots& roots, const char* name,
                   TWriter writer, bool executable) {
  Platform& platform = Platform::Current();
  const std::string finalName = MediumFileName(name, medium.Number);
  TTextFile file(finalName + ".partial", kRunFileBufferSize, TTextForm::kBytes);
  try {
    file.Create();
    writer(medium, roots, file);
    file.Close();
    if (executable && !platform.MakeExecutable(file.Name())) {
      throw EInOutError("Cannot make " + file.Name() + " executable: " + platform.LastErrorText());
    }
  } catch (...) {
    file.Abandon();
    platform.RemoveFile(file.Name());
    throw;
  }
  RunState.SideFiles.push_back({medium.Number, file.Name(), finalName});
}

// The system's own paths of the source and the destination, for the formats of its shell; false
// where the system has none (Windows, which has the .cmd alone), or none for the destination,
// which the console is told.
bool MakeNativeRoots(TNativeRoots& roots) {
  Platform& platform = Platform::Current();
  roots.Source = platform.NativePath(RunState.SourcePath);
  if (roots.Source.empty()) return false;
  roots.Dest = platform.NativePath(RunState.DestPath);
  if (roots.Dest.empty()) {
    RunState.FormatWarnings.push_back("Warning: no " + std::string(kShellScriptName) +
                                      " was written: the destination \"" + RunState.DestPath +
                                      "\" is no path of this system");
    return false;
  }
  for (std::string* root : {&roots.Source, &roots.Dest}) {
    while (!root->empty() && root->back() == '/') root->pop_back();
  }
  roots.SourceLength = AddBackslash(RunState.SourcePath).size();
  return true;
}

}  // namespace

void WriteMediaScripts(TLineForms& forms) {
  const TList& list = *RunState.FileList;
  TNativeRoots roots;
  const bool native = MakeNativeRoots(roots);
  for (auto& medium : RunState.Media) {
    const TMediumPlan& plan = RunState.Plan.Media[static_cast<size_t>(medium->Number - 1)];
    TDestinations dirs(list, RunState.DestPath);
    TMediumFiles files{medium->Number, plan, list, dirs};
    files.ForEachFile([&](const TListItem& item) { dirs.Add(item); });
    dirs.Settle();
    medium->ScriptFile.Create();
    WriteCmdScript(files, forms, medium->ScriptFile);
    medium->ScriptWhole = true;
    if (!native) continue;
    WriteSideFile(files, roots, kShellScriptName, WriteShellScript, true);
    if (RunState.WantGraftList) {
      WriteSideFile(files, roots, kGraftListName, WriteGraftList, false);
    }
  }
}

}  // namespace veltrix
