#include "driver/command_line.h"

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

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!result.basePath) result.basePath = std::string(arg);
      continue;
    }
    constexpr std::string_view kLimitOption = "--max-messages=";
    constexpr std::string_view kReportOption = "--report=";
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
  return "Usage: quarvel [--plain] [--quiet] [--deep] [--report=FILE] [--max-messages=N] [--help]\n"
         "               [--version] [--] [BASEPATH]\n"
         "\n"
         "Checks JAM message bases and reports every inconsistency it finds.\n"
         "BASEPATH is an area's path without the .JHR/.JDX/.JDT extension. Without it,\n"
         "the areas are read from the first of areafile.kv, fastecho.cfg and areas.xm\n"
         "in the current directory. Message bases are only read; every message is\n"
         "also appended to QUARVEL.LOG in the current directory.\n"
         "\n"
         "  --plain            print each message as a line instead of the full screen\n"
         "  --quiet            print nothing when no error is found; otherwise only the\n"
         "                     areas with errors, their findings and the totals (for cron)\n"
         "  --deep             also run the deep checks listed below\n"
         "  --report=FILE      write every finding as a JSON report to FILE at the end\n"
         "                     of the run (- for standard output)\n"
         "  --max-messages=N   active messages an area may hold (default 16000, 0: no limit)\n"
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
