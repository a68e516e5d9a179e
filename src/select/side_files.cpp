#include "select/side_files.h"

#include <string>

#include "platform/platform.h"
#include "select/graft_list.h"
#include "select/medium_files.h"
#include "select/shell_script.h"
#include "util/failure.h"
#include "util/runstate.h"

namespace veltrix {

namespace {

using TWriter = void (*)(TMediumFiles, TTextFile&);

// Writes one medium's file with writer under its partial name; a failure leaves nothing of it.
void WriteSideFile(const TMediumFiles& medium, const char* name, TWriter writer, bool executable) {
  Platform& platform = Platform::Current();
  const std::string finalName = MediumFileName(name, medium.Number);
  TTextFile file(finalName + ".partial", kRunFileBufferSize, TTextForm::kBytes);
  try {
    file.Create();
    writer(medium, file);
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

}  // namespace

void WriteSideFiles() {
  std::string destRoot = Platform::Current().NativePath(RunState.DestPath);
  if (destRoot.empty()) return;
  while (destRoot.size() > 1 && destRoot.back() == '/') destRoot.pop_back();
  TNativePaths paths(*RunState.FileList, destRoot, RunState.DestPath);
  for (TMediumView medium : MadeMedia()) {
    TMediumFiles files{medium.Number, *RunState.FileList, *medium.SourceDirList, paths};
    WriteSideFile(files, kShellScriptName, WriteShellScript, true);
    if (RunState.WantGraftList) WriteSideFile(files, kGraftListName, WriteGraftList, false);
  }
}

}  // namespace veltrix
