// Newest-first selection: the files that fit the capacity, newest first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/filelist.h"

namespace veltrix {

// Sorts FileList newest first, takes entries while they fit and writes their copy commands;
// refuses the run when not even one fits.
void SelectNewest();
// The media after the first, up to MediaWanted: each begins with the file the one before could
// not take and takes the files after it, newest first, while they fit a capacity of its own.
void SelectFurtherMedia();
int CompareByTimeDesc(const TListItem& a, const TListItem& b);
// The destination directory of a source directory.
std::string MapToDestDir(std::string_view dir);

}  // namespace veltrix
