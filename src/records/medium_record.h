// A medium's record: what the plan put on it, each file with its source, size and last write, and,
// once a check found every file equal, the digest of its content. The plan writes one beside the
// medium's scripts and onto the medium; the catalog keeps the checked ones and hands them back to
// a later check, which needs no source to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/digest.h"

namespace veltrix {

struct TFileRecord {
  std::string Relative;  // below the medium's root, names separated by '\'
  std::string Source;    // the source's full path, as the script names it
  int64_t Bytes = 0;
  int64_t WriteTime = 0;  // the source's last write, as TSearchRec::WriteTime
  int32_t Time = 0;       // the same, packed local, as the run's files write times
  TDigest Digest;
  bool Digested = true;  // false: Digest is not known (the plan's record, before any check)
};

struct TMediumRecord {
  std::string Label;     // what the user writes on the medium
  std::string Recorded;  // when it was recorded, YYYY-MM-DD HH:MM local
  // Of the run's plan of the medium: its script and the list of every file the run found, so
  // that two runs whose scripts are alike (one destination, the same names) are two media.
  TDigest Plan;
  std::string SourceRoot;  // the source the run scanned, with its separator; may be empty
  std::string Destination;
  std::vector<TFileRecord> Files;
  // Who the medium is, given by its plan: an id no other medium of any run or machine has, its
  // number among the run's media and how many it made, and when it was planned (YYYY-MM-DD HH:MM
  // local). Empty Id and 0 where the record is older than media ids.
  std::string Id;
  int32_t Number = 0;
  int32_t Media = 0;
  std::string Planned;
};

}  // namespace veltrix
