// SPDX-License-Identifier: MIT
// Runs the built quarvel (or any program) as a child process in a given
// directory, with a hard time limit, and collects what it printed.
#ifndef QUARVEL_TESTS_SUPPORT_RUN_PROGRAM_H_
#define QUARVEL_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quarvel::testing {

struct ProgramResult {
  int exitCode = -1;     // the exit status, or 128 + signal number
  bool timedOut = false;  // killed after the time limit
  std::string out;        // standard output
  std::string err;        // standard error
};

struct ProgramOptions {
  std::string cwd{};                          // empty: the test's own
  double timeoutSeconds = 30;
  std::map<std::string, std::string> env{};   // added to (or replacing in) the environment
  std::vector<std::string> unsetEnv{};
  // When set: once `interruptWhen` is true of the standard output read so
  // far, the child is sent signal `interruptSignal`, once. POSIX only: on
  // Windows an interruption is a console event, and the children of a test
  // run under Wine have no console to send one through.
  std::function<bool(const std::string& out)> interruptWhen{};
  int interruptSignal = 0;
};

// Runs `argv` (argv[0] is the program's path). Standard input is /dev/null.
// The child leads a process group of its own; when the time limit passes the
// whole group is killed with SIGKILL and timedOut is set.
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// Runs the built quarvel with `args`.
ProgramResult RunQuarvel(const std::vector<std::string>& args, const ProgramOptions& options = {});

// The lines of `text` (split at "\n", a trailing empty piece dropped).
std::vector<std::string> Lines(const std::string& text);

// The texts of the log lines of `log` ("\r\n  DD Mon HH:MM:SS QRVL text"),
// in order; the stamp is checked and dropped. A malformed line is returned
// as "<malformed: ...>".
std::vector<std::string> LogTexts(const std::string& log);

std::string ReadFileText(const std::string& path);

// The six totals lines a run prints last, "Headers scanned : N" to
// "Areas corrupt  : N".
std::vector<std::string> TotalsLines(unsigned scanned, unsigned active, unsigned deleted, unsigned errors,
                                     unsigned areas, unsigned corrupt);

// True for the line a run ends with, "Done! Total runtime: N seconds.".
bool IsRunTimeLine(const std::string& line);

// The lines of a run's standard output without the run-time line, whose
// number of seconds differs from run to run. When `runTimeLines` is given it
// gets how many run-time lines were taken out.
std::vector<std::string> LinesWithoutRunTime(const std::string& out, int* runTimeLines = nullptr);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_RUN_PROGRAM_H_
