/*
 * Makes a 256 MB exFAT image in the given directory with the given cluster size in KiB, attaches
 * it to a free loop device, and mounts it with exfat-fuse at dir/mnt; the destructor unmounts and
 * detaches. Each failing step stores its reason in why_ and returns early, so mounted_ is true
 * only when every step succeeded.
 */
#include "support/exfat_image.h"

#include <unistd.h>

#include <cstdlib>

#include "support/fixture_tree.h"

namespace veltrix::testing {

ExfatImage::ExfatImage(const std::string& dir, const std::string& clusterKiB) : dir_(dir) {
  if (geteuid() != 0 || std::system("command -v mkfs.exfat >/dev/null && command -v "
                                    "mount.exfat-fuse >/dev/null && command -v losetup "
                                    ">/dev/null") != 0) {
    why_ = "attaching and mounting an exFAT image needs root, exfatprogs and exfat-fuse";
    return;
  }
  RunResult made = RunExecutable({"/bin/sh", "-c",
                                  "truncate -s 256M stick.img && mkfs.exfat -c " + clusterKiB +
                                      "K stick.img >/dev/null && losetup -f --show stick.img"},
                                 dir, {});
  if (made.ExitCode != 0) {
    why_ = "cannot make or attach an exFAT image: " + made.Err;
    return;
  }
  // losetup --show prints the attached device followed by a newline, so only the first line is
  // kept.
  loop_ = made.Out.substr(0, made.Out.find('\n'));
  MakeDir(dir + "/mnt");
  // The file system's process stays: it must hold none of the pipes a run's output is read from
  // to its end.
  const std::string mount =
      "cd '" + dir + "' && mount.exfat-fuse " + loop_ + " mnt </dev/null >/dev/null 2>mount.err";
  if (std::system(mount.c_str()) != 0) {
    why_ = "cannot mount an exFAT image: " + ReadFile(dir + "/mount.err");
    return;
  }
  mounted_ = true;
}

ExfatImage::~ExfatImage() {
  // Unmounting comes before detaching. loop_ is set only once attaching succeeded, so a failed
  // mount still frees the device.
  if (mounted_) std::system(("umount '" + Mount() + "' 2>/dev/null").c_str());
  if (!loop_.empty()) std::system(("losetup -d " + loop_ + " 2>/dev/null").c_str());
}

}  // namespace veltrix::testing
