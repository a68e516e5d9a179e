// What a restore is planned from: the catalog's files and media as src/main reads them from the
// catalog, in terms that do not change when the catalog's own form does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/digest.h"

namespace veltrix {

struct TRestoreMedium {
  std::string Label;
  bool Whole = true;       // false: its last check found a file not equal
  std::string Recorded;    // YYYY-MM-DD HH:MM local, when the catalog recorded it
  std::string SourceRoot;  // the source the run scanned, with its separator, upper-cased a to z
  std::string Destination;
};

// One file of one medium: a version of the file at Source.
struct TRestoreFile {
  std::string Source;    // its full path, in the program's form
  std::string Relative;  // below the medium's root, as the target gets it; names separated by '\'
  int64_t Bytes = 0;
  int64_t WriteTime = 0;  // last write, UTC in 100 ns units
  int32_t Time = 0;       // the same, packed local
  TDigest Digest;
  uint32_t Medium = 0;  // index into TRestoreInput::Media
};

struct TRestoreInput {
  std::vector<TRestoreMedium> Media;  // in the order the catalog recorded them
  std::vector<TRestoreFile> Files;
};

}  // namespace veltrix
