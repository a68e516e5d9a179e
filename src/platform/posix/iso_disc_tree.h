// A disc's tree read through libisofs from an ISO 9660 image file or a block device: Rock Ridge's
// names where the disc has them, Joliet's otherwise.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veltrix::posix {

// The tree of the disc at path (a POSIX path); null, with why, where it holds no ISO 9660 tree.
std::unique_ptr<DiscTree> OpenIsoDiscTree(const std::string& path, std::string& why);

}  // namespace veltrix::posix
