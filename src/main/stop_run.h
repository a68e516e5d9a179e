// How a run that is refused ends: at once, with its exit code.
#pragma once

#include <cstdint>

namespace veltrix {

// Ends the process at once with the exit code. Runs no clean-up and no summary and closes none of
// the run's files; what the console was told is written out first, so no message is lost.
[[noreturn]] void StopRun(int32_t exitCode);

}  // namespace veltrix
