// SPDX-License-Identifier: MIT
// quarvel [-q|--quiet] [--plain] [--deep] [--report=FILE] [--max-messages=N]
//         [--format=jam|squish] [--log=FILE] [--no-log] [--area=PATTERN]...
//         [--wait=SECONDS] [--fix [--backup=DIR] [--dry-run]] [-h|--help] [-V|--version]
//         [--scan=DIR] [--fidoconfig[=FILE]] [--crashmail-prefs[=FILE]]
//         [--jamnntpd-groups[=FILE]] [--golded[=FILE]] [--mbse[=FILE]]
//         [--vision3[=DIR]] [--] [BASEPATH...]
//
// An option that needs a value takes it as --opt=VALUE or as the next
// argument (--opt VALUE); an option whose value may be left out takes it
// only as --opt=VALUE, so that a base path after it stays a base path.
#ifndef QUARVEL_DRIVER_COMMAND_LINE_H_
#define QUARVEL_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "sources/area_list.h"

namespace quarvel {

constexpr std::uint32_t kDefaultWaitSeconds = 30;

// One place the areas of a run come from, as the command line names it.
struct SourceArgument {
  enum class Kind { kBasePath, kScan, kFidoconfig, kCrashMailPrefs, kJamNntpdGroups, kGolded, kMbse, kVision3 };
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
  // --log=FILE: where the log goes instead of QUARVEL.LOG in the current
  // directory.
  std::optional<std::string> logPath;
  bool noLog = false;                                 // --no-log: no log at all
  // --area=PATTERN, in the order given; one that starts with '!' leaves the
  // areas it matches out.
  std::vector<std::string> areaPatterns;
  // --wait=SECONDS: how long an area whose base a writer holds locked is
  // waited for before it is passed over (0: not at all).
  std::uint32_t waitSeconds = kDefaultWaitSeconds;
  bool fix = false;                       // --fix: mend every area with errors
  std::optional<std::string> backupDir;   // --backup=DIR: where the old files go
  bool dryRun = false;                    // --dry-run: with --fix, tell and change nothing
  // Every argument that is no option and every source option, in the
  // order they stand; empty: the configuration files are read.
  std::vector<SourceArgument> sources;
  std::string error;                                  // not empty: the line is bad, say why
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Every option the parser knows, by its long name ("--plain") and, where it
// has one, its short name ("-q"), in the order of the parser's table.
std::vector<std::string> KnownOptionNames();

// The usage text printed by --help and after a bad option.
std::string UsageText();

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_COMMAND_LINE_H_
