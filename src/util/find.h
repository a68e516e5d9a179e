// Directory enumeration with an attribute mask, and the file-existence test built on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace veltrix {

struct TFindHandle {
  std::unique_ptr<DirEnumeration> Enumeration;
  uint32_t ExcludeAttr = 0;
  // Once FindFirst or FindNext has returned false: why the directory could not be listed, or its
  // listing ended early, in the system's words; empty when it was listed to its end.
  std::string Failure;
  // Set before FindFirst: the links a walk does not follow are returned too (TSearchRec::Link),
  // with no attributes, which every mask passes.
  bool ShowLinksNotFollowed = false;
};

// The first entry matching pattern whose hidden, system, volume-label and directory attributes are
// all in attr; false when there is none or the directory cannot be listed. Listed on files.
bool FindFirst(FileSystem& files, const std::string& pattern, uint32_t attr, TSearchRec& rec,
               TFindHandle& handle);
bool FindNext(TFindHandle& handle, TSearchRec& rec);
// Closes the enumeration; closing one that never opened does nothing.
void FindClose(TFindHandle& handle);

// Sorts entries in the order NTFS lists a directory in: names compared with a to z upper-cased,
// byte by byte, and names that differ only in case in byte order, so that what is made of a
// listing never depends on the file system's own order.
void SortAsListed(std::vector<TNameEntry>& entries);

// True when a find on name succeeds and its first match is no directory.
bool FileExists(FileSystem& files, const std::string& name);

}  // namespace veltrix
