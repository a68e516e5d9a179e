// Paths in the form that reaches every file, however deep: "\\?\" in front of a full path.
#pragma once

#include <string>
#include <string_view>

namespace veltrix::win32 {

// The path the API is to be given for path (the program's text): a full path with "\\?\" (or
// "\\?\UNC\") in front, which lifts the limit of 260 characters and takes every name as it is.
// A full path of plain components is kept to the letter, so that a name the scan found (one
// ending in a dot or a blank, say) is opened as found; any other path is first made full the way
// the system makes it. Empty for an empty path, which names nothing.
std::wstring LongPath(std::string_view path);

}  // namespace veltrix::win32
