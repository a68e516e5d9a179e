#include "main/warnings.h"

#include <string>
#include <string_view>

#include "main/run_state.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/text.h"

namespace veltrix {

namespace {

std::string Counted(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Kbytes(int64_t blocks) {
  return Commaize(CheckedMul<int64_t>(blocks, 2)) + "K";
}

// Files the script cannot copy. On a system with a shell of its own (Linux) its user runs the .sh,
// which copies the same files: the line says why in that user's words. A file FAT cannot hold for
// its size has a line of its own.
void WarnOfFilesNoScriptCopies() {
  const int64_t n = RunState.Plan.Uncopyable;
  if (n == 0) return;
  if (Platform::Current().NativePath(RunState.SourcePath).empty()) {
    Console().WriteLn(
        "Warning: " + Counted(n, "file cannot", "files cannot") +
        " be copied by VeltrixCopy.cmd; see \"Script cannot copy file\" in logfile.txt");
    return;
  }
  const int64_t names = n - RunState.Plan.UncopyableFor(TCannotCopy::kTooLargeForFat);
  if (names == 0) return;
  Console().WriteLn("Warning: " + Counted(names, "file is", "files are") +
                    " on no medium: Windows and its discs cannot hold " +
                    (names == 1 ? "its name or path" : "their names or paths") +
                    " (a ':', '?' or '|', a name ending in a dot, a device name, two names alike "
                    "but for letter case, a path too long, a character the command interpreter's "
                    "code page lacks where no wildcard picks the file alone); see \"Script cannot "
                    "copy file\" in logfile.txt");
}

// Links the scan did not follow: what they lead to is on no medium.
void WarnOfLinksNotFollowed() {
  const int64_t toDirectories = RunState.LinksToDirectories;
  const int64_t dangling = RunState.DanglingLinks;
  const int64_t n = CheckedAdd(toDirectories, dangling);
  if (n == 0) return;
  std::string kinds;
  if (toDirectories > 0) {
    kinds = std::to_string(toDirectories) +
            (toDirectories == 1 ? " to a directory" : " to directories");
  }
  if (dangling > 0) {
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(dangling) + " leading nowhere";
  }
  Console().WriteLn("Warning: " + Counted(n, "link was", "links were") + " not followed (" + kinds +
                    "), and what " + (n == 1 ? "it leads" : "they lead") +
                    " to is on no medium; see \"Link not followed\" in logfile.txt");
}

// What the last medium had too little of for the files it did not take: its room, or what its
// records hold beside what it took.
std::string_view LackOf(TCannotCopy reason) {
  switch (reason) {
    case TCannotCopy::kImageDirectoryFull:
      return "directory entries on the disc image";
    case TCannotCopy::kNoEntryLeft:
      return "entries (inodes) on the volume";
    default:
      return "room";
  }
}

// A line of files no medium took for lack of one thing: how many, their size, the first that did
// not fit, and where it ended the last medium almost empty while /F would take more, the remedy.
void WarnOfFilesLacking(TCannotCopy reason, int64_t files, int64_t blocks, int64_t larger,
                        const std::string& first, int64_t firstBlocks, int32_t ended) {
  if (files == 0) return;
  std::string line = "Warning: " + Counted(files, "file", "files") + ", " + Kbytes(blocks) +
                     (files == 1 ? ", was" : ", were") + " not taken for lack of ";
  line += LackOf(reason);
  if (larger > 0) {
    line +=
        " (" + std::to_string(larger) + (larger == 1 ? " is" : " are") + " larger than a medium)";
  }
  if (!first.empty()) {
    line += "; the first that did not fit: \"" + first + "\", " + Kbytes(firstBlocks);
    // One file may end a medium that older files would fill: /F goes on past it.
    if (ended > 0) {
      const int64_t percent =
          PercentOfCapacity(RunState.Plan.Media[static_cast<size_t>(ended - 1)]);
      if (percent < kFullPercent && RunState.Plan.FillingWouldTakeMore) {
        line += "; it ended medium " + std::to_string(ended) + " at " + std::to_string(percent) +
                " % of its capacity, and /F would fill it past that file";
      }
    }
  }
  Console().WriteLn(line);
}

// What no medium took for lack of room, then for lack of what the last medium's records hold.
void WarnOfFilesNotTaken() {
  const TMediaPlan& plan = RunState.Plan;
  WarnOfFilesLacking(TCannotCopy::kNone, plan.NotTakenFiles, plan.NotTakenBlocks,
                     plan.LargerThanMediumFiles, plan.FirstNotTaken, plan.FirstNotTakenBlocks,
                     plan.FirstNotTakenEnded);
  for (const TNotHeld& held : plan.NotHeld) {
    WarnOfFilesLacking(held.Reason, held.Files, held.Blocks, 0, held.First, held.FirstBlocks,
                       held.Ended);
  }
}

}  // namespace

int64_t PercentOfCapacity(const TMediumPlan& medium) {
  const int64_t taken = CheckedAdd(medium.Blocks, medium.RecordBlocks);
  return RunState.CapacityBlocks > 0 ? CheckedMul(taken, int64_t{100}) / RunState.CapacityBlocks
                                     : 0;
}

void WriteRunWarnings() {
  TTextFile& console = Console();
  for (const std::string& warning : RunState.SwitchWarnings) console.WriteLn(warning);
  if (RunState.DefaultCapacity) {
    console.WriteLn("Capacity: " + std::to_string(RunState.CapacityBlocks) + " blocks, " +
                    Kbytes(RunState.CapacityBlocks) + ", the default (/Snnn sets nnn megabytes)");
  }
  for (const std::string& note : RunState.CatalogNotes) console.WriteLn(note);
  if (int64_t n = RunState.UnlistableDirectories; n > 0) {
    console.WriteLn("Warning: " + Counted(n, "directory", "directories") +
                    " could not be listed, and the files not listed are on no medium; see "
                    "\"Cannot list directory\" in logfile.txt");
  }
  WarnOfLinksNotFollowed();
  if (const auto& unmatched = RunState.ExcludeEntriesUnmatched; !unmatched.empty()) {
    std::string line =
        "Warning: " +
        Counted(static_cast<int64_t>(unmatched.size()), "exclude entry", "exclude entries") +
        " matched no directory:";
    for (const std::string& entry : unmatched) line += " \"" + entry + "\"";
    console.WriteLn(line);
  }
  if (RunState.DestinationInsideSource) {
    console.WriteLn("Warning: the destination \"" + RunState.DestPath +
                    "\" is inside the source: the next run would back the backup up, unless an "
                    "exclude list names it");
  }
  if (int64_t n = RunState.FutureFiles; n > 0) {
    std::string line = "Warning: " + Counted(n, "file is", "files are") +
                       " dated more than a day after this computer's clock, and planned by that "
                       "date; the first: \"" +
                       RunState.FirstFutureFile + "\", ";
    AppendDateTimeText(line, RunState.FirstFutureTime, Platform::Current().LocaleSettings());
    console.WriteLn(line);
  }
  for (const std::string& warning : RunState.FormatWarnings) console.WriteLn(warning);
  WarnOfFilesNoScriptCopies();
  WarnOfFilesNotTaken();
}

}  // namespace veltrix
