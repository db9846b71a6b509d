// The terminal on standard output: whether there is one, its size, raw
// writes to it, and leaving it usable when the process is interrupted.
#ifndef QUARVEL_PLATFORM_TERMINAL_H_
#define QUARVEL_PLATFORM_TERMINAL_H_

#include <csignal>
#include <string_view>

namespace quarvel::platform {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

bool IsTerminal(int fd);

// Rows and columns of the terminal on `fd`. Returns false when `fd` is no
// terminal or reports no size.
bool TerminalSize(int fd, int* rows, int* columns);

// Writes all of `bytes` to `fd`, retrying short writes. Returns false when
// a write fails.
bool WriteAllToFd(int fd, std::string_view bytes);

// On SIGINT, SIGTERM and SIGHUP: write `reset` to standard output, then end
// the process as the signal would. `reset` must outlive the process.
void RestoreTerminalOnSignals(const char* reset);

// Starts a repeating timer that sets *flag to 1 `hertz` times a second.
// Interrupted system calls are restarted.
void StartFrameTimer(int hertz, volatile std::sig_atomic_t* flag);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_TERMINAL_H_
