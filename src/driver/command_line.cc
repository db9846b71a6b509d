#include "driver/command_line.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quarvel {

namespace {

// A whole number from 0 to 4294967295, digits only.
bool ParseMessageLimit(std::string_view text, std::uint32_t* value) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number > 0xFFFFFFFFull) return false;
  *value = static_cast<std::uint32_t>(number);
  return true;
}

// The source options: --scan=DIR, and --fidoconfig, --crashmail-prefs and
// --jamnntpd-groups, each with an optional =FILE. Returns false when `arg`
// is none of them; a source option without its value sets result->error.
bool ParseSourceOption(std::string_view arg, CommandLine* result) {
  struct SourceOption {
    std::string_view name;
    SourceArgument::Kind kind;
    bool needsValue;
    const char* what;  // what the value names
  };
  static constexpr SourceOption kOptions[] = {
      {"--scan", SourceArgument::Kind::kScan, true, "a directory (--scan=DIR)"},
      {"--fidoconfig", SourceArgument::Kind::kFidoconfig, false, "a file name (--fidoconfig=FILE)"},
      {"--crashmail-prefs", SourceArgument::Kind::kCrashMailPrefs, false, "a file name (--crashmail-prefs=FILE)"},
      {"--jamnntpd-groups", SourceArgument::Kind::kJamNntpdGroups, false, "a file name (--jamnntpd-groups=FILE)"},
  };
  for (const SourceOption& option : kOptions) {
    if (arg.substr(0, option.name.size()) != option.name) continue;
    std::string_view rest = arg.substr(option.name.size());
    if (rest.empty() && !option.needsValue) {
      result->sources.push_back({option.kind, std::nullopt});
      return true;
    }
    if (!rest.empty() && rest[0] != '=') continue;  // a longer option's name
    if (rest.size() <= 1) {
      result->error = std::string(option.name) + " needs " + option.what;
      return true;
    }
    result->sources.push_back({option.kind, std::string(rest.substr(1))});
    return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      result.sources.push_back({SourceArgument::Kind::kBasePath, std::string(arg)});
      continue;
    }
    if (ParseSourceOption(arg, &result)) {
      if (!result.error.empty()) return result;
      continue;
    }
    constexpr std::string_view kLimitOption = "--max-messages=";
    constexpr std::string_view kReportOption = "--report=";
    constexpr std::string_view kFormatOption = "--format=";
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--plain") {
      result.plain = true;
    } else if (arg == "--quiet") {
      result.quiet = true;
    } else if (arg == "--deep") {
      result.deep = true;
    } else if (arg.substr(0, kReportOption.size()) == kReportOption) {
      std::string_view value = arg.substr(kReportOption.size());
      if (value.empty()) {
        result.error = "--report needs a file name (--report=FILE, or --report=- for standard output)";
        return result;
      }
      result.reportPath = std::string(value);
    } else if (arg == "--report") {
      result.error = "--report needs a file name (--report=FILE, or --report=- for standard output)";
      return result;
    } else if (arg.substr(0, kFormatOption.size()) == kFormatOption || arg == "--format") {
      std::string_view value = arg.substr(std::min(arg.size(), kFormatOption.size()));
      result.format = ParseAreaFormat(value);
      if (!result.format) {
        result.error = "invalid value for --format: '" + std::string(value) + "' (jam or squish is needed)";
        return result;
      }
    } else if (arg == "--help") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else if (arg.substr(0, kLimitOption.size()) == kLimitOption) {
      std::string_view value = arg.substr(kLimitOption.size());
      if (!ParseMessageLimit(value, &result.maxMessages)) {
        result.error = "invalid value for --max-messages: '" + std::string(value) +
                       "' (a whole number from 0 to 4294967295 is needed)";
        return result;
      }
    } else {
      result.error = "unknown option: " + std::string(arg);
      return result;
    }
  }
  return result;
}

