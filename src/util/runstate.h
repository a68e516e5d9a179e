// The run's process-wide state, through which the phases hand their work on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "util/filelist.h"
#include "util/stringlist.h"
#include "util/textfile.h"

namespace veltrix {

inline constexpr int64_t BLOCK_SIZE = 2048;
inline constexpr int64_t DEFAULT_CAPACITY_BLOCKS = 2285479;
inline constexpr int64_t BLOCKS_PER_MEGABYTE = 512;
inline constexpr size_t kRunFileBufferSize = 64 * 1024;
// How many media a run may make (/N): the first, and up to 98 more.
inline constexpr int32_t kMaxMedia = 99;
// The names of medium 1's scripts; MediumFileName gives the other media's.
inline constexpr const char* kScriptName = "VeltrixCopy.cmd";
inline constexpr const char* kShellScriptName = "VeltrixCopy.sh";
inline constexpr const char* kGraftListName = "VeltrixCopy.graft";
inline constexpr const char* kMediumScriptNames[] = {kScriptName, kShellScriptName, kGraftListName};
// How the log's line for a file the script cannot copy begins, the file's path and the reason
// following: the selection writes it, /V counts it.
inline constexpr std::string_view kCannotCopyLineStart = "Script cannot copy file \"";

// A medium after the first: its own copy commands, script and size report (copyfiles<m>.cmd,
// VeltrixCopy<m>.cmd, sizefile<m>.txt), filled like the first medium's.
// A file a run writes beside a medium's script (its shell script, its ISO path list): written
// whole under PartialName and closed, it takes FinalName when the medium's script takes its own.
struct TSideFile {
  int32_t Medium;
  std::string PartialName;
  std::string FinalName;
};

// An entry of a directory as its listing gave it.
struct TListedName {
  std::string Name;
  bool Directory = false;
  bool HiddenOrSystem = false;
};

// The blocks that make the destination directories a medium reaches through wildcards, by their
// source directory.
using TPatternDirBlocks = std::vector<std::pair<std::string, std::string>>;

struct TMedium {
  explicit TMedium(int32_t number);

  int32_t Number;
  int64_t SelectedBlocks = 0;
  int64_t SelectedFiles = 0;
  int32_t NewestTaken = 0;  // the packed times of its first and last file
  int32_t OldestTaken = 0;
  std::unique_ptr<TStringList> SourceDirList;
  TPatternDirBlocks PatternDirBlocks;
  bool ScriptWhole = false;
  TTextFile CopyCmdFile;
  TTextFile ScriptFile;
  TTextFile SizeFile;
};

struct TRunState {
  std::string SourcePath;  // first positional parameter, upper-cased
  std::string DestPath;    // second positional parameter, as typed
  // Media capacity in blocks; 64 bits wide so that every /S value a switch can give works.
  int64_t CapacityBlocks = 0;

  std::unique_ptr<TStringList> ExcludeList;  // only while HaveExcludeList
  bool HaveExcludeList = false;

  std::unique_ptr<TList> FileList;             // one entry for every file found
  std::unique_ptr<TStringList> SourceDirList;  // directories of the files taken
  TPatternDirBlocks PatternDirBlocks;
  std::unique_ptr<TStringList> MakeDirList;  // destination directories to create

  int32_t Level = 0;        // depth of the directory being listed
  int32_t DirRecCount = 0;  // pending-subdirectory records alive
  int32_t DirRecMax = 0;    // the most that were ever alive at once

  int64_t SelectedBlocks = 0;
  int64_t SelectedKbytes = 0;
  int64_t SelectedFiles = 0;
  int32_t NewestTaken = 0;  // the packed times of the first and the last file taken
  int32_t OldestTaken = 0;
  int64_t UncopyableFiles = 0;  // left out because the script cannot copy them
  // What the console's warnings before the final message (or the refusal) tell of.
  std::vector<std::string> SwitchWarnings;  // a switch value not used, and what was used instead
  bool DefaultCapacity = false;             // no /S: the capacity in use is said all the same
  int64_t UnlistableDirectories = 0;        // not listed, or listed only in part
  std::unordered_set<std::string> ExcludeEntriesMatched;  // while the scan runs
  std::vector<std::string> ExcludeEntriesUnmatched;       // once it has run
  // Files on no medium for lack of room: those after the last medium made, from the first that
  // did not fit, and those larger than a medium, which /N passes over.
  int64_t NotTakenFiles = 0;
  int64_t NotTakenBlocks = 0;
  int64_t LargerThanMediumFiles = 0;  // of NotTakenFiles
  std::string FirstNotTaken;          // the path of the first that did not fit; empty when none
  int64_t FirstNotTakenBlocks = 0;
  // The current directory, full, as the scan's paths spell it: the run's own files there are
  // never planned. Empty when it is not known.
  std::string RunDirectory;

