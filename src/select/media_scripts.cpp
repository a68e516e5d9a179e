#include "select/media_scripts.h"

#include <memory>
#include <string>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "select/cmd_script.h"
#include "select/graft_list.h"
#include "select/medium_record_file.h"
#include "select/shell_script.h"
#include "util/failure.h"
#include "util/interrupt.h"

namespace veltrix {

namespace {

// A file of a medium beside its script, written under its partial name; a failure leaves nothing
// of it. Added to sideFiles once it is closed whole, for its publishing with the medium's script.
class TPartialSideFile {
 public:
  TPartialSideFile(int32_t medium, const char* name, bool executable, FileSystem& files,
                   std::vector<TSideFile>& sideFiles)
      : medium_(medium),
        finalName_(MediumFileName(name, medium)),
        file_(finalName_ + ".partial", kRunFileBufferSize, TTextForm::kBytes),
        executable_(executable),
        files_(files),
        sideFiles_(sideFiles) {}
  ~TPartialSideFile() {
    if (!done_) {
      file_.Abandon();
      files_.RemoveFile(file_.Name());
    }
  }
  TTextFile& Create() {
    file_.Create(files_);
    return file_;
  }
  void Finish() {
    file_.Close();
    if (executable_ && !files_.MakeExecutable(file_.Name())) {
      throw EInOutError("Cannot make " + file_.Name() + " executable: " + files_.LastErrorText());
    }
    sideFiles_.push_back({medium_, file_.Name(), finalName_});
    done_ = true;
  }

 private:
  int32_t medium_;
  std::string finalName_;
  TTextFile file_;
  bool executable_;
  FileSystem& files_;
  std::vector<TSideFile>& sideFiles_;
  bool done_ = false;
};

}  // namespace

std::vector<TDestinations> PlaceFilesOnMedia(TList& list, const TMediaPlan& plan,
                                             const std::string& destPath, size_t media,
                                             LocaleTexts& order) {
  // One pass gives each entry the medium the plan chose for it, and each medium the directories
  // of its files.
  std::vector<TDestinations> dirs;
  for (size_t m = 0; m < media; ++m) dirs.emplace_back(list, destPath, order);
  for (size_t i = 0; i < list.size(); ++i) {
    list.FetchAhead(i);
    TListItem& item = *list[i];
    item.Medium = plan.MediumOf[i];
    item.Included = item.Medium != 0;
    item.Form = static_cast<uint8_t>(plan.Forms[i]);
    if (item.Included && item.Medium <= dirs.size()) dirs[item.Medium - 1u].Add(item);
  }
  return dirs;
}

void WriteMediumFormats(const TMediumWriteJob& job, TLineForms& forms, FileSystem& files) {
  const TMediumFiles& medium = job.Files;
  job.Script.Create(files);
  TFormatWriters writers;
  writers.push_back(CmdScriptWriter(medium, forms, job.Script));
  std::vector<std::unique_ptr<TPartialSideFile>> sideFiles;
  auto sideFile = [&](const char* name, bool executable) -> TTextFile& {
    return sideFiles
        .emplace_back(std::make_unique<TPartialSideFile>(medium.Number, name, executable, files,
                                                         job.SideFiles))
        ->Create();
  };
  // Its record, on every system: the .sh and the image put it on the medium, and /V checks the
  // medium against it.
  writers.push_back(MediumRecordFileWriter(medium, job.Head, sideFile(kMediumRecordName, false)));
  if (job.Roots != nullptr && job.Roots->HasDest) {
    writers.push_back(ShellScriptWriter(medium, *job.Roots, sideFile(kShellScriptName, true)));
  }
  if (job.Roots != nullptr && job.WantGraftList) {
    writers.push_back(GraftListWriter(medium, *job.Roots, sideFile(kGraftListName, false)));
  }
  for (auto& writer : writers) writer->Begin();
  medium.ForEachFile([&](const TListItem& item) {
    CheckInterrupt();
    for (auto& writer : writers) writer->File(item);
  });
  for (auto& writer : writers) writer->End();
  // Whole once every format of the medium is: a .cmd is never published without its .sh.
  for (auto& side : sideFiles) side->Finish();
}

}  // namespace veltrix