std::string UsageText() {
  return "Usage: quarvel [--plain] [--quiet] [--deep] [--report=FILE] [--max-messages=N]\n"
         "               [--format=jam|squish] [--help] [--version] [--scan=DIR]\n"
         "               [--fidoconfig[=FILE]] [--crashmail-prefs[=FILE]]\n"
         "               [--jamnntpd-groups[=FILE]] [--] [BASEPATH...]\n"
         "\n"
         "Checks JAM and Squish message bases and reports every inconsistency it finds.\n"
         "BASEPATH is an area's path without the .JHR/.JDX/.JDT or .SQD/.SQI/.SQL\n"
         "extension (a name with one of them is taken without it when that file\n"
         "exists). It is a JAM base when its .JHR exists, else a Squish base when its\n"
         ".SQD exists. Without a base path or a source option, the areas are read from\n"
         "the first of areafile.kv, fastecho.cfg and areas.xm in the current directory.\n"
         "Message bases are only read; every message is also appended to QUARVEL.LOG in\n"
         "the current directory.\n"
         "\n"
         "Sources of areas, any number of them, read in the order given:\n"
         "  BASEPATH           one area, its tag the path as given\n"
         "                       quarvel msg/netmail msg/local.jhr\n"
         "  --scan=DIR         every *.jhr and *.sqd under DIR, sorted (links to\n"
         "                     directories are not followed)\n"
         "                       quarvel --scan=/var/spool/fido/msg\n"
         "  --fidoconfig[=FILE]\n"
         "                     the JAM and Squish areas of Husky's fidoconfig (hpt);\n"
         "                     FILE defaults to $FIDOCONFIG, else /etc/fido/config,\n"
         "                     else /usr/local/etc/fido/config\n"
         "                       quarvel --fidoconfig=/etc/fido/config\n"
         "  --crashmail-prefs[=FILE]\n"
         "                     the JAM areas of CrashMail II; FILE defaults to\n"
         "                     $CMCONFIGFILE, else crashmail.prefs, else\n"
         "                     /etc/ftn/crashmail.prefs\n"
         "                       quarvel --crashmail-prefs=/etc/ftn/crashmail.prefs\n"
         "  --jamnntpd-groups[=FILE]\n"
         "                     the groups of JamNNTPd; FILE defaults to\n"
         "                     /etc/jamnntpd.groups\n"
         "                       quarvel --jamnntpd-groups\n"
         "A source file that cannot be opened stops the run before any area is checked;\n"
         "a line in it that cannot be understood is shown as FILE:LINE and passed over.\n"
         "\n"
         "Other options:\n"
         "  --plain            print each message as a line instead of the full screen\n"
         "  --quiet            print nothing when no error is found; otherwise only the\n"
         "                     areas with findings, their findings and the totals (for cron)\n"
         "  --deep             also run the deep checks listed below\n"
         "  --report=FILE      write every finding as a JSON report to FILE at the end\n"
         "                     of the run (- for standard output)\n"
         "  --max-messages=N   active messages an area may hold (default " +
         std::to_string(kDefaultMessageLimit) +
         ", 0: no limit)\n"
         "  --format=jam|squish\n"
         "                     the format of every BASEPATH, whatever files it has\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "  --                 end of options\n"
         "\n"
         "Deep checks (--deep), after the standard ones; each is an error unless it\n"
         "says notice:\n"
         "  text range     an active message's text ends within .JDT\n"
         "  subfields      the subfields fill SubfieldLen exactly, and it ends within .JHR\n"
         "  revision       every active message header has revision 1\n"
         "  index records  each .JDX record points at a header with its number; a notice\n"
         "                 counts those at headers beyond where the header chain broke\n"
         "  UserCRC        each index record holds its recipient's CRC (one summary)\n"
         "  MSGIDcrc       MSGIDcrc and REPLYcrc are their subfields' CRCs (a notice each)\n"
         "  missing texts  a notice when there is no .JDT\n"
         "  lastread       .JLR holds whole 16-byte records; a notice for each lastread\n"
         "                 above the highest message number\n"
         "\n"
         "Exit codes: 0 no error found, 1 errors found, 254 fatal stop.\n";
}

}  // namespace quarvel
