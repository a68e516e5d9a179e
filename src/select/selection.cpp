#include "select/selection.h"

#include <optional>
#include <unordered_map>

#include "main/runstate.h"
#include "select/batchtext.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr const char* kNothingFits =
    "Error - not even one file was able to fit - check /S parameter";

std::string AddingLine(const TListItem& item) {
  return "adding: (" + DateTimeText(item.FileTime) + ") \"" + item.PathName + "\"    " +
         Commaize(item.Blocks) + " blocks (" + Commaize(CheckedMul<int64_t>(item.Blocks, 2)) +
         "Kbytes)  " + Commaize(RunState.SelectedKbytes) + "K total";
}

// The script text of each source directory's destination, made once per directory rather than
// once per file.
using TDestTexts = std::unordered_map<std::string, std::optional<std::string>>;

const std::optional<std::string>& DestText(TDestTexts& texts, const std::string& dir) {
  auto it = texts.find(dir);
  if (it == texts.end()) it = texts.emplace(dir, BatchQuotedText(MapToDestDir(dir))).first;
  return it->second;
}

// The copy command of an entry; nothing when the script cannot name the file or its destination.
std::optional<std::string> CopyLine(const TListItem& item, const std::optional<std::string>& dest) {
  std::optional<std::string> source = BatchQuotedText(item.PathName);
  if (!source || !dest) return std::nullopt;
  return "copy " + *source + "    " + *dest;
}

std::string CouldNotIncludeLine(const TListItem& item) {
  // 64-bit kilobytes, so that a file of any size is reported as it is.
  return "Couldn't include file \"" + item.PathName +
         "\", size: " + Commaize(CheckedMul<int64_t>(item.Blocks, 2)) + "Kbytes";
}

[[noreturn]] void RefuseRun() {
  Console().WriteLn(kNothingFits);
  RunState.LogFile.WriteLn(kNothingFits);
  RunState.FileList.reset();
  RunState.SourceDirList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  RunState.ScriptFile.Close();
  StopRun(1);
}

}  // namespace

int CompareByTimeDesc(const TListItem& a, const TListItem& b) {
  if (a.FileTime > b.FileTime) return -1;
  return a.FileTime == b.FileTime ? 0 : 1;
}

std::string DirectoryPart(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != ':') --end;
  return path.substr(0, end);
}

std::string MapToDestDir(const std::string& dir) {
  std::string result = RunState.DestPath;
  if (result.empty() || result.back() != '\\') result += '\\';
  if (dir.size() > 3) result.append(dir, 3);
  if (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

void SelectNewest() {
  Console().WriteLn("\r\nSorting Files by time...");
  SortFileList(*RunState.FileList, CompareByTimeDesc);

  RunState.SelectedBlocks = 0;
  RunState.CopyCmdFile.Create();
  RunState.ScriptFile.Create();
  RunState.LogFile.WriteLn(
      "\r\n-------------Processing Sorted List newest to oldest-----------\r\n");

  const TListItem* lastTaken = nullptr;
  TDestTexts destTexts;
  for (const auto& item : *RunState.FileList) {
    RunState.SelectedBlocks = CheckedAdd(RunState.SelectedBlocks, item->Blocks);
    if (RunState.CapacityBlocks < RunState.SelectedBlocks) {
      RunState.SelectedBlocks = CheckedSub(RunState.SelectedBlocks, item->Blocks);
      RunState.LogFile.WriteLn(CouldNotIncludeLine(*item));
      break;
    }
    std::string dir = DirectoryPart(item->PathName);
    std::optional<std::string> copyLine = CopyLine(*item, DestText(destTexts, dir));
    if (!copyLine) {
      // A command that names another file, or none, would copy the wrong thing: the file is
      // left out, and the log says so.
      RunState.SelectedBlocks = CheckedSub(RunState.SelectedBlocks, item->Blocks);
      RunState.LogFile.WriteLn("Script cannot copy file \"" + item->PathName +
                               "\": the command interpreter cannot read its path back");
      continue;
    }
    RunState.CopyCmdFile.WriteLn(*copyLine);
    RunState.SelectedKbytes = CheckedMul<int64_t>(RunState.SelectedBlocks, 2);
    RunState.LogFile.WriteLn(AddingLine(*item));
    RunState.SourceDirList->Add(std::move(dir));
    item->Included = true;
    lastTaken = item.get();
  }
  RunState.CopyCmdFile.Close();

  if (lastTaken == nullptr) RefuseRun();

  RunState.OldestText = DateTimeText(lastTaken->FileTime);
  std::string oldest = "Oldest Date/Time included in Sort File: " + RunState.OldestText;
  RunState.LogFile.WriteLn(oldest);
  Console().WriteLn(oldest);
}

}  // namespace veltrix