  // The entries of each source directory that holds a name the script's code page cannot write,
  // by the directory's path with its separator: what a wildcard that stands for such a name must
  // not match as well.
  std::unordered_map<std::string, std::vector<TListedName>> WildcardListings;

  // Two entries of one source directory may be one name to Windows (Index.html and index.html):
  // the only way two paths of the tree can be one, so the selection looks for such pairs only
  // when the scan saw one.
  bool NamesMayDifferOnlyInCase = false;
  bool ScriptWhole = false;  // the script holds its MD lines and every copy command

  bool WantGraftList = false;        // /G: each medium's ISO path list too
  std::vector<TSideFile> SideFiles;  // written whole, not yet published

  // Media the user asked for (/N), 1 without it; the media after the first, as they are made.
  int32_t MediaWanted = 1;
  // /F: each medium takes every file that still fits its room, and passes the others over to the
  // next medium.
  bool FillMedia = false;
  size_t SelectionEnd = 0;  // the entry the last medium made could not take, or the list's end
  // In fill mode: the entries the last medium made passed over, in list order.
  std::vector<size_t> PassedOver;
  std::vector<std::unique_ptr<TMedium>> FurtherMedia;

  TSearchRec SearchRec;  // the one search record the whole scan shares
  std::string CurrentDir;
  std::string OldestText;

  // A line or more per file goes to each: a larger buffer than the console's spares a system
  // call per line. The log still reaches the disk at every explicit flush.
  TTextFile LogFile{"logfile.txt", kRunFileBufferSize};
  TTextFile ListFile{"listfile.txt", kRunFileBufferSize};
  // The script's lines are made in the command interpreter's code page: they are bytes to these.
  TTextFile CopyCmdFile{"copyfiles.cmd", kRunFileBufferSize, TTextForm::kBytes};
  // Written under a name of its own until it is whole (PublishScript).
  TTextFile ScriptFile{"VeltrixCopy.cmd.partial", kRunFileBufferSize, TTextForm::kBytes};
  TTextFile SizeFile{"sizefile.txt", kRunFileBufferSize};
};

extern TRunState RunState;

// One medium's part of the run, wherever it is kept: the first medium's in the fields of RunState
// that every run has, a further one's in its TMedium.
struct TMediumView {
  int32_t Number;
  int64_t& SelectedBlocks;
  int64_t& SelectedFiles;
  int32_t& NewestTaken;
  int32_t& OldestTaken;
  std::unique_ptr<TStringList>& SourceDirList;
  TPatternDirBlocks& PatternDirBlocks;
  bool& ScriptWhole;
  TTextFile& CopyCmdFile;
  TTextFile& ScriptFile;
  TTextFile& SizeFile;
};
TMediumView FirstMedium();
TMediumView ViewOf(TMedium& medium);
// Every medium made so far, the first one first.
std::vector<TMediumView> MadeMedia();
// The name medium number gives a run file: name for the first, name with the number before its
// extension for the others (VeltrixCopy.cmd, VeltrixCopy2.cmd).
std::string MediumFileName(std::string_view name, int32_t number);

// Whether name is that of a file a run writes in its directory: logfile.txt, listfile.txt, each
// medium's scripts (also while they are partial), copy commands and size report, and what /V
// writes; letter case ignored.
bool IsRunFileName(std::string_view name);

// Gives every field its starting value again, closing nothing (a finished run's files are closed).
void ResetRunState();

// Ends the process at once with the exit code. Runs no clean-up and no summary and closes none of
// the run's files; what the console was told is written out first, so no message is lost.
[[noreturn]] void StopRun(int32_t exitCode);

}  // namespace veltrix
