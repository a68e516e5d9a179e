// An open file descriptor as the platform's file.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace veltrix::posix {

class PosixFile : public PlatformFile {
 public:
  // owned: the descriptor is closed with the file; standard output and error are not.
  PosixFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~PosixFile() override;

  bool Write(std::string_view data) override;
  bool Read(char* buf, size_t size, size_t& got) override;
  bool Close() override;
  bool Sync() override;

  int Descriptor() const { return fd_; }

 private:
  // Takes O_NONBLOCK off the descriptor; false when it was not on, or cannot be taken off.
  bool ClearNonBlocking();

  int fd_;
  bool owned_;
};

// Opens a run's file at posixPath with flags (open(2)'s). A FIFO in place of a run file would hold
// the open, or a read, until another program came: it is opened without waiting and refused as a
// device without a partner would be (ENXIO). -1, with errno set, on failure.
int OpenRunFile(const std::string& posixPath, int flags);

}  // namespace veltrix::posix
