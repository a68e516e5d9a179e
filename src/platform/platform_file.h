// An open file, as every interface of the platform hands one out.
#pragma once

#include <cstddef>
#include <string_view>

namespace veltrix {

// An open file: a text file of the run, or one of the standard streams.
class PlatformFile {
 public:
  virtual ~PlatformFile() = default;
  // Writes all of data; false on failure.
  virtual bool Write(std::string_view data) = 0;
  // Reads up to size bytes into buf; false on failure, got == 0 at the end of the file.
  virtual bool Read(char* buf, size_t size, size_t& got) = 0;
  // Releases the handle; false when the system reports a failure. Called once at most.
  virtual bool Close() = 0;
  // Returns once what was written is on the disk itself; false on failure.
  virtual bool Sync() { return true; }
};

}  // namespace veltrix
