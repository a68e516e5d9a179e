// A medium's destination directories, each spelled once. The .cmd makes them with its MD lines:
// the directories of its files and those above them, each spelled as it was first added, in the
// locale's order with letter case ignored. A file system that ignores letter case then holds each
// directory under the spelling of the first MD line that reached it, and every format puts the
// medium's files in those same places, spelled so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/filelist.h"
#include "util/stringlist.h"

namespace veltrix {

class TDestinations {
 public:
  // The MD lines' list in order's order (TStringList).
  TDestinations(const TList& list, std::string destPath, LocaleTexts& order);

  // Adds the directory of item, a file the medium takes, in the order taken.
  void Add(const TListItem& item);
  // Once every file is added: makes the MD lines' list and spells each directory's place.
  void Settle();

  // The directories the .cmd makes, as its MD lines spell them, in their order.
  const TStringList& MakeDirs() const { return makeDirs_; }
  // The source directories of the medium's files, each once as first taken, with a file of each.
  struct TSourceDir {
    std::string_view Text;  // the list's own text of it
    const TListItem* First;
    std::string Below;  // see Below
  };
  const std::vector<TSourceDir>& SourceDirs() const { return sourceDirs_; }
  // Where the files of item's directory go below the destination: the names the directories have
  // once the MD lines have made them, '\' between them; empty for the destination itself.
  const std::string& Below(const TListItem& item) const;

 private:
  void AddWithAncestors(const std::string& dir);

  const TList& list_;
  std::string destPath_;
  std::vector<TSourceDir> sourceDirs_;
  // By the list's text of the directory: the list outlives its media's destinations.
  std::unordered_map<std::string_view, uint32_t> byText_;
  // By the list's directory number: the index in sourceDirs_, kNone while not added.
  static constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> byNumber_;
  LocaleTexts& order_;
  TStringList makeDirs_;
};

}  // namespace veltrix
