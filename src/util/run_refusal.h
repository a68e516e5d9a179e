// How a phase refuses the run: it says why on the console it was handed, then throws ERunRefusal,
// which src/main turns into the run's end with the exit code, running no clean-up and no summary.
// It is no std::exception, so that no handler of failures takes it for one.
#pragma once

#include <cstdint>

namespace veltrix {

class ERunRefusal {
 public:
  explicit ERunRefusal(int32_t exitCode) : exitCode_(exitCode) {}
  int32_t ExitCode() const { return exitCode_; }

 private:
  int32_t exitCode_;
};

[[noreturn]] inline void RefuseRun(int32_t exitCode) {
  throw ERunRefusal(exitCode);
}

}  // namespace veltrix
