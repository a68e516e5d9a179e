#include "util/find.h"

#include <algorithm>

#include "platform/ascii.h"

namespace veltrix {

bool FindFirst(FileSystem& files, const std::string& pattern, uint32_t attr, TSearchRec& rec,
               TFindHandle& handle) {
  handle.Enumeration = files.OpenEnumeration(pattern);
  handle.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  handle.Failure.clear();
  if (!handle.Enumeration) {
    handle.Failure = files.LastErrorText();
    if (handle.Failure.empty()) handle.Failure = "it cannot be opened";
    return false;
  }
  if (handle.ShowLinksNotFollowed) handle.Enumeration->ShowLinksNotFollowed();
  return FindNext(handle, rec);
}

bool FindNext(TFindHandle& handle, TSearchRec& rec) {
  if (!handle.Enumeration) return false;
  while (handle.Enumeration->Next(rec)) {
    if ((rec.Attr & handle.ExcludeAttr) == 0) return true;
  }
  handle.Failure = handle.Enumeration->FailureText();
  return false;
}

void FindClose(TFindHandle& handle) {
  handle.Enumeration.reset();
}

void SortAsListed(std::vector<TNameEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const TNameEntry& a, const TNameEntry& b) {
    int folded = CompareFolded<UpperAz>(a.Name, b.Name);
    return folded != 0 ? folded < 0 : a.Name < b.Name;
  });
}

bool FileExists(FileSystem& files, const std::string& name) {
  TFindHandle handle;
  TSearchRec rec;
  bool found = FindFirst(files, name, faAnyFile, rec, handle);
  FindClose(handle);
  return found && (rec.Attr & faDirectory) == 0;
}

}  // namespace veltrix
