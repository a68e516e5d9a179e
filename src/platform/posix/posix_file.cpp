#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/interrupt_signals.h"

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
  for (;;) {
    ssize_t n = read(fd_, buf, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    // Opened with O_NONBLOCK so that the open could not wait (a FIFO): a file system that takes
    // the flag for its reads too is read as any other.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && ClearNonBlocking()) continue;
    return false;
  }
}

bool PosixFile::ClearNonBlocking() {
  int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) == 0) {
    errno = EAGAIN;
    return false;
  }
  return fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool PosixFile::Close() {
  if (!owned_) return true;
  int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

bool PosixFile::Sync() {
  return fsync(fd_) == 0;
}

int OpenRunFile(const std::string& posixPath, int flags) {
  int fd;
  do {
    fd = open(posixPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR && !InterruptRequested());
  if (fd < 0) return fd;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace veltrix::posix
