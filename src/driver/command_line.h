// quarvel [--plain] [--quiet] [--deep] [--report=FILE] [--max-messages=N] [--help] [--version] [--] [BASEPATH]
#ifndef QUARVEL_DRIVER_COMMAND_LINE_H_
#define QUARVEL_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel {

constexpr std::uint32_t kDefaultMessageLimit = 16000;

struct CommandLine {
  bool plain = false;    // line mode even on a terminal
  bool quiet = false;    // line mode, and only what is wrong
  bool deep = false;     // the deep check as well
  std::optional<std::string> reportPath;             // --report=FILE; "-" is standard output
  bool help = false;
  bool version = false;
  std::uint32_t maxMessages = kDefaultMessageLimit;  // 0: no limit
  std::optional<std::string> basePath;               // the first argument that is no option
  std::string error;                                  // not empty: the line is bad, say why
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text printed by --help and after a bad option.
std::string UsageText();

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_COMMAND_LINE_H_
