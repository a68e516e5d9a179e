// The scripts of a run's media as files: each is written under a name of its own
// (VeltrixCopy.cmd.partial) and takes its name (kScriptName, MediumFileName) only once it is
// closed whole; whatever ends the run, no VeltrixCopy.cmd is part of a script. A medium's shell
// script and ISO path list, written whole beforehand, take theirs with it, and the run's media are
// published all together or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/textfile.h"

namespace veltrix {

// A file a run writes beside a medium's script (its shell script, its ISO path list): written
// whole under PartialName and closed, it takes FinalName when the medium's script takes its own.
struct TSideFile {
  int32_t Medium;
  std::string PartialName;
  std::string FinalName;
};

// A medium the run makes, one that takes a file: the files that carry its plan (the plan's
// Media[Number - 1]). Every medium alike, the first as any other.
struct TMedium {
  explicit TMedium(int32_t number);

  int32_t Number;
  // Who it is, given when the plan made it: an id no other medium has, and the label the user
  // writes on it (TMediumRecord).
  std::string Id;
  std::string Label;
  // VeltrixCopy<m>.cmd, written under a name of its own until it is whole (PublishScripts).
  TTextFile ScriptFile;
  bool ScriptWhole = false;  // with every other format of the medium
  // The names its scripts have taken (PublishScripts), for a stop after them to remove.
  std::vector<std::string> Published;
};

// The media a run makes, by number, and the files written whole beside their scripts that have
// not taken their names yet.
struct TRunScripts {
  std::vector<std::unique_ptr<TMedium>> Media;
  std::vector<TSideFile> SideFiles;
};

// Removes the scripts and records of an earlier run (VeltrixCopy.cmd, VeltrixMedium2.txt, ...) and
// the size reports of its further media (sizefile2.txt, ...) from the current directory of files,
// before this run's files are created: a run that ends early, or makes fewer media, must not
// leave them beside its own logs, where they would be taken for this run's. Raises EInOutError
// when one is there and cannot be removed (another program holds it open).
void RemoveEarlierScript(FileSystem& files);
// The selection's refusal leaves the first medium's script and copy commands, both empty.
void LeaveEmptyScript(FileSystem& files);
// Closes every medium's script and gives each its name, with its other formats, unless the user
// has asked the run to stop meanwhile (EControlC). When one cannot take its name, none of the
// run's is left (those already published are removed) and EInOutError is raised.
void PublishScripts(TRunScripts& scripts, FileSystem& files);
// The scripts the run did not get to publish, after a failure: when every medium's were written
// whole, all are published, unless the user stopped the run; otherwise, or when publishing fails,
// all are removed.
void SettleScripts(TRunScripts& scripts, bool interrupted, FileSystem& files);

}  // namespace veltrix
