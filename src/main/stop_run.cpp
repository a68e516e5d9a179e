#include "main/stop_run.h"

#include <cstdlib>

#include "platform/platform.h"
#include "util/failure.h"
#include "util/textfile.h"

namespace veltrix {

void StopRun(int32_t exitCode) {
  // A message that never reaches a redirected console would be a refusal reported as nothing.
  try {
    Console().Flush();
  } catch (const EFailure&) {
    // The exit code still tells the outcome.
  }
  Platform::Current().Exit(exitCode);
  std::abort();  // an exit that returned: the run must not go on
}

}  // namespace veltrix
