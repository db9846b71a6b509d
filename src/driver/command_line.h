// quarvel [--plain] [--quiet] [--deep] [--report=FILE] [--max-messages=N] [--format=jam|squish]
//         [--help] [--version]
//         [--scan=DIR] [--fidoconfig[=FILE]] [--crashmail-prefs[=FILE]] [--jamnntpd-groups[=FILE]]
//         [--] [BASEPATH...]
#ifndef QUARVEL_DRIVER_COMMAND_LINE_H_
#define QUARVEL_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "sources/area_list.h"

namespace quarvel {

// One place the areas of a run come from, as the command line names it.
struct SourceArgument {
  enum class Kind { kBasePath, kScan, kFidoconfig, kCrashMailPrefs, kJamNntpdGroups };
  Kind kind = Kind::kBasePath;
  // The base path, the directory, or the file; nothing for a source option
  // without =FILE (its default file is read).
  std::optional<std::string> value;
  bool operator==(const SourceArgument&) const = default;
};

struct CommandLine {
  bool plain = false;    // line mode even on a terminal
  bool quiet = false;    // line mode, and only what is wrong
  bool deep = false;     // the deep check as well
  std::optional<std::string> reportPath;             // --report=FILE; "-" is standard output
  bool help = false;
  bool version = false;
  std::uint32_t maxMessages = kDefaultMessageLimit;  // 0: no limit
  // --format=jam|squish: the format of every base path argument; nothing:
  // each is taken as its files show (AddBasePathArgument).
  std::optional<AreaFormat> format;
  // Every argument that is no option and every source option, in the
  // order they stand; empty: the configuration files are read.
  std::vector<SourceArgument> sources;
  std::string error;                                  // not empty: the line is bad, say why
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text printed by --help and after a bad option.
std::string UsageText();

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_COMMAND_LINE_H_
