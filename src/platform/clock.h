// The clock, as the program dates what it compares with files' times.
#pragma once

#include <cstdint>

namespace veltrix {

class Clock {
 public:
  virtual ~Clock() = default;

  // The moment seconds from now as a file's time is kept: local time with the offset from UTC in
  // force now, packed.
  virtual int32_t PackedLocalTimeFromNow(int64_t seconds) = 0;
};

}  // namespace veltrix
