// The final script: the MD lines of every destination directory, then the copy commands.
#pragma once

#include <string>

namespace veltrix {

// Writes VeltrixCopy.cmd, removes copyfiles.cmd and releases the run's lists.
void AssembleScript();
// Fills MakeDirList with DestPath, every destination directory and their ancestors.
void BuildMakeDirList();
void AddWithAncestors(const std::string& p);

}  // namespace veltrix
