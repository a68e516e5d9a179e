// The user's request to stop, seen by the run at its next step.
#pragma once

namespace veltrix {

// Raises EControlC once the user has asked the run to stop (Platform::WatchInterrupts). Long
// loops call it at every step, so that a run stops within moments of the request.
void CheckInterrupt();

}  // namespace veltrix
