#include "util/warnings.h"

#include <string>

#include "util/checked.h"
#include "util/datetime.h"
#include "util/runstate.h"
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
  int64_t names = n;
  for (const TMediumPlan& medium : RunState.Plan.Media) {
    for (const TPlanStep& step : medium.Steps) {
      if (step.Reason == TCannotCopy::kTooLargeForFat) --names;
    }
  }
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

// What no medium took for lack of room.
void WarnOfFilesNotTaken() {
  const int64_t files = RunState.Plan.NotTakenFiles;
  if (files == 0) return;
  std::string line = "Warning: " + Counted(files, "file", "files") + ", " +
                     Kbytes(RunState.Plan.NotTakenBlocks) + (files == 1 ? ", was" : ", were") +
                     " not taken for lack of room";
  if (int64_t larger = RunState.Plan.LargerThanMediumFiles; larger > 0) {
    line +=
        " (" + std::to_string(larger) + (larger == 1 ? " is" : " are") + " larger than a medium)";
  }
  if (!RunState.Plan.FirstNotTaken.empty()) {
    line += "; the first that did not fit: \"" + RunState.Plan.FirstNotTaken + "\", " +
            Kbytes(RunState.Plan.FirstNotTakenBlocks);
    // One large file may end a medium that older files would fill: /F goes on past it.
    if (const int32_t ended = RunState.Plan.FirstNotTakenEnded; ended > 0) {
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
    AppendDateTimeText(line, RunState.FirstFutureTime);
    console.WriteLn(line);
  }
  for (const std::string& warning : RunState.FormatWarnings) console.WriteLn(warning);
  WarnOfFilesNoScriptCopies();
  WarnOfFilesNotTaken();
}

}  // namespace veltrix
