// SPDX-License-Identifier: MIT
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace quarvel::platform {

namespace {

// What RestoreTerminal writes; set once, when the full screen starts.
const char* resetBytes = nullptr;

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool IsScreenTerminal(int fd) {
  if (!IsTerminal(fd)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool TerminalSize(int fd, int* rows, int* columns) {
  struct winsize size;
  if (!IsTerminal(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  // A terminal that was never told its size can answer 0 by 0; `rows` and `columns` are left
  // untouched then.
  if (size.ws_row == 0 || size.ws_col == 0) return false;
  *rows = size.ws_row;
  *columns = size.ws_col;
  return true;
}

bool WriteAllToFd(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal came before any byte went out: `done` has not moved, so the same range is tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would keep this loop going for ever, so it counts as failed.
    if (n == 0) return false;
    // After a short write, say 4 of 10 bytes, the next call offers the last 6.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RestoreTerminalOnInterrupt(const char* reset) { resetBytes = reset; }

void RestoreTerminal() {
  // The bytes sent end at the first NUL of `resetBytes`.
  if (resetBytes != nullptr) WriteAllToFd(kStandardOutput, resetBytes);
}

bool TerminalTakesCells() { return false; }

bool WriteConsoleCells(const ConsoleCell*, int, int, int, int, int, bool) { return false; }

}  // namespace quarvel::platform
