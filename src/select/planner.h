// Choosing the media: a function of the entries (the list, newest first), the capacity and the
// policy, with no effect outside its result. What a file needs is asked before the room it takes:
// whether the script can copy it at all, and how its line is written (of a decider, once for each
// entry looked at), then whether it fits, then whether this medium's records hold it beside what
// the medium took.
#pragma once

#include <cstddef>
#include <cstdint>

#include "select/media_plan.h"
#include "util/filelist.h"

namespace veltrix {

// The records of a medium's file systems (a disc's directories and path tables), where the plan
// counts them or where they hold names of their own: asked about an entry before it is taken, told
// of each entry taken.
class TRecordRoom {
 public:
  virtual ~TRecordRoom() = default;
  // A medium that holds nothing yet.
  virtual void BeginMedium() = 0;
  // The blocks the records take with entry on the medium beside what it holds; with entry alone.
  virtual int64_t BlocksWith(size_t entry) = 0;
  virtual int64_t BlocksAlone(size_t entry) = 0;
  // Why no medium's records can hold entry, whatever else it holds; kNone where one can. Asked
  // before the room, with no effect.
  virtual TCannotCopy WhyNever(size_t entry) = 0;
  // Why this medium's records cannot hold entry beside what it holds, where another medium's may
  // (a reason HoldsForOneMedium gives); kNone where they can. Asked of an entry that fits.
  virtual TCannotCopy WhyNot(size_t entry) = 0;
  virtual void Take(size_t entry) = 0;
};

struct TPlanPolicy {
  int64_t CapacityBlocks = 0;
  int32_t Media = 1;  // made at most
  // Each medium takes every file that still fits its room, newest first, and passes the others
  // over to the next; otherwise a medium ends at the first file that does not fit.
  bool Fill = false;
  // Two entries may be one name to Windows (Index.html, index.html): each medium then takes one.
  bool NamesMayClash = false;
  // The file systems' records: asked whether they hold each entry, and, with CountRecords, counted
  // in the capacity beside the files' blocks. None: neither.
  TRecordRoom* Records = nullptr;
  bool CountRecords = false;
  // The volume's allocation (its clusters), counted beside the files' blocks. None: not counted.
  TRecordRoom* Allocation = nullptr;
  // The medium's own record, a file at its root that grows with each file taken: counted beside
  // the files' blocks. None: not counted.
  TRecordRoom* Carried = nullptr;
};

// Whether the script can copy an entry, whatever the medium, and how. It changes nothing outside
// itself: what it decides, the plan holds.
class TCopyDecider {
 public:
  virtual ~TCopyDecider() = default;
  // Why the script cannot copy entry; kNone where it can, with form set to how the .cmd writes
  // its line.
  virtual TCannotCopy Decide(size_t entry, TLineForm& form) = 0;
};

TMediaPlan PlanMedia(const TList& list, const TPlanPolicy& policy, TCopyDecider& decider);

// Calls look(entry, step) for each entry of list the medium of plan looked at, in the order it
// looked: step is null for an entry it took.
template <typename Look>
void ForEachLook(const TMediaPlan& plan, const TList& list, size_t medium, Look look) {
  const TMediumPlan& m = plan.Media[medium];
  auto step = m.Steps.begin();
  auto visit = [&](size_t entry) {
    if (step != m.Steps.end() && step->Entry == entry) {
      look(entry, &*step++);
    } else if (plan.MediumOf[entry] == m.Number) {
      look(entry, static_cast<const TPlanStep*>(nullptr));
    }
  };
  if (m.Filling && medium > 0) {
    // What the medium before passed over.
    for (const TPlanStep& before : plan.Media[medium - 1].Steps) {
      if (before.Kind == TStepKind::kPassedOver) visit(before.Entry);
    }
    return;
  }
  for (size_t entry = m.First; entry < m.End; ++entry) {
    list.FetchAhead(entry);
    visit(entry);
  }
}

}  // namespace veltrix
