// An exFAT image of 256 MB attached to a loop device and mounted by exfat-fuse, for the tests
// of a stick's free space and clusters; detached after. Attaching needs root, exfatprogs and
// exfat-fuse: where any is missing, Ready() is false and Why() says what.
#pragma once

#include <string>

namespace veltrix::testing {

class ExfatImage {
 public:
  ExfatImage(const std::string& dir, const std::string& clusterKiB);
  ~ExfatImage();
  ExfatImage(const ExfatImage&) = delete;
  ExfatImage& operator=(const ExfatImage&) = delete;

  bool Ready() const { return mounted_; }
  const std::string& Why() const { return why_; }
  std::string Mount() const { return dir_ + "/mnt"; }

 private:
  std::string dir_;
  std::string loop_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace veltrix::testing
