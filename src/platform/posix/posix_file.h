// An open file descriptor as the platform's file.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/write_behind.h"

namespace veltrix::posix {

class PosixFile : public PlatformFile {
 public:
  // owned: the descriptor is closed with the file; standard output and error are not, and they
  // are never written behind, so that what they show keeps its order with the other stream.
  PosixFile(int fd, bool owned);
  // Waits for the writes still in progress.
  ~PosixFile() override;

  bool Write(std::string_view data) override;
  bool WriteBehind(std::string& data) override;
  bool Settle() override;
  bool Read(char* buf, size_t size, size_t& got) override;
  bool Close() override;

  // The file is read once, front to back, from its start, and deleted afterwards: what has been
  // read is freed as reading goes on, so that output written meanwhile reuses its memory rather
  // than taking as much again. Where the file system cannot, nothing is freed.
  void ReleaseWhatIsRead() { releaseRead_ = true; }

 private:
  // Frees the part read so far, in whole steps.
  void ReleaseRead();

  // Waits for job and keeps its failure; false once any write of the file has failed.
  bool Finish(WriteJob& job);

  int fd_;
  bool owned_;
  // The buffers handed over, used in turn: while the helper writes them the program fills the
  // next, and waits only when it comes round to one still being written. A failure is known once
  // its buffer's turn comes again, or at the next write, settle or close.
  static constexpr size_t kInFlight = 4;
  std::array<WriteJob, kInFlight> behind_;
  size_t nextJob_ = 0;
  int failure_ = 0;  // errno of the first failed write; the file takes nothing after it
  bool releaseRead_ = false;
  off_t readEnd_ = 0;   // bytes read so far
  off_t released_ = 0;  // bytes freed from the start
};

}  // namespace veltrix::posix
