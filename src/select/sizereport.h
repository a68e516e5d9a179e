// The size report: the files taken, largest first, in sizefile.txt.
#pragma once

#include "util/filelist.h"

namespace veltrix {

// Writes sizefile.txt and releases every entry of FileList.
void WriteSizeReport();
int CompareByBlocksDesc(const TListItem& a, const TListItem& b);

}  // namespace veltrix
