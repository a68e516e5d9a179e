// Directory listings through the wide-character API.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veltrix::win32 {

// Lists the entries matching pattern (the program's text). Links are taken as a copy takes them:
// a link to a file stands for its target, and a link to a directory (a symbolic link or junction)
// is not listed, so that no cycle can be followed and no subtree is listed twice, unless links
// not followed are asked for (DirEnumeration::ShowLinksNotFollowed). nullptr when the directory
// cannot be listed.
std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern);

// Every entry of dir (the program's text), whatever its kind; false when dir cannot be listed to
// its end, with the entries read before kept.
bool ListEveryEntry(const std::string& dir, std::vector<TNameEntry>& entries);

// The packed local time of a file time, with the offset from UTC in force now.
int32_t PackedLocalTime(const FILETIME& utc);
// utc in units of 100 ns since 1970.
int64_t WriteTimeOf(const FILETIME& utc);

}  // namespace veltrix::win32
