#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace quarvel::platform {

namespace {

// The one mutable global of the program, and it must be one: a signal
// handler is called with the signal number alone, so what it writes has to
// be where it can find it without being handed anything. It is set before
// the handler is installed and never changed while one can run.
const char* resetBytes = nullptr;

void OnFatalSignal(int signal) {
  if (resetBytes != nullptr) {
    ssize_t ignored = write(kStandardOutput, resetBytes, std::strlen(resetBytes));
    (void)ignored;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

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
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RestoreTerminalOnInterrupt(const char* reset) {
  resetBytes = reset;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminalTakesCells() { return false; }

bool WriteConsoleCells(const ConsoleCell*, int, int, int, int, int, bool) { return false; }

}  // namespace quarvel::platform
