// Opening the two sides of a copy for a check: the source as a copy reads it, the copy as it lies
// below its root, and neither in a way that can block.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/platform.h"
#include "platform/posix/overlay_layer.h"
#include "platform/posix/path_resolver.h"

namespace veltrix::posix {

// Opens the file at posixPath as a source: a link is followed; only a regular file is kept open.
TOpenedForCheck OpenSourceForCheck(const std::string& posixPath);

// Opens sources as OpenSourceForCheck does, each from its directory kept open (up to a bound): a
// medium's files come from few directories, and walking each file's whole path again costs as
// much as reading the file. A directory that cannot be kept open is left to the path.
class SourceOpener {
 public:
  SourceOpener() = default;
  SourceOpener(const SourceOpener&) = delete;
  SourceOpener& operator=(const SourceOpener&) = delete;
  ~SourceOpener();

  TOpenedForCheck Open(const std::string& posixPath);
  // Closes every directory kept open.
  void LetGo();

 private:
  std::unordered_map<std::string, int> dirs_;  // O_PATH descriptors, by their paths
  // The directory of the last file opened, and its descriptor (-1: none): files come a
  // directory's after another.
  std::string lastDir_;
  int lastFd_ = -1;
};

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
  // Closes every directory kept open, the root's included.
  void LetGo() { CloseAll(); }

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
  // The directory of the last copy opened, below the root, and its descriptor (-1: none).
  std::string lastDir_;
  int lastDirFd_ = -1;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> byFold_;
  OverlayLayers overlays_;
};

// What a check opens its files with, paths as the program spells them: the sources, and the
// copies below one root at a time, each side with the directories it keeps open. An instance
// serves one thread; instances share nothing.
class CheckOpeners final : public CheckOpener {
 public:
  // utcOffset: the local time's, for the packed times of the sources.
  explicit CheckOpeners(long utcOffset) : utcOffset_(utcOffset) {}

  // As Platform::OpenSourceForCheck and OpenCopyForCheck. Where the process may open no more
  // files, the directories kept open are let go and the file is opened once more; OutOfFiles
  // says where that failed too.
  TOpenedForCheck OpenSource(const std::string& path) override;
  TOpenedForCheck OpenCopy(const std::string& root, const std::string& relative) override;
  // errno, which each thread has of its own.
  std::string LastErrorText() override;

 private:
  // opened, a source, with its packed time and the file an overlay shows.
  TOpenedForCheck Finished(TOpenedForCheck opened);
  TOpenedForCheck OpenSourceOnce(const std::string& path);
  TOpenedForCheck OpenCopyOnce(const std::string& root, const std::string& relative);
  // Whether opened failed for want of descriptors; if so, the directories kept open are let go.
  bool LetGoWhereOutOfFiles(const TOpenedForCheck& opened);

  long utcOffset_;
  PathResolver resolver_;
  SourceOpener sources_;
  OverlayLayers sourceOverlays_;
  CopyOpener copies_;
  std::string root_;  // the copies' root as last asked for, and as a POSIX path
  std::string posixRoot_;
  // The directory of the last source, as asked for (with its separator) and as the resolver found
  // it (with '/'): a medium's files come a directory's after another, and a file there is opened
  // first by that path, then resolved where it is not found so.
  std::string lastSourceDir_;
  std::string lastPosixDir_;
};

}  // namespace veltrix::posix
