/*
 * Gives util's interrupt checks a callback that asks the current platform.
 */
#include "main/platform_in_use.h"

#include "platform/platform.h"
#include "util/interrupt.h"

namespace veltrix {

void HandPlatformInUseToUtil() {
  WatchInterruptsWith([] { return Platform::Current().Interrupted(); });
}

}  // namespace veltrix
