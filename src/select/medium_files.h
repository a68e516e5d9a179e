// What the writers of a medium's own files for the system's shell are handed, and the paths they
// write, in the system's own form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/filelist.h"
#include "util/stringlist.h"

namespace veltrix {

// The native paths of a run's directories, each worked out once: a source directory's, by the
// number its entries share, and a destination directory's, below the destination.
class TNativePaths {
 public:
  // destRoot: the destination in its native form; destPath: as the program names it.
  TNativePaths(const TList& list, std::string destRoot, std::string destPath);

  // The native directory of item, with its '/'.
  const std::string& SourceDir(const TListItem& item);
  // Where the script puts the files of the source directory dir (the program's form, with its
  // separator), below the destination: the names the .cmd makes, '/' between them; empty for the
  // destination itself.
  std::string DestRelative(std::string_view dir) const;
  // The native destination directory of the files of dir, without a '/' at its end.
  std::string DestDir(std::string_view dir) const;
  // The same for item's directory, worked out once for all the entries of that directory.
  const std::string& DestRelative(const TListItem& item);
  const std::string& DestDir(const TListItem& item);
  const std::string& DestRoot() const { return destRoot_; }

 private:
  const TList& list_;
  std::string destRoot_;
  std::string destPath_;
  // By directory number; empty until worked out.
  std::vector<std::string> sourceDirs_;
  std::vector<std::string> destRelatives_;
  std::vector<std::string> destDirs_;
};

// One medium as its writers are handed it: its number, its files (the entries of List whose
// Medium is Number, in the list's order: newest first) and the directories they lie in.
struct TMediumFiles {
  int32_t Number;
  const TList& List;
  const TStringList& SourceDirs;
  TNativePaths& Paths;
};

}  // namespace veltrix
