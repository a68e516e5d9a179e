#include <string>

#include "main/run.h"
#include "util/runstate.h"
#include "select/script.h"
#include "select/selection.h"
#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

void WriteSummary() {
  RunState.SelectedKbytes = CheckedMul<int64_t>(RunState.SelectedBlocks, 2);
  std::string selectedKbytes = Commaize(RunState.SelectedKbytes);
  std::string availableKbytes = Commaize(CheckedMul<int64_t>(RunState.CapacityBlocks, 2));
  RunState.LogFile.WriteLn("Alloc:" + std::to_string(RunState.DirRecCount) +
                           "   max: " + std::to_string(RunState.DirRecMax) +
                           "  Total Blocks: " + std::to_string(RunState.SelectedBlocks) +
                           "   Total Kbytes: " + selectedKbytes +
                           "K  Available Kbytes: " + availableKbytes + "K");
  WarnOfUncopyableFiles();
  Console().WriteLn(
      "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the "
      "copy operation");
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  PublishScript();
}

}  // namespace veltrix
