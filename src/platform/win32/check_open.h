// Opening the two sides of a copy for a check: the source as a copy reads it, the copy as it lies
// below its root.
#pragma once

#include <string>
#include <unordered_set>

#include "platform/platform.h"

namespace veltrix::win32 {

// Opens path as a source: a link is followed; only a file on a disk is kept open.
TOpenedForCheck OpenSourceForCheck(const std::string& path);

// Opens the files of a copy below a root: every directory below the root, and the file itself, is
// seen as it is (FILE_FLAG_OPEN_REPARSE_POINT), so that a link, a junction or another reparse
// point is found rather than followed. A directory seen to be one is known for the files after.
class CopyOpener {
 public:
  TOpenedForCheck Open(const std::string& root, const std::string& relative);

 private:
  // Directories, with the root in front, each of whose own directories below the root was seen
  // to be a directory of its own.
  std::unordered_set<std::string> checkedDirs_;
};

// What a check on a thread of its own opens its files with: sources as OpenSourceForCheck opens
// them, copies by a CopyOpener of its own. Instances share nothing.
class CheckOpeners final : public CheckOpener {
 public:
  TOpenedForCheck OpenSource(const std::string& path) override { return OpenSourceForCheck(path); }
  TOpenedForCheck OpenCopy(const std::string& root, const std::string& relative) override {
    return copies_.Open(root, relative);
  }
  // GetLastError, which each thread has of its own.
  std::string LastErrorText() override;

 private:
  CopyOpener copies_;
};

}  // namespace veltrix::win32
