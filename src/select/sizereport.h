// The size report: the files taken, largest first, in sizefile.txt.
#pragma once

#include <cstddef>

#include "platform/file_system.h"
#include "platform/locale_texts.h"
#include "util/filelist.h"

namespace veltrix {

// Sorts list largest first and writes each medium's report (sizefile.txt, sizefile2.txt, ...) on
// files, of the entries the plan gave that medium (TListItem::Medium); media reports at least, the
// first even where the run made no medium, empty. Releases every entry of list.
void WriteSizeReport(TList& list, size_t media, FileSystem& files, LocaleTexts& texts);
int CompareByBlocksDesc(const TListItem& a, const TListItem& b);

}  // namespace veltrix
