#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/capacity.h"
#include "cmdline/cmdline.h"
#include "cmdline/switches.h"
#include "main/own_command_line.h"
#include "main/run.h"
#include "main/run_state.h"
#include "main/stop_run.h"
#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "scan/exclude.h"
#include "select/disc_records.h"
#include "util/checked.h"
#include "util/fullpath.h"
#include "util/text.h"
#include "winnames/batchtext.h"

namespace veltrix {

void RefuseSwitchRead(const std::string& param, std::string_view user) {
  Console().WriteLn("Error: \"" + param + "\" is read as a switch, one " + std::string(user) +
                    " cannot use; typed as a path it is \"" +
                    Platform::Current().PathSpelling(param) + "\".");
}

bool SystemForms() {
  Platform& platform = Platform::Current();
  return !platform.NativePath(platform.CurrentDirectory()).empty();
}

bool NameLinuxValuesReadAsSwitches() {
  if (!SystemForms()) return false;
  bool named = false;
  const std::string textLetters = TextSwitchLetters();
  const std::vector<std::string> params = Platform::Current().CommandLineParams();
  for (size_t n = 1; n < params.size(); ++n) {
    const std::string& p = params[n];
    if (p.size() > 2 && p[0] == '/' && textLetters.find(UpperAz(p[1])) != std::string::npos &&
        p.find('/', 2) != std::string::npos) {
      Console().WriteLn("Error: \"" + p + "\" is read as the switch /" +
                        std::string(1, UpperAz(p[1])) + "; typed as a path it is \"" +
                        Platform::Current().PathSpelling(p) + "\".");
      named = true;
    }
  }
  return named;
}

namespace {

void WriteUsage() {
  TTextFile& console = Console();
  console.WriteLn();
  console.WriteLn("VeltrixDate V1.20 12-31-2007");
  console.WriteLn("Usage: VeltrixDate <sourcepath> <destpath> [excludelist] [/Snnn]");
  console.WriteLn("Source Path must exist; Dest Path must _not_ exist");
  console.WriteLn("Exclude list is a text file of paths on the source that are not to be included");
  console.WriteLn("/Snnnn - specify media capacity as nnnn Mbytes. Default is 4570");
  console.WriteLn("/H    -  This Help.");
  for (const std::string& line : SwitchHelpLines(SystemForms())) console.WriteLn(line);
}

// Ends the run with error, then the directories that one path names when letter case is ignored
// (DirectoriesNamedIgnoringCase, asked for at most shown of them).
[[noreturn]] void RefuseDirectoriesOfOneName(std::string error,
                                             const std::vector<std::string>& dirs, size_t shown) {
  for (const std::string& dir : dirs) error += " \"" + dir + "\"";
  if (dirs.size() == shown) error += " ...";
  Console().WriteLn(error);
  StopRun(1);
}

// The scan reads the source as the program names it, the script as the command interpreter does:
// they must be the same directory.
void RefuseSourceTheScriptCannotName() {
  // A file system that tells Data from data (Linux) may hold both; to Windows they are one name.
  constexpr size_t kShown = 8;
  std::vector<std::string> candidates =
      Platform::Current().DirectoriesNamedIgnoringCase(RunState.SourcePath, kShown);
  if (candidates.size() > 1) {
    RefuseDirectoriesOfOneName(
        "Error: Source Path names more than one directory when letter case is ignored, as it is "
        "by VeltrixCopy.cmd:",
        candidates, kShown);
  }
  if (std::string_view why = WhyCannotAddressPath(RunState.SourcePath); !why.empty()) {
    Console().WriteLn("Error: Source Path cannot be used by VeltrixCopy.cmd: " + std::string(why) +
                      ".");
    StopRun(1);
  }
}

// The script makes the destination below the nearest directory above it that exists, which the
// command interpreter finds with letter case ignored: that must be one directory, and the
// destination itself must not be one already, spelled otherwise.
void RefuseDestinationTheScriptCannotName() {
  constexpr size_t kShown = 8;
  std::string path = RunState.DestPath;
  while (path.size() > 3) {
    std::vector<std::string> candidates =
        Platform::Current().DirectoriesNamedIgnoringCase(path, kShown);
    if (candidates.size() > 1) {
      RefuseDirectoriesOfOneName(
          "Error: Destination Path is below more than one directory when letter case is ignored, "
          "as it is by VeltrixCopy.cmd:",
          candidates, kShown);
    }
    if (candidates.size() == 1) {
      if (path == RunState.DestPath) {
        Console().WriteLn("Error: Destination Path Exists. (Should be created by this program)");
        StopRun(1);
      }
      return;
    }
    const size_t split = path.find_last_of('\\');
    if (split == std::string::npos || split < 2) return;
    path.resize(split);
  }
}

// /SFREE and /C: each file and directory counted in whole clusters; with /SFREE the capacity is
// the free space of the volume that will hold the destination, read now, and its cluster where /C
// gives none.
void SetUpClusters(bool freeSpace, int64_t clusterKiB) {
  Platform& platform = Platform::Current();
  // The nearest directory that exists, at or above the destination: the script makes the others.
  std::string existing = RunState.DestPath;
  int32_t above = -1;  // the destination itself is counted as a directory of the medium
  while (!platform.DirectoryExists(existing) && existing.size() > 3) {
    const size_t split = existing.find_last_of('\\');
    if (split == std::string::npos || split < 2) break;
    existing.resize(split == 2 ? 3 : split);  // C:\ keeps its backslash
    ++above;
  }
  RunState.DirectoriesAboveDest = std::max(above, 0);
  RunState.ClusterBytes = clusterKiB * 1024;
  if (!freeSpace) {
    RunState.ClusterNote = "in " + Commaize(RunState.ClusterBytes) + "-byte clusters (/C)";
    Console().WriteLn("Counting each file and directory in " + Commaize(RunState.ClusterBytes) +
                      "-byte clusters");
    return;
  }
  TVolumeRoom room;
  if (!platform.VolumeRoom(existing, room)) {
    Console().WriteLn(
        "Error: /SFREE: the free space of \"" + existing +
        "\", which would hold the destination, cannot be read: " + platform.LastErrorText());
    StopRun(1);
  }
  // A plan for room the copy cannot use fails as the script runs: said now instead.
  if (room.ReadOnly) {
    Console().WriteLn("Error: /SFREE: the volume of \"" + existing +
                      "\", which would hold the destination, is read-only.");
    StopRun(1);
  }
  TVolumeRoom here;
  if (platform.VolumeRoom(platform.CurrentDirectory(), here) && here.Volume == room.Volume) {
    Console().WriteLn(
        "Error: the run's own files would be written on the volume whose free space "
        "/SFREE plans (\"" +
        existing + "\"); run VeltrixDate from a directory on another volume.");
    StopRun(1);
  }
  RunState.VolumeFreeEntries = room.FreeEntries;
  RunState.FreeSpaceOf = existing;
  // A cluster the system may have guessed is said: a plan in clusters smaller than the volume's
  // overfills it.
  std::string doubt;
  if (RunState.ClusterBytes == 0) {
    RunState.ClusterBytes = room.ClusterBytes;
    doubt = room.ClusterDoubt;
    if (RunState.ClusterBytes <= 0) {
      RunState.ClusterBytes = 4096;
      doubt = "the system tells none";
    }
  }
  RunState.VolumeIsFat = room.Fat == TVolumeRoom::TFat::kFat;
  RunState.CapacityBlocks = room.FreeBytes / 2048;
  if (RunState.CapacityBlocks < RunState.ClusterBytes / 2048 + 1) {
    Console().WriteLn("Error: /SFREE: the volume of \"" + existing +
                      "\", which would hold the destination, is full: " +
                      Commaize(CheckedMul<int64_t>(RunState.CapacityBlocks, 2)) +
                      "K free, no room for even one file.");
    StopRun(1);
  }
  RunState.DefaultCapacity = false;
  const std::string type = room.TypeName.empty() ? "" : room.TypeName + ", ";
  RunState.ClusterNote =
      "in " + Commaize(RunState.ClusterBytes) + "-byte clusters (" + type + "the free space of " +
      existing + ")" +
      (room.Fat == TVolumeRoom::TFat::kUnknown
           ? "; whether it is FAT cannot be known, so files of 4 GiB or more are not left out"
           : "");
  Console().WriteLn("Collecting files for the free space of " + existing + ", " +
                    Commaize(CheckedMul<int64_t>(RunState.CapacityBlocks, 2)) + "K in " +
                    Commaize(RunState.ClusterBytes) + "-byte clusters");
  if (!doubt.empty()) {
    RunState.ClusterNote += "; the volume's own cluster could not be known (/C gives it)";
    Console().WriteLn("Warning: /SFREE: the cluster of the volume of " + existing +
                      " cannot be known for sure (" + doubt + "); the plan counts " +
                      Commaize(RunState.ClusterBytes) +
                      "-byte ones. Give the volume's own with /C<KiB>: /SFREE /C32 for 32 KiB "
                      "clusters.");
  }
}

// The usage text. A parameter read as a switch the run cannot use, or as a switch whose value is
// text in Linux form, where a path is missing, was most likely meant as that path (/data,
// /Kdata/x on Linux): it is named, and the run ends as refused, so
// that a plan that was never made does not pass for a success.
[[noreturn]] void ShowUsage() {
  WriteUsage();
  if (!IsSwitchSet('H') && !IsSwitchSet('?')) {
    const std::vector<std::string> params = Platform::Current().CommandLineParams();
    const std::vector<std::string> unusable = UnusableSwitches(params, TCommand::kRun);
    for (const std::string& param : unusable) RefuseSwitchRead(param, "VeltrixDate");
    const bool linuxValue = NameLinuxValuesReadAsSwitches();
    if (!unusable.empty() || linuxValue) StopRun(1);
  }
  StopRun(0);
}

// The exclude list the third parameter names, or the run refused.
void SetUpExcludeList(const std::string& name) {
  Platform& platform = Platform::Current();
  RunState.ExcludeList = std::make_unique<TStringList>(Platform::Current());
  const bool systemForms =
      !RunState.SourcePath.empty() && !platform.NativePath(RunState.SourcePath).empty();
  if (!LoadExcludeList(
          platform, name,
          {systemForms, platform, Console(), *RunState.ExcludeList, RunState.SwitchWarnings})) {
    Console().WriteLn("Error: Exclude file \"" + name +
                      "\" specified, but file not found or file is empty");
    StopRun(1);
  }
  RunState.HaveExcludeList = true;
}

// A destination below the source is backed up by the next run with the rest, unless an exclude
// entry leaves it out (one that occurs in its path, as the scan would test it).
void NoteDestinationInsideSource() {
  std::string dest = RunState.DestPath;
  while (dest.size() > 1 && dest.back() == '\\') dest.pop_back();
  RunState.DestinationBelowSource =
      CaseFolded(dest).starts_with(CaseFolded(AddBackslash(RunState.SourcePath)));
  if (!RunState.DestinationBelowSource) return;
  RunState.DestinationInsideSource = true;
  if (!RunState.HaveExcludeList) return;
  const std::string upper = UpperCase(dest);
  for (const std::string& entry : *RunState.ExcludeList) {
    if (upper.find(entry) != std::string::npos) RunState.DestinationInsideSource = false;
  }
}

// A switch of the run's with a value it cannot take would otherwise be ignored, or used as if
// typed without it, while the run goes on. /S and /N say what they used instead, and a letter no
// switch has is warned of.
void RefuseUnusableValues() {
  bool refused = false;
  for (const std::string& param :
       UnusableSwitches(Platform::Current().CommandLineParams(), TCommand::kRun)) {
    const char letter = UpperAz(param.size() >= 2 ? param[1] : '\0');
    const std::string help = SwitchHelpLine(param, SystemForms());
    if (letter == 'S' || letter == 'N' || help.empty()) continue;
    Console().WriteLn("Error: \"" + param + "\" cannot be used: " + help + ".");
    refused = true;
  }
  if (refused) StopRun(1);
}

}  // namespace

void StartUp() {
  if (NonSwitchCount() < 2 || IsSwitchSet('H') || IsSwitchSet('?')) ShowUsage();
  RefuseUnusableValues();
  for (const std::string& param : UnknownSwitches(Platform::Current().CommandLineParams())) {
    RunState.SwitchWarnings.push_back("Warning: " + param +
                                      " is no switch of VeltrixDate; it was ignored");
  }
  // Only the third names an exclude list: a second list is no part of the run.
  for (int32_t n = 4; n <= NonSwitchCount(); ++n) {
    RunState.SwitchWarnings.push_back("Warning: \"" + GetParam(n) +
                                      "\" follows the exclude list; it was ignored");
  }

  // The ISO path list is the Linux build's: Windows has no image maker to hand it to, and the
  // Windows build ignores /G.
  RunState.WantGraftList = IsSwitchSet('G') && SystemForms();
  // The drive is that of the burn commands printed beside the images' commands.
  if (IsSwitchSet('B') && !RunState.WantGraftList) {
    RunState.SwitchWarnings.push_back("Warning: " + GetSwitchText('B') +
                                      " names the drive of the burn commands, which only /G "
                                      "prints (on Linux); it was not used");
  }

  Platform& platform = Platform::Current();
  int32_t megabytes = IsSwitchSet('S') ? GetSwitchValue('S') : 0;
  const TNamedCapacity* named =
      IsSwitchSet('S') ? FindNamedCapacity(GetSwitchValueText('S')) : nullptr;
  // The free space is read once the destination is known.
  const bool freeSpace = IsSwitchSet('S') && IsFreeSpaceCapacity(GetSwitchValueText('S'));
  const int64_t clusterKiB = IsSwitchSet('C') ? ClusterKiB(GetSwitchValueText('C')) : 0;
  if (freeSpace) {
  } else if (named != nullptr) {
    // The disc's records grow with the files and directories the plan puts on it: counted as it
    // takes them; what does not grow is left out here.
    RunState.CountDiscRecords = true;
    RunState.DiscLayout =
        RunState.WantGraftList ? TDiscLayout::kGraftImage : TDiscLayout::kUdfBridge;
    RunState.CapacityBlocks = named->Sectors - FixedDiscSectors(RunState.DiscLayout);
    Console().WriteLn("Collecting files for " + std::string(named->Medium) + ", " +
                      std::to_string(RunState.CapacityBlocks) +
                      " blocks for its files and the records of its file systems");
  } else if (megabytes > 0) {
    RunState.CapacityBlocks = int64_t{megabytes} * BLOCKS_PER_MEGABYTE;
    Console().WriteLn("Collecting files of size " + std::to_string(megabytes) + "Mbytes, " +
                      std::to_string(RunState.CapacityBlocks) + " blocks");
  } else {
    RunState.CapacityBlocks = DEFAULT_CAPACITY_BLOCKS;
    // A typo must not plan a DVD without a word: the warnings say what was used instead.
    if (IsSwitchSet('S')) {
      RunState.SwitchWarnings.push_back(
          "Warning: " + GetSwitchText('S') +
          " is not a capacity in megabytes (a whole number from 1); the default was used, " +
          std::to_string(DEFAULT_CAPACITY_BLOCKS) + " blocks, " +
          Commaize(DEFAULT_CAPACITY_BLOCKS * 2) + "K");
    } else {
      RunState.DefaultCapacity = true;
    }
  }

  // Media: k from 2 to 99; any other value, or none, is the one medium of every run.
  int32_t media = IsSwitchSet('N') ? GetSwitchValue('N') : 0;
  RunState.MediaWanted = media >= 2 && media <= kMaxMedia ? media : 1;
  if (IsSwitchSet('N') && media != RunState.MediaWanted) {
    RunState.SwitchWarnings.push_back(
        "Warning: " + GetSwitchText('N') +
        " is not a number of media from 2 to 99; one medium was made");
  }

  // Fill mode: a medium takes every file that still fits, not only those before the first that
  // does not.
  RunState.FillMedia = IsSwitchSet('F');

  // Full paths, so that every line names the same place whatever directory the script runs from.
  RunState.SourcePath = UpperCase(FullPathName(platform, GetParam(1)));
  if (!platform.DirectoryExists(RunState.SourcePath)) {
    Console().WriteLn("Error: Source Path does not exist.");
    StopRun(1);
  }
  RefuseSourceTheScriptCannotName();

  RunState.DestPath = FullPathName(platform, GetParam(2));
  if (platform.DirectoryExists(RunState.DestPath)) {
    Console().WriteLn("Error: Destination Path Exists. (Should be created by this program)");
    StopRun(1);
  }
  RefuseDestinationTheScriptCannotName();
  if (freeSpace || clusterKiB > 0) SetUpClusters(freeSpace, clusterKiB);

  // A destination the script cannot name would make every file one it cannot copy.
  if (std::string_view why = WhyScriptCannotNameDirectory(platform, RunState.DestPath);
      !why.empty()) {
    Console().WriteLn(
        "Error: Destination Path cannot be used by VeltrixCopy.cmd: " + std::string(why) + ".");
    StopRun(1);
  }

  if (NonSwitchCount() > 2) {
    SetUpExcludeList(GetParam(3));
  } else {
    RunState.HaveExcludeList = false;
  }
  NoteDestinationInsideSource();
}

}  // namespace veltrix
