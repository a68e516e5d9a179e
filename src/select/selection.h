// Newest-first selection: the files that fit each medium, newest first, and the media's scripts.
#pragma once

#include "util/filelist.h"

namespace veltrix {

// Sorts FileList newest first, plans the media, writes the selection's lines and each medium's
// scripts; refuses the run when not even one file fits the first medium.
void SelectNewest();
int CompareByTimeDesc(const TListItem& a, const TListItem& b);

}  // namespace veltrix
