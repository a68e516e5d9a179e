// Reading an open file to its end.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace veltrix {

// Appends what file holds from where it stands to its end to bytes, in one read where it is size
// bytes long (0: not known); false when a read fails, with what was read before kept.
bool ReadToEnd(PlatformFile& file, std::string& bytes, size_t size = 0);

}  // namespace veltrix
