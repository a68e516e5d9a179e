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
  if (releaseRead_) {
    readEnd_ += n;
    ReleaseRead();
  }
  return true;
}

void PosixFile::ReleaseRead() {
  // A step of 1 MiB keeps the calls few; what lies behind the last step waits for the next one.
  constexpr off_t kStep = off_t{1} << 20;
  off_t end = readEnd_ - readEnd_ % kStep;
  if (end <= released_) return;
#ifdef FALLOC_FL_PUNCH_HOLE
  // A hole frees the blocks and their cached pages; the file keeps its size.
  if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, released_, end - released_) == 0) {
    released_ = end;
    return;
  }
#endif
  releaseRead_ = false;
}

bool PosixFile::Close() {
  if (!owned_) return true;
  int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

}  // namespace veltrix::posix
