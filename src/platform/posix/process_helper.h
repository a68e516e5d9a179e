// Helpers that each have one thread of their own for the life of the process.
#pragma once

#include <pthread.h>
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
  static bool made = false;
  static pid_t owner = 0;
  // A forked child forgets the helper it inherits, with no system call on every use; the handler
  // is registered once and passed on to children. Should registering fail, the process id tells.
  static const bool forgetsInChild = pthread_atfork(nullptr, nullptr, [] { made = false; }) == 0;
  if (!made || (!forgetsInChild && owner != getpid())) {
    made = true;
    owner = getpid();
    current = new T;
    try {
      std::thread([helper = current] { helper->Run(); }).detach();
    } catch (const std::system_error&) {
      current = nullptr;
    }
  }
  return current;
}

}  // namespace veltrix::posix
