// Opening the two sides of a copy for a check: the source as a copy reads it, the copy as it lies
// below its root.
#pragma once

#include <string>

#include "platform/platform.h"

namespace veltrix::win32 {

// Opens path as a source: a link is followed; only a file on a disk is kept open.
TOpenedForCheck OpenSourceForCheck(const std::string& path);

// Opens the files of a copy below a root: every directory below the root, and the file itself, is
// seen as it is (FILE_FLAG_OPEN_REPARSE_POINT), so that a link, a junction or another reparse
// point is found rather than followed. The directories of the last file are known for the next.
class CopyOpener {
 public:
  TOpenedForCheck Open(const std::string& root, const std::string& relative);

 private:
  std::string checkedDir_;  // root and directory of the last file, each directory seen to be one
};

}  // namespace veltrix::win32
