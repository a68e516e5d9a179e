// The directory tree scan: one entry in FileList for every file of the source tree.
#pragma once

#include <cstdint>
#include <string>

namespace veltrix {

// A subdirectory waiting to be scanned while its parent's listing is finished.
struct Dir_Rec {
  std::string DirName;
  int32_t SeqNo = 0;
  Dir_Rec* Next = nullptr;
  Dir_Rec* Prev = nullptr;
};

// Lists AddBackslash(BasePath) + SubDir, then its subdirectories depth first. Returns the newest
// time stamp of the directory's own files (0 when none), as a widened packed date-time.
int64_t ScanDirectory(const std::string& BasePath, const std::string& SubDir);

}  // namespace veltrix
