// What util is handed of the platform in use, which only src/main names.
#pragma once

namespace veltrix {

// Hands util how the run's loops ask for the user's request to stop: it asks Platform::Current()
// when it is used, so a platform installed later (a test's wrapper) is the one asked. Called
// before the run's work.
void HandPlatformInUseToUtil();

}  // namespace veltrix
