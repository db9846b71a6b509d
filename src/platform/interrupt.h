// SPDX-License-Identifier: MIT
// Interruptions of a run: SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C,
// Ctrl+Break and the console being closed on Windows. The handler only
// notes the interruption; the run looks at the note between areas and every
// few dozen headers of an area, unwinds as it would after its last area
// (the report's temporary file removed, the log closed with its End line,
// the terminal left as a finished run leaves it), and main returns
// 128 + the signal number.
#ifndef QUARVEL_PLATFORM_INTERRUPT_H_
#define QUARVEL_PLATFORM_INTERRUPT_H_

namespace quarvel::platform {

// Signal numbers as a run reports them (the POSIX ones, which Windows'
// C library shares for SIGINT; Ctrl+Break is SIGBREAK there).
constexpr int kSignalHangUp = 1;
constexpr int kSignalInterrupt = 2;
constexpr int kSignalTerminate = 15;
constexpr int kSignalBreak = 21;

// Installs the handlers. The first interruption is noted; a second one of
// the same kind ends the process as it would have without them, for a run
// stuck where it does not look (a read that hangs).
void CatchInterrupts();

// The number of the first interruption noted, or 0. Safe from any thread.
int InterruptSignal();

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_INTERRUPT_H_
