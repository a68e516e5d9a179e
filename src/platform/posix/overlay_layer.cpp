#include "platform/posix/overlay_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace veltrix::posix {

namespace {

constexpr long kOverlayMagic = 0x794c7630;  // OVERLAYFS_SUPER_MAGIC

// /proc/self/mountinfo writes a blank, tab, line feed and backslash in a field as \ooo.
std::string Unmangled(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The directories of lowerdir=a:b:c, in order; a ':' within a name is written "\:". The empty
// names of data-only layers ("a::d") are no layer a name is found in.
void AddLowerDirs(const std::string& value, std::vector<std::string>& layers) {
  std::string dir;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ':') {
      if (dir.empty()) break;
      layers.push_back(dir);
      dir.clear();
      if (i + 1 < value.size() && value[i + 1] == ':') break;
    } else if (value[i] == '\\' && i + 1 < value.size()) {
      dir += value[++i];
    } else {
      dir += value[i];
    }
  }
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of the "name:" line of /proc/self/fdinfo/<fd>.
std::string FdInfo(int fd, const std::string& name) {
  std::istringstream lines(ReadSmallFile("/proc/self/fdinfo/" + std::to_string(fd)));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":")) {
      const size_t value = line.find_first_not_of(" \t", name.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  return {};
}

}  // namespace

const OverlayLayers::TMount* OverlayLayers::MountOf(int fd) {
  const std::string id = FdInfo(fd, "mnt_id");
  if (id.empty()) return nullptr;
  if (auto known = mounts_.find(id); known != mounts_.end()) return &known->second;
  // id parent major:minor root point options [optional fields] - type source super-options
  std::istringstream lines(ReadSmallFile("/proc/self/mountinfo"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string mountId, parent, device, root, point, field;
    if (!(fields >> mountId >> parent >> device >> root >> point) || mountId != id) continue;
    while (fields >> field && field != "-") {
    }
    std::string type, source, options;
    if (!(fields >> type >> source >> options) || type != "overlay") return nullptr;
    TMount mount{Unmangled(root), Unmangled(point), {}};
    std::string lower;
    std::istringstream items(options);
    for (std::string item; std::getline(items, item, ',');) {
      item = Unmangled(item);
      if (item.starts_with("upperdir=")) {
        mount.Layers.insert(mount.Layers.begin(), item.substr(9));
      } else if (item.starts_with("lowerdir=")) {
        AddLowerDirs(item.substr(9), mount.Layers);
      } else if (item.starts_with("lowerdir+=")) {
        mount.Layers.push_back(item.substr(10));
      }
    }
    return &mounts_.emplace(id, std::move(mount)).first->second;
  }
  return nullptr;
}

bool OverlayLayers::IsOverlay(int fd, uint64_t device) {
  if (auto known = overlayDevices_.find(device); known != overlayDevices_.end()) {
    return known->second;
  }
  struct statfs fsInfo;
  if (fstatfs(fd, &fsInfo) != 0) return false;  // asked again for the next file
  const bool overlay = static_cast<long>(fsInfo.f_type) == kOverlayMagic;
  overlayDevices_.emplace(device, overlay);
  return overlay;
}

std::optional<TFileIdentity> OverlayLayers::LayerFileOf(int fd, uint64_t device, int depth) {
  if (!IsOverlay(fd, device)) return {};
  const TMount* mount = MountOf(fd);
  if (mount == nullptr) return {};
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) == sizeof buffer) return {};
  const std::string path(buffer, static_cast<size_t>(length));
  // The file's path below the overlay's own root.
  std::string below;
  if (mount->Point == "/") {
    below = path;
  } else if (path.starts_with(mount->Point + "/")) {
    below = path.substr(mount->Point.size());
  } else {
    return {};
  }
  if (mount->Root != "/") below = mount->Root + below;
  for (const std::string& layer : mount->Layers) {
    struct stat st;
    const std::string layerFile = layer + below;
    if (fstatat(AT_FDCWD, layerFile.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // The kernel stacks overlays two deep at most; a few more levels cost nothing.
      constexpr int kDeepest = 8;
      if (S_ISREG(st.st_mode) && depth < kDeepest) {
        const int inner = open(layerFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (inner >= 0) {
          std::optional<TFileIdentity> deeper =
              LayerFileOf(inner, static_cast<uint64_t>(st.st_dev), depth + 1);
          close(inner);
          if (deeper) return deeper;
        }
      }
      return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
    if (errno != ENOENT) return {};
  }
  return {};
}

}  // namespace veltrix::posix
