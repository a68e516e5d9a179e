// The exclude list: source paths, or fragments of them, whose subtrees the scan leaves out.
#pragma once

#include <string>
#include <vector>

namespace veltrix {

// The start-up step: loads the list from the named file, or refuses the run.
void SetUpExcludeList(const std::string& name);
// Reads the named file, echoes every line on the console and fills ExcludeList; true when the
// list then holds at least one entry. A file that cannot be read or decoded refuses the run.
bool LoadExcludeList(const std::string& name);
// The text of an exclude file's bytes: decoded by its byte-order mark (what Notepad's "UTF-8 with
// BOM" and "Unicode" and PowerShell's > write), or the bytes as they are without one. False for
// NUL bytes without a mark: UTF-16 whose byte order cannot be told, which would exclude nothing.
bool DecodeExcludeText(std::string bytes, std::string& text);
// The second half of LoadExcludeList, on the decoded text of the file called name.
bool LoadExcludeLines(const std::string& name, std::string text);
// True when an entry occurs anywhere in the upper-cased path of a subdirectory.
bool IsExcluded(const std::string& path);
// The entries, as upper-cased, that no subdirectory's path held, in the list's order; but for those
// that leave out a destination below the source, which is made after the scan.
std::vector<std::string> UnmatchedExcludeEntries();

}  // namespace veltrix
