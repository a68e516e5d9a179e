#include <string>

#include "main/run.h"
#include "select/script.h"
#include "select/selection.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/runstate.h"
#include "util/text.h"
#include "util/warnings.h"

namespace veltrix {

namespace {

// The console's line of a medium: its script, its files, its size and the times it spans.
void WriteMediumLine(TMediumView medium) {
  std::string line = MediumFileName(kScriptName, medium.Number) + ": " +
                     std::to_string(medium.SelectedFiles) +
                     (medium.SelectedFiles == 1 ? " file, " : " files, ");
  AppendCommaized(line, CheckedMul<int64_t>(medium.SelectedBlocks, 2));
  line += "K, newest ";
  AppendDateTimeText(line, medium.NewestTaken);
  line += ", oldest ";
  AppendDateTimeText(line, medium.OldestTaken);
  Console().WriteLn(line);
}

}  // namespace

void WriteSummary() {
  RunState.SelectedKbytes = CheckedMul<int64_t>(RunState.SelectedBlocks, 2);
  std::string selectedKbytes = Commaize(RunState.SelectedKbytes);
  std::string availableKbytes = Commaize(CheckedMul<int64_t>(RunState.CapacityBlocks, 2));
  RunState.LogFile.WriteLn("Alloc:" + std::to_string(RunState.DirRecCount) +
                           "   max: " + std::to_string(RunState.DirRecMax) +
                           "  Total Blocks: " + std::to_string(RunState.SelectedBlocks) +
                           "   Total Kbytes: " + selectedKbytes +
                           "K  Available Kbytes: " + availableKbytes + "K");
  for (auto& medium : RunState.FurtherMedia) {
    RunState.LogFile.WriteLn(
        "Medium " + std::to_string(medium->Number) +
        ": Files: " + std::to_string(medium->SelectedFiles) +
        "  Total Blocks: " + std::to_string(medium->SelectedBlocks) +
        "   Total Kbytes: " + Commaize(CheckedMul<int64_t>(medium->SelectedBlocks, 2)) +
        "K  Available Kbytes: " + availableKbytes + "K");
  }
  if (RunState.MediaWanted > 1) {
    for (TMediumView medium : MadeMedia()) WriteMediumLine(medium);
  }
  WriteRunWarnings();
  Console().WriteLn(
      "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the "
      "copy operation");
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  PublishScripts();
}

}  // namespace veltrix
