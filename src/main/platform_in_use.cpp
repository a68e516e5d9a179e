#include "main/platform_in_use.h"

#include "platform/platform.h"
#include "util/interrupt.h"
#include "util/stop_run.h"

namespace veltrix {

void HandPlatformInUseToUtil() {
  WatchInterruptsWith([] { return Platform::Current().Interrupted(); });
  EndProcessWith([](int32_t exitCode) { Platform::Current().Exit(exitCode); });
}

}  // namespace veltrix
