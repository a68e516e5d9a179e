#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veltrix::posix {

PosixFile::~PosixFile() {
  if (owned_ && fd_ >= 0) close(fd_);
}

bool PosixFile::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PosixFile::Read(char* buf, size_t size, size_t& got) {
  ssize_t n;
  do {
    n = read(fd_, buf, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  got = static_cast<size_t>(n);
  return true;
}

bool PosixFile::Close() {
  if (!owned_) return true;
  int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

}  // namespace veltrix::posix
