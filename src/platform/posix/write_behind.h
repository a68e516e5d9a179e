// Output written on a helper thread while the program goes on making more.
#pragma once

#include <string>
#include <string_view>

namespace veltrix::posix {

class Writer;

// One buffer of a file handed over to be written. The caller may touch Data and Error only while
// the write is not in progress, that is before StartWrite and after WaitForWrite. A write in
// progress does not cross a fork: the child has no writer to finish it.
struct WriteJob {
  int Fd = -1;
  std::string Data;
  int Error = 0;  // errno of the failed write; 0 while none failed
  bool Done = true;
  Writer* By = nullptr;  // the writer it was handed to, until it has been waited for
};

// Writes all of data to fd; false with errno set when the system refuses.
bool WriteAll(int fd, std::string_view data);

// Starts writing job.Data to job.Fd. The process's one writer thread writes the jobs of every file
// in the order they were started; without a thread the job is written before this returns.
void StartWrite(WriteJob& job);
// Returns once job has been written, or has failed.
void WaitForWrite(WriteJob& job);

}  // namespace veltrix::posix
