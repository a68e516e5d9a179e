// Directory listings through the wide-character API.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veltrix::win32 {

// Lists the entries matching pattern (the program's text). Links are taken as a copy takes them:
// a link to a file stands for its target, and a link to a directory (a symbolic link or junction)
// is not listed, so that no cycle can be followed and no subtree is listed twice. nullptr when
// the directory cannot be listed.
std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern);

// The packed local time of a file time, with the offset from UTC in force now.
int32_t PackedLocalTime(const FILETIME& utc);

}  // namespace veltrix::win32
