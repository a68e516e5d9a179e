// Where the script puts a source directory's files below the destination.
#pragma once

#include <string>
#include <string_view>

namespace veltrix {

// The destination directory of the source directory dir: destPath, one backslash, and dir without
// its drive (SourcePrefixLength); no backslash at its end. C:\DATA\PICS\ below E:\OUT is
// E:\OUT\DATA\PICS.
std::string DestinationDirectory(std::string_view destPath, std::string_view dir);

}  // namespace veltrix
