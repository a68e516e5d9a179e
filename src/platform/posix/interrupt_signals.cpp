#include "platform/posix/interrupt_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace veltrix::posix {

namespace {

// Set by the handler, on whichever thread the signal reaches, and read by the program's thread.
// It carries no other data, so relaxed ordering is enough; a lock-free atomic is safe to touch in
// a signal handler.
std::atomic<int> requests{0};
static_assert(std::atomic<int>::is_always_lock_free);

// What a second request says before it ends the process, so that no exit code 1 goes unexplained.
constexpr char kStoppedAtOnce[] = "Control-C hit again: stopped at once.\r\n";

void OnInterrupt(int) {
  if (requests.fetch_add(1, std::memory_order_relaxed) > 0) {
    // write is safe in a signal handler; what it returns changes nothing now.
    [[maybe_unused]] ssize_t written = write(2, kStoppedAtOnce, sizeof kStoppedAtOnce - 1);
    _exit(1);
  }
}

}  // namespace

void WatchInterruptSignals() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags =
      SA_RESTART;  // a read or write under way goes on; the run stops at its next step
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader of standard output that goes away (| head) must not end the run unseen, with its
  // scripts half made: the write fails with EPIPE instead, a failure the run reports as any other.
  signal(SIGPIPE, SIG_IGN);
}

bool InterruptRequested() {
  return requests.load(std::memory_order_relaxed) > 0;
}

}  // namespace veltrix::posix
