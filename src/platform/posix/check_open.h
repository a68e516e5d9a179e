// Opening the two sides of a copy for a check: the source as a copy reads it, the copy as it lies
// below its root, and neither in a way that can block.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/platform.h"
#include "platform/posix/overlay_layer.h"

namespace veltrix::posix {

// Opens the file at posixPath as a source: a link is followed; only a regular file is kept open.
TOpenedForCheck OpenSourceForCheck(const std::string& posixPath);

// Opens the files of a copy below a root: the root is opened as it is reached (links above it are
// the user's), every name below it with O_NOFOLLOW. The directories below the root stay open once
// opened, up to a bound, since a medium's files come newest first, from many directories in turn:
// each directory is reached from its nearest open ancestor.
class CopyOpener {
 public:
  CopyOpener() = default;
  CopyOpener(const CopyOpener&) = delete;
  CopyOpener& operator=(const CopyOpener&) = delete;
  ~CopyOpener();

  // posixRoot: the root as a POSIX path; relative: the names below it, separated by '\'.
  TOpenedForCheck Open(const std::string& posixRoot, const std::string& relative);

 private:
  // The open directory relativeDir below the root (the root itself when empty); -1, with outcome
  // filled, when it is not there as a directory of its own.
  int Directory(const std::string& relativeDir, TOpenedForCheck& outcome);
  void CloseAll();
  // The entry of the open directory dirFd (key: its place below the root) that is name in another
  // letter case; empty when none is. Each directory is read once for the names missing there, up
  // to a bound.
  std::string OtherCase(int dirFd, const std::string& key, const std::string& name);

  std::string root_;
  int rootFd_ = -1;
  std::unordered_map<std::string, int> dirs_;  // below the root, by their relative path
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> byFold_;
  OverlayLayers overlays_;
};

}  // namespace veltrix::posix
