#include "select/medium_files.h"

namespace veltrix {

namespace {

void AppendNative(std::string& out, std::string_view below) {
  for (char c : below) out += c == '\\' ? '/' : c;
}

}  // namespace

std::string NativeSourceDir(const TNativeRoots& roots, const TList& list, const TListItem& item) {
  std::string dir = roots.Source;
  dir += '/';
  std::string_view text = list.DirectoryOf(item);
  AppendNative(dir, text.substr(std::min(roots.SourceLength, text.size())));
  return dir;
}

std::string NativeDestDir(const TNativeRoots& roots, const std::string& below) {
  if (roots.Dest.empty() && below.empty()) return std::string(1, '/');  // the root itself
  std::string dir = roots.Dest;
  if (!below.empty()) {
    dir += '/';
    AppendNative(dir, below);
  }
  return dir;
}

}  // namespace veltrix
