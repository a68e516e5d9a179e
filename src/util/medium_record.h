// A medium as the catalog keeps it once a check has found every file of it equal: what each file
// was when it was checked, with the digest of its content. A check makes one; the catalog stores
// it and hands it back to a later check, which needs no source to compare with.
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
};

}  // namespace veltrix
