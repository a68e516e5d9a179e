#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "main/own_command_line.h"
#include "main/run.h"
#include "main/run_state.h"
#include "main/warnings.h"
#include "records/log_lines.h"
#include "select/graft_list.h"
#include "select/script.h"
#include "select/volume_label.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

const TMediumPlan& PlanOf(const TMedium& medium) {
  return RunState.Plan.Media[static_cast<size_t>(medium.Number - 1)];
}

// The console's line of a medium: its script and label, its files, its size and the share of the
// capacity it takes, and the times it spans, as dates write them.
void WriteMediumLine(const TMedium& made, const TLocaleSettings& dates) {
  const TMediumPlan& medium = PlanOf(made);
  std::string line = MediumFileName(kScriptName, medium.Number) + ": " +
                     std::to_string(medium.Files) + (medium.Files == 1 ? " file, " : " files, ");
  AppendCommaized(line, CheckedMul<int64_t>(medium.Blocks, 2));
  line += "K of ";
  AppendCommaized(line, CheckedMul<int64_t>(RunState.CapacityBlocks, 2));
  line += "K (";
  line += std::to_string(PercentOfCapacity(medium));
  line += " %), newest ";
  AppendDateTimeText(line, medium.Newest, dates);
  line += ", oldest ";
  AppendDateTimeText(line, medium.Oldest, dates);
  line += "; label \"" + made.Label + "\"";
  Console().WriteLn(line);
}

}  // namespace

void WriteSummary() {
  // The texts are made before any line is written: an overflow writes none.
  const std::string availableKbytes = Commaize(CheckedMul<int64_t>(RunState.CapacityBlocks, 2));
  // The run's line, with what its first medium takes; then a line for each medium after it.
  bool first = true;
  for (const auto& medium : RunState.Scripts.Media) {
    const TMediumPlan& plan = PlanOf(*medium);
    RunState.LogFile.WriteLn(
        first
            ? RunTotalsLine(RunState.DirRecCount, RunState.DirRecMax, plan.Blocks, availableKbytes)
            : MediumTotalsLine(plan.Number, plan.Files, plan.Blocks, availableKbytes));
    first = false;
  }
  const TLocaleSettings dates = Platform::Current().LocaleSettings();
  for (const auto& medium : RunState.Scripts.Media) WriteMediumLine(*medium, dates);
  WriteRunWarnings();
  if (RunState.ClusterBytes > 0) {
    Console().WriteLn("Each file and directory was counted " + RunState.ClusterNote);
  }
  // Each medium whose path list was written: the command that makes its image, told once the
  // list is published.
  std::vector<std::string> imageLines;
  for (const TSideFile& side : RunState.Scripts.SideFiles) {
    if (side.FinalName == MediumFileName(kGraftListName, side.Medium)) {
      const TMedium& medium = *RunState.Scripts.Media[static_cast<size_t>(side.Medium - 1)];
      imageLines.push_back("The image of medium " + std::to_string(side.Medium) + ": " +
                           GraftImageCommand(side.Medium, DiscVolumeLabel(medium.Label)));
      const std::string device = GetSwitchValueText('B');
      imageLines.push_back("Burn it to a disc: " +
                           BurnCommand(side.Medium, device.empty() ? kDefaultBurnDevice : device));
    }
  }
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  // The final message says that every script stands: it follows their publishing, which leaves
  // all or none.
  PublishScripts(RunState.Scripts, Platform::Current());
  for (const std::string& line : imageLines) Console().WriteLn(line);
  Console().WriteLn(
      "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the "
      "copy operation");
  // A stop asked for while these last lines were written leaves no script all the same.
  CheckInterrupt();
}

}  // namespace veltrix
