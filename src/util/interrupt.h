// The user's request to stop, seen by the run at its next step.
#pragma once

namespace veltrix {

// Hands in how the run asks whether the user has asked it to stop (the platform's Interrupted):
// src/main does once, before the run's work. Until then nothing stops a run.
void WatchInterruptsWith(bool (*interrupted)());

// Raises EControlC once the user has asked the run to stop. Long loops call it at every step, so
// that a run stops within moments of the request.
void CheckInterrupt();

}  // namespace veltrix
