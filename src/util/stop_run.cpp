#include "util/stop_run.h"

#include "platform/platform.h"
#include "util/failure.h"
#include "util/textfile.h"

namespace veltrix {

void StopRun(int32_t exitCode) {
  Platform& platform = Platform::Current();
  // A message that never reaches a redirected console would be a refusal reported as nothing.
  try {
    Console().Flush();
  } catch (const EFailure&) {
    // The exit code still tells the outcome.
  }
  platform.Exit(exitCode);
}

}  // namespace veltrix
