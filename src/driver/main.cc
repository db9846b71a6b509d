// SPDX-License-Identifier: MIT
// quarvel: checks JAM message bases and reports every inconsistency it finds.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/driver.h"
#include "driver/exit_codes.h"
#include "platform/arguments.h"
#include "platform/interrupt.h"
#include "platform/terminal.h"
#include "util/version.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  std::vector<const char*> argumentPointers;
  // The pointers refer into the strings of `arguments`, which must stay unchanged while they are
  // in use.
  for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());
  // Unlike argv, this array has no closing null pointer, so the count alone marks its end.
  CommandLine commandLine = ParseCommandLine(static_cast<int>(argumentPointers.size()), argumentPointers.data());
  // An error wins over `help` and `version`: the usage then goes to standard error with code 254,
  // and nothing to standard output.
  if (!commandLine.error.empty()) {
    platform::WriteAllToFd(platform::kStandardError, "quarvel: " + commandLine.error + "\n" + UsageText());
    return kExitFatal;
  }
  if (commandLine.help) {
    platform::WriteAllToFd(platform::kStandardOutput, UsageText());
    return kExitClean;
  }
  if (commandLine.version) {
    platform::WriteAllToFd(platform::kStandardOutput, std::string(kProgramName) + " " + kProgramVersion + "\n");
    return kExitClean;
  }
  // From here on an interruption is noted, and the run unwinds to here.
  platform::CatchInterrupts();
  const char* noColor = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset: NO_COLOR=1 makes `color` false, NO_COLOR= leaves it true.
  bool color = noColor == nullptr || *noColor == '\0';
  return RunQuarvel(commandLine, ChooseDisplayMode(commandLine), color);
}
