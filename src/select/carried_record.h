// The room a medium's record (VeltrixMedium.txt at its root) takes on the medium: a file like any
// other, which grows by a line for each file the medium takes. The plan counts it beside the
// files, so that the medium holds its record however full it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "select/planner.h"
#include "util/filelist.h"

namespace veltrix {

class TCarriedRecord : public TRecordRoom {
 public:
  // headBytes: the record's lines besides its files' (the header, the medium's line and the end),
  // at their most for any medium of the run. clusterBytes: the record counted in whole clusters of
  // so many bytes (a stick's), or 0 in blocks.
  TCarriedRecord(const TList& list, size_t headBytes, int64_t clusterBytes);

  void BeginMedium() override;
  int64_t BlocksWith(size_t entry) override;
  int64_t BlocksAlone(size_t entry) override;
  TCannotCopy WhyNever(size_t) override { return TCannotCopy::kNone; }
  TCannotCopy WhyNot(size_t) override { return TCannotCopy::kNone; }
  void Take(size_t entry) override;

 private:
  // The bytes of entry's line in the record, its path below the destination counted at its
  // longest spelling (a directory's MD line may spell it in another letter case).
  int64_t LineBytes(size_t entry);
  int64_t BlocksOf(int64_t bytes) const;

  const TList& list_;
  int64_t headBytes_;
  int64_t clusterBytes_;
  int64_t bytes_ = 0;  // the medium's record, as it stands
  // By the list's directory number, once asked: the bytes of its path below the destination with
  // a separator after it (none for the destination itself), and of its source path.
  static constexpr uint32_t kUnknown = UINT32_MAX;
  std::vector<uint32_t> belowBytes_;
  std::vector<uint32_t> sourceBytes_;
};

}  // namespace veltrix
