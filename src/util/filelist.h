// The file entries of a run and the sort that orders them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltrix {

// One file found by the scan.
struct TListItem {
  std::string PathName;  // full path
  int32_t FileTime = 0;  // last write, packed DOS date-time, local time
  int64_t Blocks = 0;    // size in 2048-byte blocks, rounded up
  bool Included = false;
};

// The entries; sorting moves the pointers, never the entries.
using TList = std::vector<std::unique_ptr<TListItem>>;

// Negative when a goes before b, zero when equal for the sort, positive when a goes after b.
using TListSortCompare = int (*)(const TListItem& a, const TListItem& b);

// Sorts in place with the run's quicksort. It is not stable: the order it leaves equal entries in
// decides which of equally old files are taken, so it must not be exchanged for another sort.
void SortFileList(TList& list, TListSortCompare compare);

}  // namespace veltrix
