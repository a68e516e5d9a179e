// Helpers that each have one thread of their own for the life of the process.
#pragma once

#include <unistd.h>

#include <system_error>
#include <thread>

namespace veltrix::posix {

// The process's one T, whose Run() works on a thread of its own; null when no thread can be
// started, and the caller then does the work itself. Made on first use and never destroyed: the
// thread may still wait on it while the process ends. A process forked from this one has no such
// thread and makes its own; the T inherited from the parent stays behind untouched, its lock
// perhaps held by a thread that was not copied. Called from one thread only.
template <typename T>
T* ProcessHelper() {
  static T* current = nullptr;
  static pid_t owner = 0;
  if (owner != getpid()) {
    owner = getpid();
    current = new T;
    try {
      std::thread(&T::Run, current).detach();
    } catch (const std::system_error&) {
      current = nullptr;
    }
  }
  return current;
}

}  // namespace veltrix::posix
