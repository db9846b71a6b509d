// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <string>
#include <string_view>
#include <utility>

namespace quarvel {

namespace {

// A whole number from 0 to 4294967295, digits only.
bool ParseWholeNumber(std::string_view text, std::uint32_t* value) {
  // The limit of 10 characters is the length of 4294967295 and keeps the sum far inside 64 bits:
  // ten nines make 9999999999 at most. It counts leading zeros too, so 0000000007 is read as 7 but
  // the same number with eleven characters is refused.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    // Signs, spaces, a decimal point and hexadecimal letters all end here, so "-1", "+5" and
    // "0x10" are refused rather than read in part.
    if (c < '0' || c > '9') return false;
    // "407" goes 0, 4, 40, 407: what was read so far moves up one decimal place before the new
    // digit is added.
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Ten digits can still be too many for 32 bits: 4294967296 passes the length test and is refused
  // here, before the cast could wrap it to 0. The target is written only after this test, so a
  // refused text leaves the default in place.
  if (number > 0xFFFFFFFFull) return false;
  *value = static_cast<std::uint32_t>(number);
  return true;
}

// Joins the parser of numbers to the form `apply` needs: the number goes straight into the field
// of the command line, or the reason goes into *error and the field keeps what it had. The name is
// passed in because the function cannot tell which row of the table called it.
bool SetNumber(std::string_view name, std::string_view text, std::uint32_t* value, std::string* error) {
  if (ParseWholeNumber(text, value)) return true;
  *error = "invalid value for " + std::string(name) + ": '" + std::string(text) +
           "' (a whole number from 0 to 4294967295 is needed)";
  return false;
}

// Whether an option takes a value, and how.
enum class Takes {
  // ReadLongOption refuses an = after such an option, even with nothing behind it.
  kNothing,
  kValue,          // --opt=VALUE or --opt VALUE
  kOptionalValue,  // --opt or --opt=VALUE; the next argument is never its value
};

// One option of the command line. `apply` gets the value (nothing when an
// optional one was left out; never an empty one) and returns false with the
// reason in *error when the value will not do.
struct Option {
  std::string_view name;  // "--max-messages"
  // Compared with a single letter of a cluster, so it is given without the dash.
  char shortName;         // 'q' for -q; 0 when there is none
  Takes takes;
  // What the value is, for "NAME needs ..."; nullptr: an empty or missing
  // value goes to `apply` as an empty one, which judges it.
  const char* needs;
  // A plain function pointer, so that the table can be constexpr: instances of the templates below
  // and lambdas that capture nothing both convert to it. What a row needs to know beyond the value
  // has to be a template argument or be written in the lambda.
  bool (*apply)(CommandLine& line, std::optional<std::string_view> value, std::string* error);
};

// The kind is a template argument, so each source option gets its own function for the table.
// Every use appends an entry, so the same option given twice makes two sources, and their order
// among the base paths is that of the command line.
template <SourceArgument::Kind kind>
bool AddSource(CommandLine& line, std::optional<std::string_view> value, std::string*) {
  SourceArgument source;
  source.kind = kind;
  // Without a value the field stays unset instead of becoming an empty text. The driver tells the
  // two apart: for an unset one it looks for the default file or directory of that source.
  if (value) source.value.emplace(*value);
  line.sources.push_back(std::move(source));
  return true;
}

using Kind = SourceArgument::Kind;
using Value = std::optional<std::string_view>;

// Sets the flag the template argument points at. Giving the option again changes nothing, and no
// option turns a flag off.
template <bool CommandLine::*flag>
bool SetFlag(CommandLine& line, Value, std::string*) {
  line.*flag = true;
  return true;
}

// Reads the value without asking whether there is one. This holds for rows with Takes::kValue and
// a `needs` text, since Apply turns a missing or empty value away before the call; a row whose
// value may be left out must not use it.
template <std::optional<std::string> CommandLine::*text>
bool SetText(CommandLine& line, Value value, std::string*) {
  // Copies the text into the result and replaces an earlier one: after --log=a --log=b the log
  // goes to b.
  line.*text = std::string(*value);
  return true;
}

// Every option, one row each.
constexpr Option kOptions[] = {
    {"--plain", 0, Takes::kNothing, "", SetFlag<&CommandLine::plain>},
    {"--quiet", 'q', Takes::kNothing, "", SetFlag<&CommandLine::quiet>},
    {"--deep", 0, Takes::kNothing, "", SetFlag<&CommandLine::deep>},
    {"--report", 0, Takes::kValue, "a file name (--report=FILE, or --report=- for standard output)",
     SetText<&CommandLine::reportPath>},
    {"--max-messages", 0, Takes::kValue, "a number (--max-messages=N)",
     [](CommandLine& l, Value v, std::string* error) { return SetNumber("--max-messages", *v, &l.maxMessages, error); }},
    {"--format", 0, Takes::kValue, nullptr,
     [](CommandLine& l, Value v, std::string* error) {
       // This row has no `needs` text, so a missing value arrives here as an empty one and is
       // judged like any other spelling. The result is stored first and then tested; when nothing
       // was recognised, the message quotes what was given.
       l.format = ParseAreaFormat(*v);
       if (!l.format) *error = "invalid value for --format: '" + std::string(*v) + "' (jam or squish is needed)";
       return l.format.has_value();
     }},
    {"--log", 0, Takes::kValue, "a file name (--log=FILE)",
     SetText<&CommandLine::logPath>},
    {"--no-log", 0, Takes::kNothing, "", SetFlag<&CommandLine::noLog>},
    {"--area", 0, Takes::kValue, "a pattern of area tags (--area=PATTERN)",
     [](CommandLine& l, Value v, std::string* error) {
       // Apply has already refused an empty pattern, but a lone ! is not empty. It would leave out
       // areas by a pattern that is not there, so it is refused with a hint of its own, quoted
       // because shells may treat ! specially.
       if (*v == "!") {
         *error = "--area needs a pattern after the ! (--area='!PATTERN')";
         return false;
       }
       // Added to the list, not put in place of the last one, so that several --area options work
       // together and keep their order.
       l.areaPatterns.emplace_back(*v);
       return true;
     }},
    {"--wait", 0, Takes::kValue, "a number of seconds (--wait=SECONDS)",
     [](CommandLine& l, Value v, std::string* error) { return SetNumber("--wait", *v, &l.waitSeconds, error); }},
    {"--fix", 0, Takes::kNothing, "", SetFlag<&CommandLine::fix>},
    {"--backup", 0, Takes::kValue, "a directory (--backup=DIR)", SetText<&CommandLine::backupDir>},
    {"--dry-run", 0, Takes::kNothing, "", SetFlag<&CommandLine::dryRun>},
    {"--help", 'h', Takes::kNothing, "", SetFlag<&CommandLine::help>},
    {"--version", 'V', Takes::kNothing, "", SetFlag<&CommandLine::version>},
    {"--scan", 0, Takes::kValue, "a directory (--scan=DIR)", AddSource<Kind::kScan>},
    {"--fidoconfig", 0, Takes::kOptionalValue, "a file name (--fidoconfig=FILE)", AddSource<Kind::kFidoconfig>},
    {"--crashmail-prefs", 0, Takes::kOptionalValue, "a file name (--crashmail-prefs=FILE)",
     AddSource<Kind::kCrashMailPrefs>},
    {"--jamnntpd-groups", 0, Takes::kOptionalValue, "a file name (--jamnntpd-groups=FILE)",
     AddSource<Kind::kJamNntpdGroups>},
    {"--golded", 0, Takes::kOptionalValue, "a file name (--golded=FILE)", AddSource<Kind::kGolded>},
    {"--mbse", 0, Takes::kOptionalValue, "a file name (--mbse=FILE)", AddSource<Kind::kMbse>},
    {"--vision3", 0, Takes::kOptionalValue, "a directory (--vision3=DIR)", AddSource<Kind::kVision3>},
};

// Only the full name matches, in its exact letter case; --rep does not stand for --report. The
// pointer leads into the static table, so it stays valid and nobody frees it; nullptr means there
// is no such option.
const Option* FindLong(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    // Rows without a short name hold 0, which must never count as a match. Letter case matters: -V
    // is --version, while -v is unknown.
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

// Applies `option` with `value`, where `shownName` is how the line spelt it.
// An empty value is a missing one.
bool Apply(const Option& option, std::string_view shownName, Value value, CommandLine* line) {
  // A row without a `needs` text has to leave here, since the messages below append that pointer
  // to a string and it must not be null.
  if (option.needs == nullptr && option.takes == Takes::kValue) {
    return option.apply(*line, value.value_or(std::string_view()), &line->error);
  }
  // Covers --log= and also an empty next argument. An option whose value may be left out is
  // refused too: --mbse= is an error and does not mean the default file, which only --mbse alone
  // asks for.
  if (value && value->empty()) {
    line->error = std::string(shownName) + " needs " + option.needs;
    return false;
  }
  // Reached when the option was the last argument, with nothing after it to take: a final --log
  // gives "--log needs a file name (--log=FILE)".
  if (!value && option.takes == Takes::kValue) {
    line->error = std::string(shownName) + " needs " + option.needs;
    return false;
  }
  return option.apply(*line, value, &line->error);
}

// Reads the option at argv[*i] (a long one, "--name" or "--name=value"),
// moving *i past the argument it took as its value, if any.
bool ReadLongOption(int argc, const char* const* argv, int* i, CommandLine* line) {
  std::string_view arg = argv[*i];
  std::size_t equals = arg.find('=');
  // Only the first = splits, so a value may hold more of them: --log=a=b gives the name --log and
  // the value a=b. Without an = the length is npos and the name is the whole argument.
  std::string_view name = arg.substr(0, equals);
  const Option* option = FindLong(name);
  if (option == nullptr) {
    line->error = "unknown option: " + std::string(arg);
    return false;
  }
  if (equals != std::string_view::npos) {
    if (option->takes == Takes::kNothing) {
      line->error = std::string(name) + " takes no value: " + std::string(arg);
      return false;
    }
    return Apply(*option, name, arg.substr(equals + 1), line);
  }
  // The next argument is taken whatever it looks like, so --report - names standard output and
  // --log --quiet names a file called --quiet. Stepping *i here also moves the caller's loop,
  // which would otherwise read the value again as an argument of its own.
  if (option->takes == Takes::kValue && *i + 1 < argc) return Apply(*option, name, std::string_view(argv[++*i]), line);
  // What is left is a flag, an option whose value may be left out, or one that needs a value at
  // the end of the line. Apply accepts the first two and refuses the third.
  return Apply(*option, name, std::nullopt, line);
}

// Reads a cluster of short options ("-q", "-qh"); one that takes a value
// takes the rest of the cluster, or else the next argument.
bool ReadShortOptions(int argc, const char* const* argv, int* i, CommandLine* line) {
  std::string_view arg = argv[*i];
  // Starts after the dash. The options are applied one by one, so in -qx the quiet flag is already
  // set when x turns out to be unknown.
  for (std::size_t at = 1; at < arg.size(); ++at) {
    // Messages name the single letter, such as -x, and not the whole cluster it stood in.
    std::string shown = std::string("-") + arg[at];
    const Option* option = FindShort(arg[at]);
    if (option == nullptr) {
      line->error = "unknown option: " + shown;
      return false;
    }
    if (option->takes == Takes::kNothing) {
      if (!Apply(*option, shown, std::nullopt, line)) return false;
      continue;
    }
    std::string_view rest = arg.substr(at + 1);
    // Returns instead of going on with the loop: these characters are now the value and must not
    // be read as further options.
    if (!rest.empty()) return Apply(*option, shown, rest, line);
    if (option->takes == Takes::kValue && *i + 1 < argc) return Apply(*option, shown, std::string_view(argv[++*i]), line);
    return Apply(*option, shown, std::nullopt, line);
  }
  return true;
}

}  // namespace

// Walks the arguments once and hands each option to the reader for its form; everything else
// becomes a base path. It never prints or exits: a bad line comes back with `error` filled and the
// fields as far as they were read, so the caller must look at `error` before using the rest.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The length test makes a lone - and an empty argument base paths, and it also guarantees that
    // arg[1] exists where the two forms are told apart below.
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      result.sources.push_back({SourceArgument::Kind::kBasePath, std::string(arg)});
      continue;
    }
    // Only the first -- is swallowed. After it nothing counts as an option, so a second -- is a
    // base path, as is a path that begins with a dash.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The index goes in by pointer because a reader may use up the following argument as a value;
    // the loop then continues behind it.
    bool read = arg[1] == '-' ? ReadLongOption(argc, argv, &i, &result) : ReadShortOptions(argc, argv, &i, &result);
    // Stops at the first bad option, so its message is not overwritten by a later one or by the
    // tests after the loop.
    if (!read) return result;
  }
  // Without --fix nothing is written, so these would say nothing.
  if (!result.fix && result.dryRun) result.error = "--dry-run needs --fix";
  // Tested after the loop, so --fix may stand before or after the options that depend on it. When
  // both are given without --fix, this message replaces the one for --dry-run.
  if (!result.fix && result.backupDir) result.error = "--backup needs --fix";
  return result;
}

