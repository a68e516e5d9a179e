#include "util/runstate.h"

#include <memory>
#include <unordered_set>

#include "util/failure.h"
#include "util/text.h"

namespace veltrix {

TRunState RunState;

TMedium::TMedium(int32_t number)
    : Number(number),
      ScriptFile(MediumFileName(kScriptName, number) + ".partial", kRunFileBufferSize,
                 TTextForm::kBytes) {}

void ResetRunState() {
  std::destroy_at(&RunState);
  std::construct_at(&RunState);
}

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
