// The console's requests to stop (Ctrl-C, Ctrl-Break, closing the console window).
#pragma once

namespace veltrix::win32 {

// From this call on, a request to stop makes ConsoleControlRequested true for the run to stop at
// its next step; a second one ends the process at once with exit code 1, saying so.
void WatchConsoleControl();
bool ConsoleControlRequested();

}  // namespace veltrix::win32
