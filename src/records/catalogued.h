// The files the catalog's media hold, by source path, size and last write: what an incremental
// run leaves out. Paths are matched exactly, letter case and all, as the scan spells them, and kept
// as 128-bit digests, so that a million of them fit in a few tens of megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/digest.h"

namespace veltrix {

// The catalog of a run's directory, where /K names no other: a file of the program's own.
inline constexpr const char* kCatalogName = "VeltrixCatalog.txt";

// What the catalog's media hold of the source, by medium, which a run leaves out.
struct THeldFiles {
  int64_t Files = 0;
  int64_t Blocks = 0;
};

class TCataloguedFiles {
 public:
  // The labels of the media, by the number Add is given.
  std::vector<std::string> Labels;

  // A file of medium (an index into Labels); one added again keeps its first medium.
  void Add(std::string_view path, int64_t bytes, int64_t writeTime, uint32_t medium);
  // Done adding: the table is built.
  void Seal();
  // Files below scanRoot (with its separator) are looked up as if below matchRoot: the source as
  // the catalog's roots were made canonical, however it was typed this time.
  void LookUpBelowAs(std::string scanRoot, std::string matchRoot);
  // The medium holding the file dir + name with this size and last write, or -1. Every entry of
  // its path, whatever its size and last write, is marked as found.
  int32_t MediumOf(std::string_view dir, std::string_view name, int64_t bytes,
                   int64_t writeTime) const;
  // Whether the table holds path (as Add was given it, by its digest) and no lookup found a file
  // there: the file is gone from the source since a medium took it.
  bool Gone(const TDigest& path) const;
  size_t size() const { return entries_.size(); }

 private:
  struct TEntry {
    TDigest Path;
    int64_t Bytes;
    int64_t WriteTime;
    uint32_t Medium;
  };
  TDigest PathDigest(std::string_view dir, std::string_view name) const;

  std::vector<TEntry> entries_;
  std::vector<uint32_t> slots_;      // open addressing: an entry's index + 1, 0 where free
  mutable std::vector<bool> found_;  // by entry: a lookup met its path
  std::string scanRoot_;
  std::string matchRoot_;
  mutable std::string path_;
};

}  // namespace veltrix
