#include "select/media_scripts.h"

#include <string>

#include "platform/platform.h"
#include "select/cmd_script.h"
#include "select/destinations.h"
#include "select/graft_list.h"
#include "select/medium_files.h"
#include "select/medium_record_file.h"
#include "select/shell_script.h"
#include "util/failure.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/text.h"

namespace veltrix {

namespace {

// A file of a medium beside its script, written under its partial name; a failure leaves nothing
// of it. Published with the medium's script (RunState.SideFiles).
class TPartialSideFile {
 public:
  TPartialSideFile(int32_t medium, const char* name, bool executable)
      : medium_(medium),
        finalName_(MediumFileName(name, medium)),
        file_(finalName_ + ".partial", kRunFileBufferSize, TTextForm::kBytes),
        executable_(executable) {}
  ~TPartialSideFile() {
    if (!done_) {
      file_.Abandon();
      Platform::Current().RemoveFile(file_.Name());
    }
  }
  TTextFile& Create() {
    file_.Create();
    return file_;
  }
  void Finish() {
    Platform& platform = Platform::Current();
    file_.Close();
    if (executable_ && !platform.MakeExecutable(file_.Name())) {
      throw EInOutError("Cannot make " + file_.Name() + " executable: " + platform.LastErrorText());
    }
    RunState.SideFiles.push_back({medium_, file_.Name(), finalName_});
    done_ = true;
  }

 private:
  int32_t medium_;
  std::string finalName_;
  TTextFile file_;
  bool executable_;
  bool done_ = false;
};

// The system's own paths of the source and the destination, for the formats of its shell: false
// where the system has none for the source (Windows, which has the .cmd alone). The ISO path list
// needs only the source's; the .sh needs the destination's too (roots.HasDest), and where there is
// none the console is told.
bool MakeNativeRoots(TNativeRoots& roots) {
  Platform& platform = Platform::Current();
  roots.Source = platform.NativePath(RunState.SourcePath);
  if (roots.Source.empty()) return false;
  roots.Dest = platform.NativePath(RunState.DestPath);
  roots.Run = platform.NativePath(FullPathName(platform, "."));
  roots.HasDest = !roots.Dest.empty();
  if (!roots.HasDest) {
    RunState.FormatWarnings.push_back("Warning: no " + std::string(kShellScriptName) +
                                      " was written for any medium: the destination \"" +
                                      RunState.DestPath + "\" is no path of this system");
  }
  for (std::string* root : {&roots.Source, &roots.Dest, &roots.Run}) {
    while (!root->empty() && root->back() == '/') root->pop_back();
  }
  roots.SourceLength = AddBackslash(RunState.SourcePath).size();
  return true;
}

}  // namespace

void WriteMediaScripts(TLineForms& forms) {
  TList& list = *RunState.FileList;
  const TMediaPlan& plan = RunState.Plan;
  TNativeRoots roots;
  const bool native = MakeNativeRoots(roots);
  // One pass gives each entry the medium the plan chose for it, as the size report reads it, and
  // the form of its .cmd line, and each medium the directories of its files.
  std::vector<TDestinations> dirs;
  for (size_t m = 0; m < RunState.Media.size(); ++m) dirs.emplace_back(list, RunState.DestPath);
  for (size_t i = 0; i < list.size(); ++i) {
    list.FetchAhead(i);
    TListItem& item = *list[i];
    item.Medium = plan.MediumOf[i];
    item.Included = item.Medium != 0;
    item.Form = static_cast<uint8_t>(plan.Forms[i]);
    if (item.Included && item.Medium <= dirs.size()) dirs[item.Medium - 1u].Add(item);
  }
  for (auto& medium : RunState.Media) {
    CheckInterrupt();
    const size_t m = static_cast<size_t>(medium->Number - 1);
    dirs[m].Settle();
    TMediumFiles files{medium->Number, plan.Media[m], list, dirs[m], medium->Label};
    medium->ScriptFile.Create();
    TFormatWriters writers;
    writers.push_back(CmdScriptWriter(files, forms, medium->ScriptFile));
    std::vector<std::unique_ptr<TPartialSideFile>> sideFiles;
    // Its record, on every system: the .sh and the image put it on the medium, and /V checks the
    // medium against it.
    TMediumRecord head;
    head.Id = medium->Id;
    head.Number = medium->Number;
    head.Media = static_cast<int32_t>(RunState.Media.size());
    head.Label = medium->Label;
    head.Planned = RunState.Planned;
    head.SourceRoot = AddBackslash(RunState.SourcePath);
    head.Destination = RunState.DestPath;
    auto& record = *sideFiles.emplace_back(
        std::make_unique<TPartialSideFile>(medium->Number, kMediumRecordName, false));
    writers.push_back(MediumRecordFileWriter(files, head, record.Create()));
    if (native && roots.HasDest) {
      auto& sh = *sideFiles.emplace_back(
          std::make_unique<TPartialSideFile>(medium->Number, kShellScriptName, true));
      writers.push_back(ShellScriptWriter(files, roots, sh.Create()));
    }
    if (native) {
      if (RunState.WantGraftList) {
        auto& graft = *sideFiles.emplace_back(
            std::make_unique<TPartialSideFile>(medium->Number, kGraftListName, false));
        writers.push_back(GraftListWriter(files, roots, graft.Create()));
      }
    }
    for (auto& writer : writers) writer->Begin();
    files.ForEachFile([&](const TListItem& item) {
      CheckInterrupt();
      for (auto& writer : writers) writer->File(item);
    });
    for (auto& writer : writers) writer->End();
    // Whole once every format of the medium is: a .cmd is never published without its .sh.
    for (auto& side : sideFiles) side->Finish();
    medium->ScriptWhole = true;
  }
}

}  // namespace veltrix
