// The selection as the run wires it: the plan made of what the scan found and the switches, the
// log's lines of each medium, the media made, and each medium's formats written.
#include <memory>
#include <string>
#include <vector>

#include "main/run.h"
#include "main/run_state.h"
#include "main/stop_run.h"
#include "main/warnings.h"
#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "select/disc_records.h"
#include "select/held_files.h"
#include "select/line_forms.h"
#include "select/media_scripts.h"
#include "select/medium_identity.h"
#include "select/script.h"
#include "select/selection.h"
#include "select/selection_log.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/text.h"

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
  LeaveEmptyScript(Platform::Current());
  StopRun(nothingNew ? 0 : 1);
}

// Each medium's record before its files' lines, as far as every medium of the run shares it.
TMediumRecord CommonRecordHead() {
  TMediumRecord head;
  head.Planned = RunState.Planned;
  head.SourceRoot = AddBackslash(RunState.SourcePath);
  head.Destination = RunState.DestPath;
  return head;
}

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

// The scripts of every medium of RunState.Scripts.Media, once the plan stands and the list is
// newest first, with forms as the selection decided them.
void WriteMediaScripts(TLineForms& forms) {
  TList& list = *RunState.FileList;
  const TMediaPlan& plan = RunState.Plan;
  TNativeRoots roots;
  const bool native = MakeNativeRoots(roots);
  std::vector<TDestinations> dirs = PlaceFilesOnMedia(
      list, plan, RunState.DestPath, RunState.Scripts.Media.size(), Platform::Current());
  for (auto& medium : RunState.Scripts.Media) {
    CheckInterrupt();
    const size_t m = static_cast<size_t>(medium->Number - 1);
    dirs[m].Settle();
    TMediumFiles files{medium->Number, plan.Media[m], list, dirs[m], medium->Label};
    TMediumRecord head = CommonRecordHead();
    head.Id = medium->Id;
    head.Number = medium->Number;
    head.Media = static_cast<int32_t>(RunState.Scripts.Media.size());
    head.Label = medium->Label;
    WriteMediumFormats({files, head, native ? &roots : nullptr, RunState.WantGraftList,
                        medium->ScriptFile, RunState.Scripts.SideFiles},
                       forms, Platform::Current());
    medium->ScriptWhole = true;
  }
}

}  // namespace

void SelectNewest() {
  if (RunState.Catalogued != nullptr) {
    RunState.CatalogNotes.push_back(
        ReportFilesAlreadyHeld(RunState.Catalogued->Labels, RunState.AlreadyHeld,
                               RunState.AlreadyHeldNamed, RunState.LogFile));
  }
  Console().WriteLn("\r\nSorting Files by time...");
  TList& list = *RunState.FileList;
  SortFileList(list,
               [](const TListItem& a, const TListItem& b) { return CompareByTimeDesc(a, b); });

  Platform& platform = Platform::Current();
  TLineForms forms(platform, list,
                   {AddBackslash(RunState.SourcePath), RunState.DestPath,
                    &RunState.WildcardListings, &platform});
  RunState.Planned = PlannedNow(platform);
  const TSelectionPolicy policy{
      RunState.CapacityBlocks,
      RunState.MediaWanted,
      RunState.FillMedia,
      RunState.NamesMayDifferOnlyInCase,
      RunState.WantGraftList,
      RunState.CountDiscRecords,
      RunState.DiscLayout,
      {RunState.ClusterBytes, RunState.VolumeIsFat, RunState.DirectoriesAboveDest,
       RunState.VolumeFreeEntries},
      MostRecordHeadBytes(CommonRecordHead(), RunState.LabelGiven, RunState.MediaWanted)};
  RunState.Plan = PlanSelection(list, policy, forms);
  if (const int64_t n = RunState.Plan.UncopyableFor(TCannotCopy::kTooLargeForFat); n > 0) {
    RunState.FormatWarnings.push_back(
        "Warning: " + std::to_string(n) + (n == 1 ? " file is" : " files are") +
        " 4 GiB or more, which the destination's FAT file system holds none of; see \"Script "
        "cannot copy file\" in logfile.txt");
  }
  const TMediaPlan& plan = RunState.Plan;
  TDateTimeTexts dates(Platform::Current().LocaleSettings());
  for (size_t m = 0; m < plan.Media.size(); ++m) {
    const TMediumPlan& medium = plan.Media[m];
    WriteSelectionLog(plan, m, list, RunState.CapacityBlocks, dates, RunState.LogFile);
    if (RunState.CountDiscRecords && medium.Files > 0) {
      RunState.LogFile.WriteLn(
          DiscRecordsLine(medium, FixedDiscSectors(RunState.DiscLayout), RunState.DiscLayout));
    }
    if (RunState.ClusterBytes > 0 && medium.Files > 0) {
      RunState.LogFile.WriteLn(ClustersLine(medium, RunState.ClusterNote));
    }
    if (medium.Files == 0) {
      // The plan ends with a medium that took nothing: none at all refuses the run.
      if (m == 0) RefuseRun(medium);
      RunState.LogFile.WriteLn(NothingFitsLine(medium));
      break;
    }
    RunState.LogFile.WriteLn(OldestLine(medium, dates));
    TMedium& made = *RunState.Scripts.Media.emplace_back(std::make_unique<TMedium>(medium.Number));
    made.Id = NewMediumId();
    made.Label =
        MediumLabel(RunState.LabelGiven, RunState.MediaWanted > 1, RunState.Planned, medium.Number);
  }
  Console().WriteLn(OldestLine(plan.Media.front(), dates));
  WriteMediaScripts(forms);
}

}  // namespace veltrix
