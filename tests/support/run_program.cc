#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace quarvel::testing {

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramResult result;
  if (argv.empty()) return result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  // Everything the child needs is prepared before fork: the test binary may
  // run threads, and only async-signal-safe calls belong after it.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string::size_type eq = text.find('=');
    if (eq == std::string::npos) continue;
    environment[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const std::string& name : options.unsetEnv) environment.erase(name);
  for (const auto& [name, value] : options.env) environment[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    setpgid(0, 0);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before any kill
  close(outPipe[1]);
  close(errPipe[1]);

  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int stillOpen = 2;
  while (stillOpen > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --stillOpen;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  // Both pipes are closed: the child has ended or is about to. Wait for it,
  // still within a bound, in case it closed its output and went on running.
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return result;
    if (done == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        result.timedOut = true;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
      } else {
        usleep(2000);
      }
    }
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

ProgramResult RunQuarvel(const std::vector<std::string>& args, const ProgramOptions& options) {
  std::vector<std::string> argv = {QUARVEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "  DD Mon HH:MM:SS QRVL " with a plausible day, month and time.
bool HasLogStamp(const std::string& line) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  constexpr std::size_t kStampLength = 23;
  if (line.size() < kStampLength || line.compare(0, 2, "  ") != 0) return false;
  for (std::size_t i : {2u, 3u, 9u, 10u, 12u, 13u, 15u, 16u}) {
    if (!IsDigit(line[i])) return false;
  }
  int day = (line[2] - '0') * 10 + (line[3] - '0');
  int hour = (line[9] - '0') * 10 + (line[10] - '0');
  int minute = (line[12] - '0') * 10 + (line[13] - '0');
  int second = (line[15] - '0') * 10 + (line[16] - '0');
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  bool monthFound = false;
  for (const char* month : kMonths) monthFound = monthFound || line.compare(5, 3, month) == 0;
  return monthFound && line[4] == ' ' && line[8] == ' ' && line[11] == ':' && line[14] == ':' &&
         line.compare(17, 6, " QRVL ") == 0;
}

}  // namespace

std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  std::string::size_type at = 0;
  while ((at = log.find("\r\n", at)) != std::string::npos) {
    at += 2;
    std::string::size_type end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.empty()) continue;  // the empty line between two runs
    if (HasLogStamp(line)) {
      texts.push_back(line.substr(23));
    } else {
      texts.push_back("<malformed: " + line + ">");
    }
  }
  return texts;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> TotalsLines(unsigned scanned, unsigned active, unsigned deleted, unsigned errors,
                                     unsigned areas, unsigned corrupt) {
  return {"Headers scanned : " + std::to_string(scanned), "Headers active  : " + std::to_string(active),
          "Headers deleted : " + std::to_string(deleted), "Errors found   : " + std::to_string(errors),
          "Areas scanned  : " + std::to_string(areas),    "Areas corrupt  : " + std::to_string(corrupt)};
}

bool IsRunTimeLine(const std::string& line) {
  static const std::string kStart = "Done! Total runtime: ";
  static const std::string kEnd = " seconds.";
  if (line.size() <= kStart.size() + kEnd.size() || line.compare(0, kStart.size(), kStart) != 0 ||
      line.compare(line.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  for (std::size_t i = kStart.size(); i < line.size() - kEnd.size(); ++i) {
    if (!IsDigit(line[i])) return false;
  }
  return true;
}

std::vector<std::string> LinesWithoutRunTime(const std::string& out, int* runTimeLines) {
  std::vector<std::string> lines;
  int taken = 0;
  for (std::string& line : Lines(out)) {
    if (IsRunTimeLine(line)) {
      ++taken;
    } else {
      lines.push_back(std::move(line));
    }
  }
  if (runTimeLines != nullptr) *runTimeLines = taken;
  return lines;
}

}  // namespace quarvel::testing
