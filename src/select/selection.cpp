#include "select/selection.h"

#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/case_fold.h"
#include "select/batchtext.h"
#include "select/script.h"
#include "select/wildcard_script.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/destination.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/script_syntax.h"
#include "util/text.h"
#include "util/warnings.h"

namespace veltrix {

namespace {

constexpr const char* kNothingFits =
    "Error - not even one file was able to fit - check /S parameter";

void AppendAddingLine(std::string& line, const TListItem& item, std::string_view path,
                      int64_t totalKbytes) {
  line += "adding: (";
  AppendDateTimeText(line, item.FileTime);
  line += ") \"";
  line += path;
  line += "\"    ";
  AppendCommaized(line, item.Blocks);
  line += " blocks (";
  AppendCommaized(line, CheckedMul<int64_t>(item.Blocks, 2));
  line += "Kbytes)  ";
  AppendCommaized(line, totalKbytes);
  line += "K total";
}

// What the selection needs of one source directory, made once per directory rather than once per
// file: the script texts of the directory and of its destination (empty when the script cannot
// name either), or the wildcards that reach it, their lengths, and whether it has been added to
// SourceDirList.
struct TSourceDirTexts {
  // Why the script cannot copy a file of this directory, whatever its name; empty when it can.
  std::string_view Unnameable;
  std::string Source;  // the directory part, as the script writes it
  std::string Dest;    // its destination directory, as the script writes it
  // Where the script reaches the directory through wildcards only: how.
  std::unique_ptr<TPatternPath> Patterns;
  size_t SourceLength = 0;
  size_t DestLength = 0;
  int32_t ListedIn = 0;  // the medium whose SourceDirList has it last
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using TSourceDirs = std::unordered_map<std::string, TSourceDirTexts, TextHash, std::equal_to<>>;

TSourceDirTexts MakeSourceDirTexts(std::string_view dir) {
  TSourceDirTexts texts;
  std::string dest = MapToDestDir(dir);
  // The destination's components below DestPath are those of the source below SourcePath.
  texts.Unnameable = WhyCannotAddressPath(dir);
  if (texts.Unnameable.empty() &&
      (!AppendBatchText(texts.Source, dir) || !AppendBatchText(texts.Dest, dest))) {
    auto patterns = std::make_unique<TPatternPath>();
    texts.Unnameable = MakePatternPath(dir, AddBackslash(RunState.SourcePath), *patterns);
    if (texts.Unnameable.empty()) texts.Patterns = std::move(patterns);
  }
  texts.SourceLength = Utf16Length(dir);
  texts.DestLength = Utf16Length(dest);
  return texts;
}

// The texts of dir, the directory part of an entry with number dirNumber. Found first by number,
// which needs no hash of the text; directories apart in the list are still found by text.
TSourceDirTexts& SourceDirTexts(TSourceDirs& dirs, std::vector<TSourceDirTexts*>& byNumber,
                                uint32_t dirNumber, std::string_view dir) {
  TSourceDirTexts*& known = byNumber[dirNumber];
  if (known == nullptr) {
    auto it = dirs.find(dir);
    if (it == dirs.end()) it = dirs.emplace(std::string(dir), MakeSourceDirTexts(dir)).first;
    known = &it->second;  // the map never moves what it holds
  }
  return *known;
}

// The command that copies item, of path, in the directory dir that dirTexts tells of, into its
// destination: copy, or xcopy for a hidden or system file, which copy does not see; a block that
// reaches it through wildcards where the script cannot write its path. Empty when the script
// cannot copy the file, with the reason.
std::string_view AppendCopyLine(std::string& line, const TListItem& item, std::string_view path,
                                std::string_view dir, const TSourceDirTexts& dirTexts) {
  if (!dirTexts.Unnameable.empty()) return dirTexts.Unnameable;
  if (std::string_view why = WhyCannotAddressName(item.Name()); !why.empty()) return why;
  size_t nameLength = Utf16Length(item.Name());
  if (dirTexts.SourceLength + nameLength > kMaxScriptPath) return kPathTooLong;
  if (dirTexts.DestLength > kMaxScriptDirectory ||
      dirTexts.DestLength + 1 + nameLength > kMaxScriptPath) {
    return kDestinationTooLong;
  }
  const bool xcopy = item.HiddenOrSystem;
  std::string name;
  const bool inBlock = dirTexts.Patterns != nullptr;
  bool namePattern = !AppendBatchText(name, item.Name()) ||
                     (inBlock && item.Name().find('%') != std::string_view::npos);
  if (namePattern) {
    if (!IsWindowsPath(item.Name())) return kCannotReadBack;
    name.clear();
    if (std::string_view why = MakeFilePattern(dir, item.Name(), inBlock, name); !why.empty()) {
      return why;
    }
  }
  if (namePattern || dirTexts.Patterns) {
    line += PatternCopyBlock(path, dirTexts.Patterns.get(), dirTexts.Source, dirTexts.Dest, name,
                             xcopy);
    return {};
  }
  AppendCopyCommand(line, xcopy ? TCopyKind::kXcopy : TCopyKind::kCopy, dirTexts.Source + name,
                    dirTexts.Dest);
  return {};
}

// The names a medium has taken, folded as Windows' file systems fold them: its files' paths and
// the directories above them. Kept only when the scan saw names that may be one.
struct TTakenNames {
  std::unordered_set<std::string> Files;
  std::unordered_set<std::string> Dirs;
};

constexpr std::string_view kSameFileName =
    "another file of the medium has the same name but for letter case";
constexpr std::string_view kSameDirectoryName =
    "a directory of the medium has the same name but for letter case";
constexpr std::string_view kDirectorySameAsFile =
    "a directory in its path has the same name as another file of the medium but for letter case";

// Why a medium that took taken cannot also take the file dir + name: every medium Windows writes
// keeps one of two names that differ only in letter case, so one copy would overwrite the other,
// or land in a directory instead of beside it. Empty when it can, with folded the file's path
// folded and foldedDir the length of its directory part there.
std::string_view WhyNamesClash(const TTakenNames& taken, std::string_view dir,
                               std::string_view name, std::string& folded, size_t& foldedDir) {
  folded.clear();
  AppendCaseFolded(folded, dir);
  foldedDir = folded.size();
  AppendCaseFolded(folded, name);
  if (taken.Files.contains(folded)) return kSameFileName;
  if (taken.Dirs.contains(folded)) return kSameDirectoryName;
  for (size_t end = folded.find('\\'); end < foldedDir; end = folded.find('\\', end + 1)) {
    if (taken.Files.contains(folded.substr(0, end))) return kDirectorySameAsFile;
  }
  return {};
}

void RecordTakenName(TTakenNames& taken, const std::string& folded, size_t foldedDir) {
  taken.Files.insert(folded);
  // From the deepest directory up; one already there has its ancestors there too.
  for (size_t end = foldedDir; end > 0;) {
    end = folded.rfind('\\', end - 1);
    if (end == std::string::npos || end == 0 || !taken.Dirs.insert(folded.substr(0, end)).second) {
      break;
    }
  }
}

// The line of the first file that does not fit; of one that fits no medium at all with
// neverFits.
std::string CouldNotIncludeLine(const TListItem& item, std::string_view path,
                                bool neverFits = false) {
  // 64-bit kilobytes, so that a file of any size is reported as it is.
  std::string line =
      neverFits ? "Larger than a medium, left out: file \"" : "Couldn't include file \"";
  line += path;
  line += "\", size: ";
  AppendCommaized(line, CheckedMul<int64_t>(item.Blocks, 2));
  line += "Kbytes";
  return line;
}

// What the media share as their selections go on: the scripts' texts of each source directory.
struct TSelectionTexts {
  TSourceDirs Dirs;
  std::vector<TSourceDirTexts*> ByNumber;
};

// What became of an entry a medium looked at.
enum class TLook {
  kTaken,
  kLeftOut,     // on no medium: the script cannot copy it, or it is larger than any medium
  kDoesNotFit,  // larger than the room the medium has left
};

// One medium's selection as it goes on: the medium, and what it has taken so far.
class TMediumSelection {
 public:
  TMediumSelection(TMediumView medium, TSelectionTexts& texts) : medium_(medium), texts_(texts) {}

