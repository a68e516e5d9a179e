#include "select/medium_files.h"

#include "platform/platform.h"
#include "select/selection.h"

namespace veltrix {

TNativePaths::TNativePaths(const TList& list, std::string destRoot, std::string destPath)
    : list_(list),
      destRoot_(std::move(destRoot)),
      destPath_(std::move(destPath)),
      sourceDirs_(list.DirCount()),
      destRelatives_(list.DirCount()),
      destDirs_(list.DirCount()) {}

const std::string& TNativePaths::SourceDir(const TListItem& item) {
  std::string& dir = sourceDirs_[item.DirNumber];
  if (dir.empty()) {
    dir = Platform::Current().NativePath(std::string(list_.DirectoryOf(item)));
    if (dir.empty() || dir.back() != '/') dir += '/';
  }
  return dir;
}

std::string TNativePaths::DestRelative(std::string_view dir) const {
  std::string dest = MapToDestDir(dir);
  std::string root = destPath_;
  if (root.empty() || root.back() != '\\') root += '\\';
  std::string relative = dest.size() > root.size() ? dest.substr(root.size()) : std::string();
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

std::string TNativePaths::DestDir(std::string_view dir) const {
  std::string relative = DestRelative(dir);
  return relative.empty() ? destRoot_ : destRoot_ + "/" + relative;
}

const std::string& TNativePaths::DestRelative(const TListItem& item) {
  std::string& relative = destRelatives_[item.DirNumber];
  // A directory at the destination itself has none: worked out again, cheaply.
  if (relative.empty()) relative = DestRelative(list_.DirectoryOf(item));
  return relative;
}

const std::string& TNativePaths::DestDir(const TListItem& item) {
  std::string& dir = destDirs_[item.DirNumber];
  if (dir.empty()) dir = DestDir(list_.DirectoryOf(item));
  return dir;
}

}  // namespace veltrix
