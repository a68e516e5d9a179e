// Compares a file the script copies with its copy, as /V reads them: each side once, a MiB at a
// time, the copy as it lies below its root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "records/medium_record.h"
#include "util/digest.h"
#include "verify/script_copies.h"

namespace veltrix {

// What a comparison found. Each verdict but kEqual comes with the line verifyfile.txt gets.
// kNotChecked: nothing to compare the copy with (a record without its digest, no source).
enum class TVerdict { kEqual, kMissing, kDifferent, kUnreadable, kNotPlanned, kNotChecked };

struct TComparison {
  TVerdict Verdict = TVerdict::kEqual;
  int64_t SourceBytes = 0;    // as far as the source was read
  bool CopyIsSource = false;  // the copy is the source file itself
  // The copy was checked against its record, its source being gone or changed since.
  bool AgainstRecord = false;
  std::string Line;
  // kEqual: what the file is, as a record of it keeps it.
  int64_t WriteTime = 0;
  int32_t Time = 0;
  TDigest Digest;
};

// Room for the two sides' reads, made once for every comparison.
struct TCompareBuffers {
  TCompareBuffers();
  std::string Source;
  std::string Copy;
  TDigestStream Digest;
};

// A check's opening through the file system itself, for the thread that calls it.
class TFileSystemOpener final : public CheckOpener {
 public:
  explicit TFileSystemOpener(FileSystem& files) : files_(files) {}
  TOpenedForCheck OpenSource(const std::string& path) override {
    return files_.OpenSourceForCheck(path);
  }
  TOpenedForCheck OpenCopy(const std::string& root, const std::string& relative) override {
    return files_.OpenCopyForCheck(root, relative);
  }
  std::string LastErrorText() override { return files_.LastErrorText(); }

 private:
  FileSystem& files_;
};

// Compares pair's source with its copy below root (both opened by opener) (the destination, or
// what stands for it), and takes the digest of its bytes as they are read. With recorded, the file
// as a catalog keeps it: where the source is gone or cannot be read, or is no longer the size and
// last write recorded, the copy is compared with the record's digest instead. With disc, the copies
// are read from that disc's tree (its image, its drive) in place of below root, which then names
// the disc in the lines.
TComparison CompareCopy(CheckOpener& opener, const TCopyPair& pair, const std::string& root,
                        TCompareBuffers& buffers, const TFileRecord* recorded = nullptr,
                        DiscTree* disc = nullptr);

// How a line names what kept a digest: the missing copy's line, the record as "Size differs from"
// names it, and the different copy's line.
struct TRecordWords {
  std::string_view Missing;
  std::string_view Record;
  std::string_view Differs;
};
inline constexpr TRecordWords kCatalogWords{
    "Missing (its source is gone or changed): ", "the catalog's record",
    "Differs from the digest the catalog recorded: "};
inline constexpr TRecordWords kMediumRecordWords{
    "Missing: ", "the medium's record", "Differs from the digest the medium's record holds: "};

// Compares the copy of pair below root (or on disc) with recorded, its size and digest, and no
// source.
TComparison CompareWithDigest(CheckOpener& opener, const TCopyPair& pair, const std::string& root,
                              const TFileRecord& recorded, TCompareBuffers& buffers,
                              const TRecordWords& words, DiscTree* disc = nullptr);

}  // namespace veltrix
