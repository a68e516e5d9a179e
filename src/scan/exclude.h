// The exclude list: source paths, or fragments of them, whose subtrees the scan leaves out.
#pragma once

#include <string>
#include <vector>

namespace veltrix {

// The start-up step: loads the list from the named file, or refuses the run.
void SetUpExcludeList(const std::string& name);
// Reads the named file, echoes every line on the console and fills ExcludeList; true when the
// list then holds at least one entry.
bool LoadExcludeList(const std::string& name);
// True when an entry occurs anywhere in the upper-cased path of a subdirectory.
bool IsExcluded(const std::string& path);
// The entries, as upper-cased, that no subdirectory's path held, in the list's order.
std::vector<std::string> UnmatchedExcludeEntries();

}  // namespace veltrix
