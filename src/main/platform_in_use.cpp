#include "main/platform_in_use.h"

#include "platform/platform.h"
#include "util/interrupt.h"
#include "util/stop_run.h"
#include "util/stringlist.h"

namespace veltrix {

void HandPlatformInUseToUtil() {
  WatchInterruptsWith([] { return Platform::Current().Interrupted(); });
  OrderStringListsBy([](std::string_view a, std::string_view b) {
    return Platform::Current().CompareTextIgnoreCase(a, b);
  });
  EndProcessWith([](int32_t exitCode) { Platform::Current().Exit(exitCode); });
}

}  // namespace veltrix
