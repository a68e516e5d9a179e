#include "select/selection.h"

#include <memory>

#include "platform/platform.h"
#include "select/carried_record.h"
#include "select/cluster_room.h"
#include "select/disc_records.h"
#include "select/held_files.h"
#include "select/line_forms.h"
#include "select/media_scripts.h"
#include "select/medium_identity.h"
#include "select/planner.h"
#include "select/script.h"
#include "select/selection_log.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/text.h"
#include "util/warnings.h"

namespace veltrix {

namespace {

[[noreturn]] void RefuseRun(const TMediumPlan& first) {
  WriteRunWarnings();
  // An incremental run that found nothing the catalog's media lack has nothing to do, and did it.
  // What is left then is only what the script cannot copy, which no run would put on a medium.
  const bool nothingNew =
      RunState.Catalogued != nullptr && !RunState.AlreadyHeldNamed.empty() &&
      RunState.Plan.Uncopyable == static_cast<int64_t>(RunState.FileList->size());
  const std::string line =
      nothingNew ? "Nothing new to back up: every file found is on a medium of the catalog."
                 : NothingFitsLine(first, RunState.FreeSpaceOf, RunState.CapacityBlocks,
                                   RunState.ClusterBytes);
  Console().WriteLn(line);
  RunState.LogFile.WriteLn(line);
  RunState.FileList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  LeaveEmptyScript();
  StopRun(nothingNew ? 0 : 1);
}

// The bytes of a record's lines besides its files', at their most for any medium of the run: its
// id, number and label at their longest.
size_t MostRecordHeadBytes() {
  TMediumRecord head;
  head.Id = NewMediumId();
  head.Number = RunState.MediaWanted;
  head.Media = RunState.MediaWanted;
  for (int32_t m = 1; m <= RunState.MediaWanted; ++m) {
    std::string label =
        MediumLabel(RunState.LabelGiven, RunState.MediaWanted > 1, RunState.Planned, m);
    if (label.size() > head.Label.size()) head.Label = std::move(label);
  }
  head.Planned = RunState.Planned;
  head.SourceRoot = AddBackslash(RunState.SourcePath);
  head.Destination = RunState.DestPath;
  return TMediumRecordWriter().Begin(head).size() + MostEndLineBytes();
}

}  // namespace

int CompareByTimeDesc(const TListItem& a, const TListItem& b) {
  if (a.FileTime > b.FileTime) return -1;
  return a.FileTime == b.FileTime ? 0 : 1;
}

void SelectNewest() {
  ReportFilesAlreadyHeld();
  Console().WriteLn("\r\nSorting Files by time...");
  TList& list = *RunState.FileList;
  SortFileList(list,
               [](const TListItem& a, const TListItem& b) { return CompareByTimeDesc(a, b); });

  Platform& platform = Platform::Current();
  TLineForms forms(platform, list,
                   {AddBackslash(RunState.SourcePath), RunState.DestPath,
                    &RunState.WildcardListings, &platform});
  // The records of the image the path list makes hold names of their own, whatever the capacity;
  // a disc /S names holds its records beside the files.
  // Each medium holds its record at its root, as a file of its own.
  std::unique_ptr<TDiscRecords> records;
  if (RunState.WantGraftList || RunState.CountDiscRecords) {
    records = std::make_unique<TDiscRecords>(
        list, RunState.WantGraftList ? TDiscLayout::kGraftImage : RunState.DiscLayout,
        kMediumRecordName);
  }
  // A stick's clusters, /SFREE or /C.
  std::unique_ptr<TClusterRoom> clusters;
  if (RunState.ClusterBytes > 0) {
    clusters = std::make_unique<TClusterRoom>(
        list,
        TClusterModel{RunState.ClusterBytes, RunState.VolumeIsFat, RunState.DirectoriesAboveDest,
                      RunState.VolumeFreeEntries},
        kMediumRecordName);
  }
  RunState.Planned = PlannedNow(platform);
  // The medium's record is counted where the capacity holds what a volume keeps beside the files
  // (a named disc's records, a stick's clusters); a capacity in megabytes, or the default, holds
  // the files' blocks alone, as its directories are not counted either.
  TCarriedRecord carried(list, MostRecordHeadBytes(), RunState.ClusterBytes);
  const bool countsRecord = RunState.CountDiscRecords || RunState.ClusterBytes > 0;
  const TPlanPolicy policy{RunState.CapacityBlocks, RunState.MediaWanted,
                           RunState.FillMedia,      RunState.NamesMayDifferOnlyInCase,
                           records.get(),           RunState.CountDiscRecords,
                           clusters.get(),          countsRecord ? &carried : nullptr};
  RunState.Plan = PlanMedia(list, policy, forms);
  if (const int64_t n = RunState.Plan.UncopyableFor(TCannotCopy::kTooLargeForFat); n > 0) {
    RunState.FormatWarnings.push_back(
        "Warning: " + std::to_string(n) + (n == 1 ? " file is" : " files are") +
        " 4 GiB or more, which the destination's FAT file system holds none of; see \"Script "
        "cannot copy file\" in logfile.txt");
  }
  const TMediaPlan& plan = RunState.Plan;
  for (size_t m = 0; m < plan.Media.size(); ++m) {
    const TMediumPlan& medium = plan.Media[m];
    WriteSelectionLog(plan, m, list, RunState.CapacityBlocks, RunState.LogFile);
    if (RunState.CountDiscRecords && medium.Files > 0) {
      RunState.LogFile.WriteLn(
          DiscRecordsLine(medium, FixedDiscSectors(RunState.DiscLayout), RunState.DiscLayout));
    }
    if (clusters != nullptr && medium.Files > 0) {
      RunState.LogFile.WriteLn(ClustersLine(medium, RunState.ClusterNote));
    }
    if (medium.Files == 0) {
      // The plan ends with a medium that took nothing: none at all refuses the run.
      if (m == 0) RefuseRun(medium);
      RunState.LogFile.WriteLn(NothingFitsLine(medium));
      break;
    }
    RunState.LogFile.WriteLn(OldestLine(medium));
    TMedium& made = *RunState.Media.emplace_back(std::make_unique<TMedium>(medium.Number));
    made.Id = NewMediumId();
    made.Label =
        MediumLabel(RunState.LabelGiven, RunState.MediaWanted > 1, RunState.Planned, medium.Number);
  }
  Console().WriteLn(OldestLine(plan.Media.front()));
  WriteMediaScripts(forms);
}

}  // namespace veltrix
