// The walk for extra files: every file below the copy's root that the script does not name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "util/textfile.h"

namespace veltrix {

// The copies the script names, by their directory below the root (with its separator), each
// directory's names kept in a list that is sorted once: the walk looks a directory up once, then
// its names. Names are folded where the file system ignores letter case.
class TNamedCopies {
 public:
  struct TDirectory {
    std::vector<std::string> Names;
    // Where each name is found: for each slot of a table of open addressing (a power of two of
    // them, at most half used), 1 + the index of its name, or 0; made at the first look.
    std::vector<uint32_t> Slots;
  };

  explicit TNamedCopies(bool keepLetterCase) : keepLetterCase_(keepLetterCase) {}
  // relative: a copy's path below the root, names separated by '\'.
  void Add(const std::string& relative);
  // Whether the script names the copy name in the directory dir (its Key).
  bool Contains(const std::string& dir, const std::string& name);
  // The names of the directory dir (its Key), looked up once for many names; null where the
  // script names none there.
  TDirectory* Directory(const std::string& dir);
  bool Contains(TDirectory* dir, const std::string& name);
  // What a directory's (with its separator) or a name's text is looked up by; the second form
  // made in key, whose room serves name after name.
  std::string Key(std::string_view text) const;
  const std::string& Key(std::string_view text, std::string& key) const;

 private:
  bool keepLetterCase_;
  std::unordered_map<std::string, TDirectory> byDir_;
  std::string lastDir_;  // as spelled, the directory of the last copy added
  TDirectory* last_ = nullptr;
};

// Lists in report every entry below root (listed on files) that the script does not name ("Extra:
// "), and returns how many. Links and directories of the kind a walk cannot enter are not entered,
// only named.
int64_t ReportExtraFiles(FileSystem& files, const std::string& root, TNamedCopies& named,
                         TTextFile& report);
// The same for the files of disc, named as below root.
int64_t ReportExtraFilesOnDisc(const std::string& root, DiscTree& disc, TNamedCopies& named,
                               TTextFile& report);

}  // namespace veltrix
