// The log's lines of the selection, written from the media's plans: for each medium its heading,
// a line for each entry it looked at, in the order it looked ("adding:", "Script cannot copy
// file", "Couldn't include", ...), how it ended, and its oldest time.
#pragma once

#include <cstddef>
#include <string>

#include "select/media_plan.h"
#include "util/datetime.h"
#include "util/filelist.h"
#include "util/textfile.h"

namespace veltrix {

// Writes the lines of medium m (an index into plan.Media) to log, up to its closing line, each
// file's time as dates writes it.
void WriteSelectionLog(const TMediaPlan& plan, size_t m, const TList& list, int64_t capacityBlocks,
                       TDateTimeTexts& dates, TTextFile& log);

// Where a named disc's capacity counts its file systems' records: what they take on the medium,
// those of its files and directories (fixedBlocks, what takes no part in the plan).
std::string DiscRecordsLine(const TMediumPlan& medium, int64_t fixedBlocks, TDiscLayout layout);
// Where a medium is counted in clusters (note: how, and of what volume): what its files and
// directories take in them beside the files' own blocks.
std::string ClustersLine(const TMediumPlan& medium, const std::string& note);

// The closing line of a medium that took files: the first medium's names the run's oldest time
// ("Oldest Date/Time included in Sort File: "), the others' their own.
std::string OldestLine(const TMediumPlan& medium, TDateTimeTexts& dates);

// The line of the first medium's refusal, which ends the run, on the console and in the log; of a
// further medium that takes nothing, in the log. freeSpaceOf: with /SFREE, the directory whose
// volume's free space (capacityBlocks, in clusters of clusterBytes) was the capacity.
std::string NothingFitsLine(const TMediumPlan& medium, const std::string& freeSpaceOf = {},
                            int64_t capacityBlocks = 0, int64_t clusterBytes = 0);

}  // namespace veltrix
