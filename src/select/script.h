// The final script: the MD lines of every destination directory, then the copy commands.
#pragma once

#include <string>

namespace veltrix {

// The script is written under a name of its own (RunState.ScriptFile) and takes its name only
// once it is closed whole, or empty on the selection's refusal: whatever ends the run, no
// VeltrixCopy.cmd is part of a script.
inline constexpr const char* kScriptName = "VeltrixCopy.cmd";

// Removes the script of an earlier run, before this run's files are created: a run that ends
// early must not leave it beside its own logs, where it would be taken for this run's. Raises
// EInOutError when it is there and cannot be removed (another program holds it open).
void RemoveEarlierScript();
// Closes RunState.ScriptFile and gives it the script's name, unless the user has asked the run to
// stop meanwhile (EControlC).
void PublishScript();
// Drops the script being written; with the copy commands too, when the user stopped the run.
void DiscardScript(bool withCopyCommands);

// Writes the script, removes copyfiles.cmd and releases the run's lists.
void AssembleScript();
// Fills MakeDirList with DestPath, every destination directory and their ancestors.
void BuildMakeDirList();
void AddWithAncestors(const std::string& p);

}  // namespace veltrix
