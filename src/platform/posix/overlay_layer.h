// Which file an overlay mount shows: a file opened through overlayfs has the overlay's device
// number, yet reads, byte for byte, the file of one of its layers. A copy found through an overlay
// of its own source would otherwise pass for another file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace veltrix::posix {

class OverlayLayers {
 public:
  // For fd, an open regular file: where it lies on an overlay mount, the identity of the layer's
  // file it shows (the upper layer's where that holds the name, else the first lower layer's that
  // does); nothing elsewhere, or where the layers cannot be reached from this process (a mount
  // made in another mount namespace).
  // A layer's file that lies on an overlay itself is followed down to the file it shows in turn.
  // device: fd's file system, as its stat tells it; whether that is an overlay is asked once.
  std::optional<TFileIdentity> LayerFileOf(int fd, uint64_t device) {
    return LayerFileOf(fd, device, 0);
  }

 private:
  std::optional<TFileIdentity> LayerFileOf(int fd, uint64_t device, int depth);
  bool IsOverlay(int fd, uint64_t device);
  struct TMount {
    std::string Root;   // the directory of the overlay that is mounted, "/" for its whole
    std::string Point;  // where it is mounted
    std::vector<std::string> Layers;  // upper first, then the lower ones in their order
  };
  const TMount* MountOf(int fd);

  std::unordered_map<std::string, TMount> mounts_;     // by mount id, as /proc tells it
  std::unordered_map<uint64_t, bool> overlayDevices_;  // whether each device seen is an overlay
};

}  // namespace veltrix::posix
