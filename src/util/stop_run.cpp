#include "util/stop_run.h"

#include <cstdlib>

#include "util/failure.h"
#include "util/textfile.h"

namespace veltrix {

namespace {

void (*endTheProcess)(int32_t) = nullptr;

}  // namespace

void EndProcessWith(void (*endProcess)(int32_t exitCode)) {
  endTheProcess = endProcess;
}

void StopRun(int32_t exitCode) {
  // A message that never reaches a redirected console would be a refusal reported as nothing.
  try {
    Console().Flush();
  } catch (const EFailure&) {
    // The exit code still tells the outcome.
  }
  if (endTheProcess != nullptr) endTheProcess(exitCode);
  // Nothing was handed in to end the process, or it returned: the run must not go on.
  std::abort();
}

}  // namespace veltrix
