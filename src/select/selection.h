// Newest-first selection: the files that fit the capacity, newest first.
#pragma once

#include <string>

#include "util/filelist.h"

namespace veltrix {

// Sorts FileList newest first, takes entries while they fit and writes their copy commands;
// refuses the run when not even one fits.
void SelectNewest();
int CompareByTimeDesc(const TListItem& a, const TListItem& b);
// The destination directory of a source directory.
std::string MapToDestDir(const std::string& dir);
// The path up to and including its last backslash or colon.
std::string DirectoryPart(const std::string& path);

}  // namespace veltrix
