// A disc's tree read through libisofs from an ISO 9660 image file or a block device: Rock Ridge's
// names where the disc has them, Joliet's otherwise.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veltrix::posix {

// The tree of the disc at path (a POSIX path); null, with why, where it holds no ISO 9660 tree.
std::unique_ptr<DiscTree> OpenIsoDiscTree(const std::string& path, std::string& why);

// The id of the ISO 9660 volume in the image or drive at path, as blkid gives it (its creation
// time, 2026-12-13-21-40-00-00): each disc burned has its own, whatever drive holds it. Empty
// where path holds no ISO 9660 volume.
std::string IsoVolumeId(const std::string& path);

}  // namespace veltrix::posix
