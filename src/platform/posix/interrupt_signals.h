// The user's request to stop, by SIGINT, SIGTERM or SIGHUP.
#pragma once

namespace veltrix::posix {

// Installs the handlers: the first signal is noted for InterruptRequested, a second one ends the
// process at once with exit code 1. SIGPIPE is ignored: a write to a pipe without a reader fails.
void WatchInterruptSignals();
bool InterruptRequested();

}  // namespace veltrix::posix
