#include "select/medium_files.h"

#include "platform/platform.h"
#include "select/selection.h"

namespace veltrix {

TNativePaths::TNativePaths(const TList& list, std::string destRoot, std::string destPath)
    : list_(list),
      destRoot_(std::move(destRoot)),
      destPath_(std::move(destPath)),
      sourceDirs_(list.DirCount()) {}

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

}  // namespace veltrix
