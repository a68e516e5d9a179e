#include "select/selection.h"

#include <memory>
#include <utility>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "select/carried_record.h"
#include "select/disc_records.h"
#include "select/medium_identity.h"

namespace veltrix {

int CompareByTimeDesc(const TListItem& a, const TListItem& b) {
  if (a.FileTime > b.FileTime) return -1;
  return a.FileTime == b.FileTime ? 0 : 1;
}

size_t MostRecordHeadBytes(TMediumRecord head, const std::string& labelGiven, int32_t media) {
  head.Id = NewMediumId();
  head.Number = media;
  head.Media = media;
  head.Label.clear();
  for (int32_t m = 1; m <= media; ++m) {
    std::string label = MediumLabel(labelGiven, media > 1, head.Planned, m);
    if (label.size() > head.Label.size()) head.Label = std::move(label);
  }
  return TMediumRecordWriter().Begin(head).size() + MostEndLineBytes();
}

TMediaPlan PlanSelection(const TList& list, const TSelectionPolicy& policy, TCopyDecider& forms) {
  // The records of the image the path list makes hold names of their own, whatever the capacity;
  // a disc /S names holds its records beside the files.
  // Each medium holds its record at its root, as a file of its own.
  std::unique_ptr<TDiscRecords> records;
  if (policy.WantGraftList || policy.CountDiscRecords) {
    records = std::make_unique<TDiscRecords>(
        list, policy.WantGraftList ? TDiscLayout::kGraftImage : policy.DiscLayout,
        kMediumRecordName);
  }
  // A stick's clusters, /SFREE or /C.
  std::unique_ptr<TClusterRoom> clusters;
  const int64_t clusterBytes = policy.Clusters.ClusterBytes;
  if (clusterBytes > 0) {
    clusters = std::make_unique<TClusterRoom>(list, policy.Clusters, kMediumRecordName);
  }
  // The medium's record is counted where the capacity holds what a volume keeps beside the files
  // (a named disc's records, a stick's clusters); a capacity in megabytes, or the default, holds
  // the files' blocks alone, as its directories are not counted either.
  TCarriedRecord carried(list, policy.RecordHeadBytes, clusterBytes);
  const bool countsRecord = policy.CountDiscRecords || clusterBytes > 0;
  const TPlanPolicy plan{policy.CapacityBlocks, policy.MediaWanted,
                         policy.FillMedia,      policy.NamesMayDifferOnlyInCase,
                         records.get(),         policy.CountDiscRecords,
                         clusters.get(),        countsRecord ? &carried : nullptr};
  return PlanMedia(list, plan, forms);
}

}  // namespace veltrix
