// What a restore is planned from: the catalog's files and media as src/main reads them from the
// catalog, in terms that do not change when the catalog's own form does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/digest.h"

namespace veltrix {

struct TRestoreMedium {
  std::string Label;
  bool Whole = true;       // false: its last check found a file not equal
  std::string Recorded;    // YYYY-MM-DD HH:MM local, when the catalog recorded it
  std::string SourceRoot;  // the source the run scanned, with its separator, upper-cased a to z
  std::string Destination;
  std::string Id;  // the one its plan gave it; empty for a medium planned before media had ids
};

// One file of one medium: a version of the file at its source path. Its paths lie in
// TRestoreInput::Paths, so that a million files are not two million strings.
struct TRestoreFile {
  size_t SourceAt = 0;    // its full path, in the program's form
  size_t RelativeAt = 0;  // below the medium's root, as the target gets it; names separated by
                          // '\'. Most often the end of the source (C:\DATA\a, DATA\a): one copy.
  uint32_t SourceSize = 0;
  uint32_t RelativeSize = 0;
  int64_t Bytes = 0;
  int64_t WriteTime = 0;  // last write, UTC in 100 ns units
  int32_t Time = 0;       // the same, packed local
  uint32_t Medium = 0;    // index into TRestoreInput::Media
  TDigest Digest;
};

struct TRestoreInput {
  std::vector<TRestoreMedium> Media;  // in the order the catalog recorded them
  std::vector<TRestoreFile> Files;
  std::string Paths;

  // Adds a file, its paths with it.
  void Add(TRestoreFile file, std::string_view source, std::string_view relative) {
    file.SourceAt = Paths.size();
    file.SourceSize = static_cast<uint32_t>(source.size());
    file.RelativeSize = static_cast<uint32_t>(relative.size());
    Paths += source;
    if (source.ends_with(relative)) {
      file.RelativeAt = Paths.size() - relative.size();
    } else {
      file.RelativeAt = Paths.size();
      Paths += relative;
    }
    Files.push_back(file);
  }
  std::string_view Source(const TRestoreFile& file) const {
    return std::string_view(Paths).substr(file.SourceAt, file.SourceSize);
  }
  std::string_view Relative(const TRestoreFile& file) const {
    return std::string_view(Paths).substr(file.RelativeAt, file.RelativeSize);
  }
};

}  // namespace veltrix
