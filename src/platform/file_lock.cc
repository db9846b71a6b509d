// SPDX-License-Identifier: MIT
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/interrupt.h"

namespace quarvel::platform {

// Polls TryLock and tests the deadline only after a try, so a last try always follows the final
// sleep; kUnsupported returns at once, since waiting cannot change it.
LockOutcome FileLock::Lock(FileHandle file, LockKind kind, unsigned waitSeconds, int (*interrupted)()) {
  if (interrupted == nullptr) interrupted = InterruptSignal;
  // Widened before multiplying: in 32-bit unsigned arithmetic, waits above 4294967 seconds would
  // wrap to a short one.
  const std::int64_t deadline = SteadyMilliseconds() + static_cast<std::int64_t>(waitSeconds) * 1000;
  for (;;) {
    LockOutcome outcome = TryLock(file, kind);
    // An interrupted run does not wait on.
    if (outcome.state != LockState::kBusy || SteadyMilliseconds() >= deadline || interrupted() != 0) return outcome;
    // Not trimmed to the time left, so the wait can overrun the deadline by about one interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMilliseconds));
  }
}

}  // namespace quarvel::platform
