// Newest-first selection: which files each medium takes, planned from the list, sorted newest
// first, and what the run asks of its media.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/medium_record.h"
#include "select/cluster_room.h"
#include "select/media_plan.h"
#include "select/planner.h"
#include "util/filelist.h"

namespace veltrix {

int CompareByTimeDesc(const TListItem& a, const TListItem& b);

// What the run asks of its media, beside the list.
struct TSelectionPolicy {
  int64_t CapacityBlocks = 0;
  int32_t MediaWanted = 1;  // /N, 1 without it
  bool FillMedia = false;   // /F
  // Two entries of one directory may be one name to Windows (the scan saw such a pair).
  bool NamesMayDifferOnlyInCase = false;
  // The records of a disc's file systems: those of the image the path list makes (/G), which hold
  // names of their own whatever the capacity; and those of a disc /S names, counted in its
  // capacity (CountDiscRecords), laid out as DiscLayout.
  bool WantGraftList = false;
  bool CountDiscRecords = false;
  TDiscLayout DiscLayout = TDiscLayout::kUdfBridge;
  // A stick's clusters, /SFREE or /C; Clusters.ClusterBytes 0 where the capacity is counted in
  // blocks alone.
  TClusterModel Clusters;
  // The bytes of each medium's record besides its files' lines, at their most
  // (MostRecordHeadBytes).
  size_t RecordHeadBytes = 0;
};

// The bytes of a record's lines besides its files', at their most for any of media media: head
// (when the plan was made, the source root, the destination) with its id, number and label at
// their longest, the label given (/L, empty without it) or made of the time of the plan.
size_t MostRecordHeadBytes(TMediumRecord head, const std::string& labelGiven, int32_t media);

// Plans the media of list, sorted newest first: forms decides how the script writes each entry
// a medium takes, or why it cannot.
TMediaPlan PlanSelection(const TList& list, const TSelectionPolicy& policy, TCopyDecider& forms);

}  // namespace veltrix
