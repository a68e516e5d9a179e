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

  // The file is read once, front to back, from its start, and deleted afterwards: what has been
  // read is freed as reading goes on, so that output written meanwhile reuses its memory rather
  // than taking as much again. Where the file system cannot, nothing is freed.
  void ReleaseWhatIsRead() { releaseRead_ = true; }

 private:
  // Frees the part read so far, in whole steps.
  void ReleaseRead();

  int fd_;
  bool owned_;
  bool releaseRead_ = false;
  off_t readEnd_ = 0;   // bytes read so far
  off_t released_ = 0;  // bytes freed from the start
};

}  // namespace veltrix::posix
