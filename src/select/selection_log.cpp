#include "select/selection_log.h"

#include "records/log_lines.h"
#include "select/cannot_copy.h"
#include "select/planner.h"
#include "util/blocks.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

// A medium in fill mode names each file it passes over in the log up to this many; the count
// covers them all. A file a medium passes over, the next medium looks at again: without a limit, a
// run of many media over many files would write a line for most files once per medium.
constexpr int64_t kPassedOverLines = 1000;

std::string Heading(const TMediumPlan& medium) {
  std::string name = medium.Number == 1 ? "" : "Medium " + std::to_string(medium.Number) + ": ";
  return "\r\n-------------" + name + "Processing Sorted List newest to oldest-----------\r\n";
}

void AppendAddingLine(std::string& line, const TListItem& item, std::string_view path,
                      int64_t totalKbytes, TDateTimeTexts& dates) {
  line += "adding: (";
  dates.Append(line, item.FileTime);
  line += ") \"";
  line += path;
  line += "\"    ";
  AppendCommaized(line, item.Blocks());
  line += " blocks (";
  AppendCommaized(line, CheckedMul<int64_t>(item.Blocks(), 2));
  line += "Kbytes)  ";
  AppendCommaized(line, totalKbytes);
  line += "K total";
}

// "<start>"<path>", size: <K>Kbytes: the first file that did not fit, one larger than a medium.
void AppendSizedLine(std::string& line, std::string_view start, const TListItem& item,
                     std::string_view path) {
  line += start;
  line += path;
  line += "\", size: ";
  // 64-bit kilobytes, so that a file of any size is reported as it is.
  AppendCommaized(line, CheckedMul<int64_t>(item.Blocks(), 2));
  line += "Kbytes";
}

}  // namespace

void WriteSelectionLog(const TMediaPlan& plan, size_t m, const TList& list, int64_t capacityBlocks,
                       TDateTimeTexts& dates, TTextFile& log) {
  const TMediumPlan& medium = plan.Media[m];
  log.WriteLn(Heading(medium));
  int64_t blocks = 0;
  int64_t passedOver = 0;
  std::string path;
  ForEachLook(plan, list, m, [&](size_t entry, const TPlanStep* step) {
    CheckInterrupt();
    const TListItem& item = *list[entry];
    if (step != nullptr && step->Kind == TStepKind::kPassedOver &&
        ++passedOver > kPassedOverLines) {
      return;
    }
    path.clear();
    list.AppendPathName(path, item);
    std::string& line = log.BeginLine();
    if (step == nullptr) {
      blocks = CheckedAdd(blocks, item.Blocks());
      AppendAddingLine(line, item, path, CheckedMul<int64_t>(blocks, 2), dates);
    } else if (step->Kind == TStepKind::kCannotCopy) {
      line += kCannotCopyLineStart;
      line += path;
      line += "\": ";
      line += CannotCopyText(step->Reason);
    } else if (step->Kind == TStepKind::kLargerThanMedium) {
      AppendSizedLine(line, "Larger than a medium, left out: file \"", item, path);
    } else if (step->Kind == TStepKind::kDidNotFit) {
      AppendSizedLine(line, "Couldn't include file \"", item, path);
      // Where the medium's records held no more, though its room might have: why.
      if (step->Reason != TCannotCopy::kNone) {
        line += ": ";
        line += CannotCopyText(step->Reason);
      }
    } else if (step->Reason != TCannotCopy::kNone) {
      line += "Passed over, ";
      line += CannotCopyText(step->Reason);
      AppendSizedLine(line, ": file \"", item, path);
    } else {
      line += "Passed over, larger than the room left (";
      const int64_t room =
          CheckedSub(CheckedSub(capacityBlocks, blocks), int64_t{step->RecordBlocks});
      AppendCommaized(line, CheckedMul<int64_t>(room, 2));
      AppendSizedLine(line, "K): file \"", item, path);
    }
    log.EndLine();
  });
  if (!medium.Filling) return;
  std::string line = "Medium " + std::to_string(medium.Number) + " filled: ";
  AppendCommaized(line, medium.PassedOver);
  line += medium.PassedOver == 1 ? " file passed over" : " files passed over";
  if (medium.PassedOver > kPassedOverLines) {
    line += " (the first ";
    AppendCommaized(line, kPassedOverLines);
    line += " named above)";
  }
  line += ", ";
  const int64_t room = CheckedSub(CheckedSub(capacityBlocks, medium.Blocks), medium.RecordBlocks);
  AppendCommaized(line, CheckedMul<int64_t>(room, 2));
  line += "K of room left";
  log.WriteLn(line);
}

std::string DiscRecordsLine(const TMediumPlan& medium, int64_t fixedBlocks, TDiscLayout layout) {
  std::string line = "File systems: ";
  AppendCommaized(line, medium.RecordBlocks);
  line += " blocks of records for the files and directories beside their ";
  AppendCommaized(line, medium.Blocks);
  line += ", and ";
  AppendCommaized(line, fixedBlocks);
  line += layout == TDiscLayout::kGraftImage
              ? " whatever the disc holds (ISO 9660, Rock Ridge and Joliet, as the printed xorriso "
                "command lays them out)"
              : " whatever the disc holds (ISO 9660, Joliet and UDF, as a disc burned from the "
                "destination)";
  return line;
}

std::string ClustersLine(const TMediumPlan& medium, const std::string& note) {
  std::string line = "Clusters: the files and directories take ";
  AppendCommaized(line, CheckedAdd(medium.Blocks, medium.RecordBlocks));
  line += " blocks, ";
  AppendCommaized(line, medium.RecordBlocks);
  line += " of them beside the files' own, counted " + note;
  return line;
}

std::string OldestLine(const TMediumPlan& medium, TDateTimeTexts& dates) {
  std::string what = medium.Number == 1 ? "Sort File" : "medium " + std::to_string(medium.Number);
  return "Oldest Date/Time included in " + what + ": " + dates.Text(medium.Oldest);
}

std::string NothingFitsLine(const TMediumPlan& medium, const std::string& freeSpaceOf,
                            int64_t capacityBlocks, int64_t clusterBytes) {
  // /SFREE took what the volume has: no other /S would help, the volume itself is full.
  if (medium.Number == 1 && !freeSpaceOf.empty()) {
    // Its entries (inodes) may run out before its room does.
    for (const TPlanStep& step : medium.Steps) {
      if (step.Reason != TCannotCopy::kNoEntryLeft) continue;
      return "Error - not even one file was able to fit - /SFREE: the volume of " + freeSpaceOf +
             " has no entry (inode) left for even one file";
    }
    std::string line =
        "Error - not even one file was able to fit - /SFREE: the stick is full, the volume of ";
    line += freeSpaceOf;
    line += " has no room for even one file (";
    AppendCommaized(line, CheckedMul<int64_t>(capacityBlocks, 2));
    line += "K free, in ";
    AppendCommaized(line, clusterBytes);
    line += "-byte clusters)";
    return line;
  }
  if (medium.Number == 1) return "Error - not even one file was able to fit - check /S parameter";
  return "Medium " + std::to_string(medium.Number) + ": no file was able to fit";
}

}  // namespace veltrix
