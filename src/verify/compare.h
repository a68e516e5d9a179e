// Compares a file the script copies with its copy, as /V reads them: each side once, a MiB at a
// time, the copy as it lies below its root.
#pragma once

#include <cstdint>
#include <string>

#include "verify/script_copies.h"

namespace veltrix {

// What a comparison found. Each verdict but kEqual comes with the line verifyfile.txt gets.
enum class TVerdict { kEqual, kMissing, kDifferent, kUnreadable, kNotPlanned };

struct TComparison {
  TVerdict Verdict = TVerdict::kEqual;
  int64_t SourceBytes = 0;    // as far as the source was read
  bool CopyIsSource = false;  // the copy is the source file itself
  std::string Line;
};

// Room for the two sides' reads, made once for every comparison.
struct TCompareBuffers {
  TCompareBuffers();
  std::string Source;
  std::string Copy;
};

// Compares pair's source with its copy below root (the destination, or what stands for it).
TComparison CompareCopy(const TCopyPair& pair, const std::string& root, TCompareBuffers& buffers);

}  // namespace veltrix
