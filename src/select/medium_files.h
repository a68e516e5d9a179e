// One medium as its writers are handed it: which entries of the list are its files, and where its
// destination directories are. Each format (the .cmd, the .sh, the ISO path list) renders this and
// nothing else, so that each puts every file in the same place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "select/destinations.h"
#include "select/media_plan.h"
#include "util/filelist.h"

namespace veltrix {

struct TMediumFiles {
  int32_t Number;
  const TMediumPlan& Plan;
  const TList& List;
  const TDestinations& Dirs;
  std::string_view Label;  // what the user writes on it

  // Calls take(item) for each file of the medium, in the script's order: newest first.
  template <typename Take>
  void ForEachFile(Take take) const {
    for (size_t i = Plan.First; i < Plan.End; ++i) {
      List.FetchAhead(i);
      const TListItem& item = *List[i];
      if (item.Medium == Number) take(item);
    }
  }
};

// The roots of the system's own paths, for the formats of the system's shell: the source's and the
// destination's, each without a '/' at its end ("" for the root itself).
struct TNativeRoots {
  std::string Source;
  std::string Dest;
  std::string Run;          // the run's directory, where each medium's record lies
  bool HasDest = false;     // the destination has a path of the system's own
  size_t SourceLength = 0;  // how much of a directory's text in the list the source's root is
};

// The native path of item's directory, with its '/' at its end.
std::string NativeSourceDir(const TNativeRoots& roots, const TList& list, const TListItem& item);
// The native path of a place below the destination (Below: names separated by '\'), without a '/'
// at its end.
std::string NativeDestDir(const TNativeRoots& roots, const std::string& below);

}  // namespace veltrix
