// The room a disc's file systems take beside its files' data: the directory records of each tree,
// their continuation areas and the path tables, laid out as the image maker lays them out. A
// medium of a named capacity holds its files' blocks and these; each file and each directory adds
// its records, so that a disc of many small files or long names is planned as full as it is.
//
// The layouts (TDiscLayout) are those of the image /G's printed command makes (xorriso -as mkisofs
// -R -J -joliet-long -iso-level 3), by its -print-size, and of a disc burned from the destination
// with an ISO 9660 + Joliet + UDF bridge, by genisoimage -J -udf -print-size.
//
// Each record is counted at its largest (an ISO 9660 name at its longest form, with the digits a
// name that clashes may get), and each directory's sectors as records that never cross a sector
// allow: a plan may leave a few sectors unused, never take one too many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "select/planner.h"
#include "util/filelist.h"

namespace veltrix {

// The sectors of a disc of the layout that no file or directory adds to: what a named capacity
// leaves out of the blocks a run plans.
int64_t FixedDiscSectors(TDiscLayout layout);

class TDiscRecords : public TRecordRoom {
 public:
  // rootFile: a file every medium holds at its root beside the plan's (its record), or empty.
  TDiscRecords(const TList& list, TDiscLayout layout, std::string rootFile = {});
  ~TDiscRecords() override;

  void BeginMedium() override;
  int64_t BlocksWith(size_t entry) override;
  int64_t BlocksAlone(size_t entry) override;
  void Take(size_t entry) override;
  // With the graft image, a name it cannot hold.
  TCannotCopy WhyNever(size_t entry) override;
  // With the graft image, a directory whose records' continuation areas would pass what the image
  // maker writes correctly (see the .cpp).
  TCannotCopy WhyNot(size_t entry) override;

 private:
  struct TMedium;
  struct TChange;
  // What taking entry makes of medium's records, into change.
  void Change(TMedium& medium, size_t entry, TChange& change) const;
  // The change of entry on the medium, made once for the questions about it and its taking.
  const TChange& ChangeOf(size_t entry);

  const TList& list_;
  TDiscLayout layout_;
  std::string rootFile_;
  std::unique_ptr<TMedium> medium_;
  std::unique_ptr<TChange> last_;
};

}  // namespace veltrix
