// A format of a medium's plan (the .cmd, the .sh, the ISO path list), written file by file in one
// pass over the medium's files that every format of the medium shares: in a list far larger than
// the processor's caches, each file read once is read at its cheapest.
#pragma once

#include <memory>
#include <vector>

#include "util/filelist.h"

namespace veltrix {

class TFormatWriter {
 public:
  virtual ~TFormatWriter() = default;
  // What comes before the files: the .cmd's MD lines, the .sh's header.
  virtual void Begin() {}
  // One file of the medium, newest first.
  virtual void File(const TListItem& item) = 0;
  // What comes after them.
  virtual void End() {}
};

using TFormatWriters = std::vector<std::unique_ptr<TFormatWriter>>;

}  // namespace veltrix