// Built from the table the parser itself searches, so a new row shows up here by itself. The --
// that ends the options has no row and is not listed.
std::vector<std::string> KnownOptionNames() {
  std::vector<std::string> names;
  for (const Option& option : kOptions) {
    names.emplace_back(option.name);
    if (option.shortName != 0) names.push_back(std::string("-") + option.shortName);
  }
  return names;
}

// The text is written by hand and does not follow the option table, so a new or changed option has
// to be entered here as well. Only the default of --max-messages comes from its constant; the 30
// seconds shown for --wait are typed out and must be kept equal to kDefaultWaitSeconds.
std::string UsageText() {
  return "Usage: quarvel [--quiet] [--plain] [--deep] [--report=FILE] [--max-messages=N]\n"
         "               [--format=jam|squish] [--log=FILE] [--no-log] [--area=PATTERN]...\n"
         "               [--wait=SECONDS] [--fix [--backup=DIR] [--dry-run]]\n"
         "               [--help] [--version] [--scan=DIR]\n"
         "               [--fidoconfig[=FILE]] [--crashmail-prefs[=FILE]]\n"
         "               [--jamnntpd-groups[=FILE]] [--golded[=FILE]] [--mbse[=FILE]]\n"
         "               [--vision3[=DIR]] [--] [BASEPATH...]\n"
         "\n"
         "Checks JAM and Squish message bases and reports every inconsistency it finds.\n"
         "BASEPATH is an area's path without the .JHR/.JDX/.JDT or .SQD/.SQI/.SQL\n"
         "extension (a name with one of them is taken without it when that file\n"
         "exists). It is a JAM base when its .JHR exists, else a Squish base when its\n"
         ".SQD exists. Without a base path or a source option, the areas are read from\n"
         "the first of areafile.kv, fastecho.cfg and areas.xm in the current directory.\n"
         "Message bases are only read, unless --fix is given; every message is also\n"
         "appended to QUARVEL.LOG in the current directory.\n"
         "An option's value may follow it as the next argument (--report FILE) except\n"
         "where it may be left out ([=FILE]).\n"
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
         "  --golded[=FILE]    the JAM and Squish areas of GoldED+'s AREADEF lines, and\n"
         "                     those of the Fidoconfig and Crashmail files its AREAFILE\n"
         "                     lines name; FILE defaults to where GoldED+ for Linux\n"
         "                     looks: $GOLDED, else $GED, else golded.conf or golded.cfg\n"
         "                     in ~/fido/etc, ~/ftn/etc, ~/.golded and the current\n"
         "                     directory\n"
         "                       quarvel --golded=$HOME/.golded/golded.cfg\n"
         "  --mbse[=FILE]      the active message areas of MBSE BBS or FTNd (mareas.data);\n"
         "                     FILE defaults to $MBSE_ROOT/etc/mareas.data, else\n"
         "                     $FTND_ROOT/etc/mareas.data, else /opt/mbse/etc/mareas.data\n"
         "                       quarvel --mbse=/opt/mbse/etc/mareas.data\n"
         "  --vision3[=DIR]    the message areas of the ViSiON/3 BBS whose root is DIR\n"
         "                     (configs/message_areas.json; bases below DIR/data/);\n"
         "                     DIR defaults to the current directory\n"
         "                       quarvel --vision3=/srv/vision3\n"
         "A source file that cannot be opened stops the run before any area is checked;\n"
         "a line in it that cannot be understood is shown as FILE:LINE and passed over.\n"
         "\n"
         "Other options:\n"
         "  --plain            print each message as a line instead of the full screen\n"
         "  -q, --quiet        print only what is wrong and what was not checked: the\n"
         "                     areas with findings, their findings and the totals, the\n"
         "                     areas that could not be checked, the lines of a source\n"
         "                     that could not be understood, the areas passed over;\n"
         "                     nothing when all is well (for cron)\n"
         "  --deep             also run the deep checks listed below\n"
         "  --report=FILE      write every finding as a JSON report to FILE at the end\n"
         "                     of the run (- for standard output)\n"
         "  --max-messages=N   active messages an area may hold (default " +
         std::to_string(kDefaultMessageLimit) +
         ", 0: no limit)\n"
         "  --format=jam|squish\n"
         "                     the format of every BASEPATH, whatever files it has\n"
         "  --log=FILE         append the log to FILE instead of QUARVEL.LOG\n"
         "  --no-log           write no log\n"
         "  --area=PATTERN     check only the areas whose tag matches PATTERN (* any\n"
         "                     characters, ? one, letter case ignored); !PATTERN leaves\n"
         "                     the areas it matches out; may be given more than once\n"
         "                       quarvel --fidoconfig --area='fido.*' --area='!*.test'\n"
         "  --wait=SECONDS     how long to wait for an area a writer holds locked before\n"
         "                     passing it over (default 30, 0: do not wait)\n"
         "  --fix              mend every JAM area the check (standard and deep) finds\n"
         "                     errors in, under JAM's lock: new files are written beside\n"
         "                     the old ones and checked, the old ones copied to the\n"
         "                     backup, then replaced; every change is told\n"
         "  --backup=DIR       with --fix: the folder that gets a folder per run with\n"
         "                     the old .JHR, .JDX and .JLR (default quarvel-backup\n"
         "                     beside each base)\n"
         "  --dry-run          with --fix: tell what would change, change nothing\n"
         "  -h, --help         show this text\n"
         "  -V, --version      show the version\n"
         "  --                 end of options\n"
         "\n"
         "Deep checks (--deep), after the standard ones; each is an error unless it\n"
         "says notice:\n"
         "  text range     an active message's text ends within .JDT\n"
         "  subfields      the subfields fill SubfieldLen exactly, and it ends within .JHR\n"
         "  revision       every active message header has revision 1\n"
         "  index records  each .JDX record points at a header with its number; a notice\n"
         "                 counts those at headers beyond where the header chain broke\n"
         "  header gaps    a notice for bytes between headers; the headers past them are\n"
         "                 checked too\n"
         "  UserCRC        each index record holds its recipient's CRC (one summary; a\n"
         "                 notice when every record holds one wrong value)\n"
         "  MSGIDcrc       MSGIDcrc and REPLYcrc are their subfields' CRCs (a notice each)\n"
         "  missing texts  a notice when there is no .JDT\n"
         "  lastread       .JLR holds whole 16-byte records; a notice for each lastread\n"
         "                 above the highest message number\n"
         "\n"
         "Exit codes: 0 no error found, 1 errors found, 254 fatal stop. With --fix:\n"
         "0 when every area with errors was mended, 1 when any was not.\n";
}

}  // namespace quarvel
