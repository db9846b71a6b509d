// SPDX-License-Identifier: MIT
#include <signal.h>

#include <atomic>
#include <cstring>

#include "platform/interrupt.h"

namespace quarvel::platform {

namespace {

// The interruption noted, 0 before any. A global, and it must be one: a
// signal handler is handed the signal number alone, and all it may do is
// store to a lock-free atomic (which the check's helper threads read too).
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int signal) {
  int none = 0;
  interruptSignal.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  // The handler is taken away as it runs: a second signal of the kind ends
  // the process. Interrupted system calls go on, so a read is never cut
  // short by the note.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return interruptSignal.load(); }

}  // namespace quarvel::platform