  // Takes entry i when it fits the medium's room and the script can copy it. A file larger than
  // the medium itself is left out with its line where another medium may take the files after it
  // (several media, or fill mode); the caller writes the line of a file that does not fit.
  TLook Look(size_t i);
  // The path of entry i, made in a string the selection keeps for it: made only for a line, so
  // that a file passed over costs no more than its fit test.
  const std::string& Path(size_t i) {
    path_.clear();
    RunState.FileList->AppendPathName(path_, *(*RunState.FileList)[i]);
    return path_;
  }

 private:
  TMediumView medium_;
  TSelectionTexts& texts_;
  // Each line and path is built here, so that it needs no allocation of its own.
  std::string line_;
  std::string path_;
  std::string folded_;
  size_t foldedDir_ = 0;
  TTakenNames taken_;
};

TLook TMediumSelection::Look(size_t i) {
  CheckInterrupt();
  const TList& list = *RunState.FileList;
  TListItem* item = list[i];
  if (RunState.CapacityBlocks < CheckedAdd(medium_.SelectedBlocks, item->Blocks)) {
    bool neverFits =
        (RunState.MediaWanted > 1 || RunState.FillMedia) && item->Blocks > RunState.CapacityBlocks;
    if (!neverFits) return TLook::kDoesNotFit;
    Path(i);
    RunState.LogFile.WriteLn(CouldNotIncludeLine(*item, path_, true));
    RunState.LargerThanMediumFiles = CheckedAdd(RunState.LargerThanMediumFiles, int64_t{1});
    RunState.NotTakenFiles = CheckedAdd(RunState.NotTakenFiles, int64_t{1});
    RunState.NotTakenBlocks = CheckedAdd(RunState.NotTakenBlocks, item->Blocks);
    return TLook::kLeftOut;
  }
  Path(i);
  std::string_view dir = list.DirectoryOf(*item);
  TSourceDirTexts& dirTexts = SourceDirTexts(texts_.Dirs, texts_.ByNumber, item->DirNumber, dir);
  line_.clear();
  std::string_view reason = AppendCopyLine(line_, *item, path_, dir, dirTexts);
  const bool namesMayClash = RunState.NamesMayDifferOnlyInCase;
  if (reason.empty() && namesMayClash) {
    reason = WhyNamesClash(taken_, dir, item->Name(), folded_, foldedDir_);
  }
  if (!reason.empty()) {
    // A command that names another file, or none, or fails, would not copy this one: the file
    // is left out, takes no room, and the log says so.
    RunState.UncopyableFiles = CheckedAdd(RunState.UncopyableFiles, int64_t{1});
    line_ = kCannotCopyLineStart;
    line_ += path_;
    line_ += "\": ";
    line_ += reason;
    RunState.LogFile.WriteLn(line_);
    return TLook::kLeftOut;
  }
  medium_.SelectedBlocks = CheckedAdd(medium_.SelectedBlocks, item->Blocks);
  medium_.CopyCmdFile.WriteLn(line_);
  if (namesMayClash) RecordTakenName(taken_, folded_, foldedDir_);
  int64_t totalKbytes = CheckedMul<int64_t>(medium_.SelectedBlocks, 2);
  if (medium_.Number == 1) RunState.SelectedKbytes = totalKbytes;
  line_.clear();
  AppendAddingLine(line_, *item, path_, totalKbytes);
  RunState.LogFile.WriteLn(line_);
  // The list keeps the spelling added first, so adding the same text again would change nothing.
  if (dirTexts.ListedIn != medium_.Number) {
    medium_.SourceDirList->Add(std::string(dir));
    if (dirTexts.Patterns) {
      medium_.PatternDirBlocks.emplace_back(
          std::string(dir), PatternMakeDirBlock(MapToDestDir(dir), *dirTexts.Patterns));
    }
    dirTexts.ListedIn = medium_.Number;
  }
  item->Included = true;
  item->Medium = static_cast<uint8_t>(medium_.Number);
  if (medium_.SelectedFiles++ == 0) medium_.NewestTaken = item->FileTime;
  medium_.OldestTaken = item->FileTime;
  return TLook::kTaken;
}

// Takes entries from index from on into medium while they fit its room, and returns the index of
// the first that does not, or the list's size.
size_t SelectUntilFull(TMediumView medium, size_t from, TSelectionTexts& texts) {
  TMediumSelection selection(medium, texts);
  const TList& list = *RunState.FileList;
  for (size_t i = from; i < list.size(); ++i) {
    if (selection.Look(i) == TLook::kDoesNotFit) {
      RunState.LogFile.WriteLn(CouldNotIncludeLine(*list[i], selection.Path(i)));
      return i;
    }
  }
  return list.size();
}

// A medium in fill mode names each file it passes over in the log up to this many; the count
// covers them all. A file a medium passes over, the next medium looks at again: without a limit, a
// run of many media over many files would write a line for most files once per medium.
constexpr size_t kPassedOverLines = 1000;

// Fill mode: medium looks at each of the entries, newest first, and takes each that still fits
// its room; the others are passed over, in RunState.PassedOver, to the next medium.
void SelectFilling(TMediumView medium, const std::vector<size_t>& entries, TSelectionTexts& texts) {
  TMediumSelection selection(medium, texts);
  const TList& list = *RunState.FileList;
  std::vector<size_t> passedOver;
  std::string line;
  auto roomLeft = [&] {
    return CheckedMul<int64_t>(CheckedSub(RunState.CapacityBlocks, medium.SelectedBlocks), 2);
  };
  for (size_t i : entries) {
    if (selection.Look(i) != TLook::kDoesNotFit) continue;
    passedOver.push_back(i);
    if (passedOver.size() > kPassedOverLines) continue;
    line = "Passed over, larger than the room left (";
    AppendCommaized(line, roomLeft());
    line += "K): file \"";
    line += selection.Path(i);
    line += "\", size: ";
    AppendCommaized(line, CheckedMul<int64_t>(list[i]->Blocks, 2));
    line += "Kbytes";
    RunState.LogFile.WriteLn(line);
  }
  line = "Medium " + std::to_string(medium.Number) + " filled: ";
  AppendCommaized(line, static_cast<int64_t>(passedOver.size()));
  line += passedOver.size() == 1 ? " file passed over" : " files passed over";
  if (passedOver.size() > kPassedOverLines) {
    line += " (the first ";
    AppendCommaized(line, static_cast<int64_t>(kPassedOverLines));
    line += " named above)";
  }
  line += ", ";
  AppendCommaized(line, roomLeft());
  line += "K of room left";
  RunState.LogFile.WriteLn(line);
  RunState.PassedOver = std::move(passedOver);
}

// Selects medium's files: in fill mode from the entries the medium before passed over (every
// entry for the first), otherwise from the first entry the medium before could not take.
void SelectMedium(TMediumView medium, TSelectionTexts& texts) {
  if (!RunState.FillMedia) {
    RunState.SelectionEnd = SelectUntilFull(medium, RunState.SelectionEnd, texts);
    return;
  }
  RunState.SelectionEnd = RunState.FileList->size();  // no medium ends at a file here
  std::vector<size_t> entries = std::move(RunState.PassedOver);
  if (medium.Number == 1) {
    entries.resize(RunState.FileList->size());
    std::iota(entries.begin(), entries.end(), size_t{0});
  }
  SelectFilling(medium, entries, texts);
}

// Whether files are left for a further medium.
bool FilesLeft() {
  return RunState.FillMedia ? !RunState.PassedOver.empty()
                            : RunState.SelectionEnd < RunState.FileList->size();
}

// Made by the first medium's selection, used by the further media's and released after them.
std::unique_ptr<TSelectionTexts> selectionTexts;

// The files no medium made could take for lack of room: after the last medium, from the first
// that did not fit; in fill mode, those the last medium passed over.
void NoteFilesNotTaken() {
  const TList& list = *RunState.FileList;
  auto note = [&](size_t i) {
    if (RunState.FirstNotTaken.empty()) {
      list.AppendPathName(RunState.FirstNotTaken, *list[i]);
      RunState.FirstNotTakenBlocks = list[i]->Blocks;
    }
    RunState.NotTakenFiles = CheckedAdd(RunState.NotTakenFiles, int64_t{1});
    RunState.NotTakenBlocks = CheckedAdd(RunState.NotTakenBlocks, list[i]->Blocks);
  };
  for (size_t i = RunState.SelectionEnd; i < list.size(); ++i) note(i);
  for (size_t i : RunState.PassedOver) note(i);
}

[[noreturn]] void RefuseRun() {
  NoteFilesNotTaken();
  WriteRunWarnings();
  Console().WriteLn(kNothingFits);
  RunState.LogFile.WriteLn(kNothingFits);
  RunState.FileList.reset();
  RunState.SourceDirList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
  RunState.LogFile.Close();
  RunState.ListFile.Close();
  PublishScripts();  // the first medium's, empty
  StopRun(1);
}

}  // namespace

int CompareByTimeDesc(const TListItem& a, const TListItem& b) {
  if (a.FileTime > b.FileTime) return -1;
  return a.FileTime == b.FileTime ? 0 : 1;
}

std::string MapToDestDir(std::string_view dir) {
  return DestinationDirectory(RunState.DestPath, dir);
}

void SelectNewest() {
  Console().WriteLn("\r\nSorting Files by time...");
  SortFileList(*RunState.FileList, CompareByTimeDesc);

  RunState.SelectedBlocks = 0;
  RunState.CopyCmdFile.Create();
  RunState.ScriptFile.Create();
  RunState.LogFile.WriteLn(
      "\r\n-------------Processing Sorted List newest to oldest-----------\r\n");

  selectionTexts = std::make_unique<TSelectionTexts>();
  selectionTexts->ByNumber.resize(RunState.FileList->DirCount());
  RunState.SelectionEnd = 0;
  SelectMedium(FirstMedium(), *selectionTexts);
  RunState.CopyCmdFile.Close();

  if (RunState.SelectedFiles == 0) RefuseRun();

  RunState.OldestText = DateTimeText(RunState.OldestTaken);
  std::string oldest = "Oldest Date/Time included in Sort File: " + RunState.OldestText;
  RunState.LogFile.WriteLn(oldest);
  Console().WriteLn(oldest);
}

void SelectFurtherMedia() {
  for (int32_t m = 2; m <= RunState.MediaWanted && FilesLeft(); ++m) {
    auto& medium = *RunState.FurtherMedia.emplace_back(std::make_unique<TMedium>(m));
    medium.SourceDirList = std::make_unique<TStringList>();
    medium.CopyCmdFile.Create();
    medium.ScriptFile.Create();
    RunState.LogFile.WriteLn("\r\n-------------Medium " + std::to_string(m) +
                             ": Processing Sorted List newest to oldest-----------\r\n");
    SelectMedium(ViewOf(medium), *selectionTexts);
    medium.CopyCmdFile.Close();
    if (medium.SelectedFiles == 0) {
      // What was left fits no medium, or cannot be copied: no medium for it.
      RunState.LogFile.WriteLn("Medium " + std::to_string(m) + ": no file was able to fit");
      DiscardMedium(medium);
      RunState.FurtherMedia.pop_back();
      break;
    }
    RunState.LogFile.WriteLn("Oldest Date/Time included in medium " + std::to_string(m) + ": " +
                             DateTimeText(medium.OldestTaken));
  }
  selectionTexts.reset();
  NoteFilesNotTaken();
}

}  // namespace veltrix
