// The final script: the MD lines of every destination directory, then the copy commands.
#pragma once

#include <string>

#include "util/runstate.h"

namespace veltrix {

// The script is written under a name of its own (RunState.ScriptFile) and takes its name
// (kScriptName) only once it is closed whole, or empty on the selection's refusal: whatever ends
// the run, no VeltrixCopy.cmd is part of a script. Its shell script and graft list, written whole
// beforehand, take theirs with it.

// Removes the scripts of an earlier run (VeltrixCopy.cmd, VeltrixCopy2.cmd, ...) and the size
// reports of its further media (sizefile2.txt, ...), before this run's files are created: a run
// that ends early, or makes fewer media, must not leave them beside its own logs, where they would
// be taken for this run's. Raises EInOutError when one is there and cannot be removed (another
// program holds it open).
void RemoveEarlierScript();
// Closes every medium's script and gives each its name, unless the user has asked the run to stop
// meanwhile (EControlC).
void PublishScripts();
// The scripts the run did not get to publish, after a failure: each one written whole is
// published, unless the user stopped the run; every other is removed, and when the user stopped
// the run, the copy commands too.
void SettleScripts(bool interrupted);
// Removes what a medium that took no file has made.
void DiscardMedium(TMedium& medium);

// Writes every medium's script, removes the copy commands and releases the run's lists.
void AssembleScript();
// Fills MakeDirList with DestPath, the destination directory of each of sourceDirList and their
// ancestors.
void BuildMakeDirList(const TStringList& sourceDirList);
void AddWithAncestors(const std::string& p);

}  // namespace veltrix
