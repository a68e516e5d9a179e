// Helpers that each have one thread of their own for the life of the process.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace veltrix::posix {

// Moves the calling thread off processor cpu when it runs there and may run on another.
// Narrowing the thread's set of processors moves it at once; widening the set again leaves it
// where it went.
inline void LeaveProcessor(int cpu) {
  if (cpu < 0 || sched_getcpu() != cpu) return;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  cpu_set_t others = allowed;
  CPU_CLR(cpu, &others);
  if (sched_setaffinity(0, sizeof others, &others) == 0) {
    sched_setaffinity(0, sizeof allowed, &allowed);
  }
}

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
      std::thread([helper = current, creatorCpu = sched_getcpu()] {
        // A batch thread woken by the program's thread does not take that thread's processor
        // from it: it runs on a free one, or waits its turn. Otherwise the program's thread sits
        // waiting while the helper does, on its processor, the work handed over to run beside it.
        sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
        // A new thread is often put on its creator's processor, and left there for ten
        // milliseconds and more while another processor idles.
        LeaveProcessor(creatorCpu);
        helper->Run();
      }).detach();
    } catch (const std::system_error&) {
      current = nullptr;
    }
  }
  return current;
}

}  // namespace veltrix::posix
