// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>

#include "platform/interrupt.h"

namespace quarvel::platform {

namespace {

// The interruption noted, 0 before any. A global, and it must be one: the
// console calls its handler with the event alone, on a thread of its own.
std::atomic<int> interruptSignal{0};

// How long the handler of a closing console holds the process, so that the
// run can unwind: Windows ends it when the handler returns, and at the
// latest after some five seconds.
constexpr DWORD kCloseGraceMilliseconds = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  if (event == CTRL_C_EVENT) signal = kSignalInterrupt;
  if (event == CTRL_BREAK_EVENT) signal = kSignalBreak;
  if (event == CTRL_CLOSE_EVENT) signal = kSignalHangUp;
  if (signal == 0) return FALSE;
  int none = 0;
  // A second Ctrl+C or Ctrl+Break goes to the next handler, in the end the
  // system's own, which ends the process.
  if (!interruptSignal.compare_exchange_strong(none, signal) && event != CTRL_CLOSE_EVENT) return FALSE;
  if (event == CTRL_CLOSE_EVENT) Sleep(kCloseGraceMilliseconds);
  return TRUE;
}

}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int InterruptSignal() { return interruptSignal.load(); }

}  // namespace quarvel::platform
