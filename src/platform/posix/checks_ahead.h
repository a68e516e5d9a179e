// The POSIX backend's ChecksAhead: one thread of its own opens and reads the sides of each
// comparison asked for, with openers of its own.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace veltrix::posix {

// utcOffset: the local time's, as the sources' packed times take it.
std::unique_ptr<ChecksAhead> OpenChecksAhead(size_t headBytes, long utcOffset);

}  // namespace veltrix::posix
