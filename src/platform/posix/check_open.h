// Opening the two sides of a copy for a check: the source as a copy reads it, the copy as it lies
// below its root, and neither in a way that can block.
#pragma once

#include <string>

#include "platform/platform.h"

namespace veltrix::posix {

// Opens the file at posixPath as a source: a link is followed; only a regular file is kept open.
TOpenedForCheck OpenSourceForCheck(const std::string& posixPath);

// Opens the files of a copy below a root, one directory after another: the root is opened as it
// is reached (links above it are the user's), every name below it with O_NOFOLLOW, and the
// directory of the last file is kept open for the next, which most often lies beside it.
class CopyOpener {
 public:
  CopyOpener() = default;
  CopyOpener(const CopyOpener&) = delete;
  CopyOpener& operator=(const CopyOpener&) = delete;
  ~CopyOpener();

  // posixRoot: the root as a POSIX path; relative: the names below it, separated by '\'.
  TOpenedForCheck Open(const std::string& posixRoot, const std::string& relative);

 private:
  // Opens the directory relativeDir below the root into dirFd_; false, with outcome filled, when
  // it is not there as a directory of its own.
  bool EnterDirectory(const std::string& relativeDir, TOpenedForCheck& outcome);
  void CloseDirectory();

  std::string root_;
  int rootFd_ = -1;
  std::string dir_;  // relative to the root; valid while dirFd_ is open
  int dirFd_ = -1;
};

}  // namespace veltrix::posix
