#include "platform/win32/console_control.h"

#include <windows.h>

#include <atomic>

namespace veltrix::win32 {

namespace {

// Set by the console's control handler, which the system runs on a thread of its own, and read
// by the program's thread. It carries no other data: relaxed ordering is enough.
std::atomic<int> interruptRequests{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (interruptRequests.fetch_add(1, std::memory_order_relaxed) > 0) {
    // No exit code 1 goes unexplained.
    static const char kStoppedAtOnce[] = "Control-C hit again: stopped at once.\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kStoppedAtOnce, sizeof kStoppedAtOnce - 1, &written,
              nullptr);
    ExitProcess(1);
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: the run has until then (the system allows about five
    // seconds) to stop and tidy up, and ends the process itself.
    Sleep(4500);
  }
  return TRUE;
}

}  // namespace

void WatchConsoleControl() {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool ConsoleControlRequested() {
  return interruptRequests.load(std::memory_order_relaxed) > 0;
}

}  // namespace veltrix::win32
