// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {
namespace {

// Checks how ParseCommandLine turns arguments into a CommandLine, and that the help text keeps up
// with the options. Parse puts a program name in front of the arguments under test and hands over
// the count and the array, as main would. Faults in the arguments are expected as text in `error`,
// which is empty for a valid line. Tests with many inputs loop over a local table of cases and use
// SCOPED_TRACE, so that a failure names the input it came from. The tests share no state.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quarvel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

using Kind = SourceArgument::Kind;

// The entry expected for a plain path. An option given bare has std::nullopt in the value's place,
// so the two forms stay distinct in a comparison.
SourceArgument Base(const char* path) { return {Kind::kBasePath, std::string(path)}; }

TEST(CommandLineTest, EveryArgumentThatIsNoOptionIsABasePathInOrder) {
  // The C++ literal "AREA\\" is AREA with one backslash, which must come through the parser
  // unchanged.
  CommandLine line = Parse({"--plain", "AREA\\", "second", "third"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.plain);
  // Trimming the backslash is the driver's step.
  EXPECT_EQ(line.sources, (std::vector<SourceArgument>{Base("AREA\\"), Base("second"), Base("third")}));
  // The limit that holds when --max-messages is not given.
  EXPECT_EQ(line.maxMessages, 16000u);
}

TEST(CommandLineTest, NoArgumentLeavesTheConfigurationFilesToBeRead) {
  // Having no source is not a parse error: `sources` is simply empty, and what to read instead is
  // decided after parsing.
  CommandLine line = Parse({});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.sources.empty());
}

TEST(CommandLineTest, DoubleDashEndsTheOptions) {
  // The "--" itself leaves no entry in `sources`; what follows it is taken literally, even with an
  // equals sign in it.
  CommandLine line = Parse({"--", "--plain", "--scan=x"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.plain);
  EXPECT_EQ(line.sources, (std::vector<SourceArgument>{Base("--plain"), Base("--scan=x")}));
}

TEST(CommandLineTest, SingleDashIsABasePath) {
  // A lone dash names no option letter, so it is neither an error nor an empty group of short
  // options.
  EXPECT_EQ(Parse({"-"}).sources, std::vector<SourceArgument>{Base("-")});
}

TEST(CommandLineTest, SourceOptionsAndBasePathsKeepTheirOrder) {
  // Paths and source options are mixed, and three of the options come twice, once bare and once
  // with a value. Both uses must be kept as separate entries, and --quiet must leave no gap among
  // them.
  CommandLine line = Parse({"first", "--fidoconfig", "--scan=/var/spool/msg", "--quiet", "--crashmail-prefs=cm.prefs",
                            "second", "--jamnntpd-groups", "--fidoconfig=/etc/fido/config", "--jamnntpd-groups=g",
                            "--crashmail-prefs"});
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_TRUE(line.quiet);
  // Order is part of the comparison: the same entries in another order would fail.
  const std::vector<SourceArgument> expected = {
      Base("first"),
      {Kind::kFidoconfig, std::nullopt},
      {Kind::kScan, "/var/spool/msg"},
      {Kind::kCrashMailPrefs, "cm.prefs"},
      Base("second"),
      {Kind::kJamNntpdGroups, std::nullopt},
      {Kind::kFidoconfig, "/etc/fido/config"},
      {Kind::kJamNntpdGroups, "g"},
      {Kind::kCrashMailPrefs, std::nullopt},
  };
  EXPECT_EQ(line.sources, expected);
}

TEST(CommandLineTest, SourceOptionWithoutItsValueIsAnError) {
  struct Case {
    const char* arg;
    const char* errorNames;  // what the error text must hold
  };
  // The first five rows lack a value, either because the argument ends at the "=" or because
  // nothing follows. The last two begin like known options, so a parser that matched by prefix
  // would wrongly accept them.
  const Case cases[] = {
      {"--scan", "--scan needs a directory"},
      {"--scan=", "--scan needs a directory"},
      {"--fidoconfig=", "--fidoconfig needs a file name"},
      {"--crashmail-prefs=", "--crashmail-prefs needs a file name"},
      {"--jamnntpd-groups=", "--jamnntpd-groups needs a file name"},
      {"--fidoconfigs", "unknown option: --fidoconfigs"},
      {"--scanner=x", "unknown option: --scanner=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // The path goes in front so that a bare --scan is the last argument. With the path behind it,
    // "area" would be taken as the directory.
    CommandLine line = Parse({"area", c.arg});
    // The error needs to contain the text, not equal it, so words around it may change.
    EXPECT_NE(line.error.find(c.errorNames), std::string::npos) << line.error;
  }
}

TEST(CommandLineTest, HelpShowsEverySourceWithAnExample) {
  std::string usage = UsageText();
  // These are fragments, such as an option with its value's placeholder or the start of an
  // example, so the layout of the help text is free to change.
  for (const char* text : {"--scan=DIR", "--fidoconfig[=FILE]", "--crashmail-prefs[=FILE]", "--jamnntpd-groups[=FILE]",
                           "quarvel --scan=/", "quarvel --fidoconfig=", "quarvel --crashmail-prefs=",
                           "quarvel --jamnntpd-groups", "quarvel msg/netmail msg/local.jhr", "FIDOCONFIG",
                           "CMCONFIGFILE", "/etc/jamnntpd.groups"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

TEST(CommandLineTest, TheReaderAndBbsSourcesAreSourcesLikeTheOthers) {
  // In order among the others; their values only after '=', so that what
  // follows a bare one is a base path.
  CommandLine line = Parse({"--golded", "area", "--mbse=/opt/mbse/etc/mareas.data", "--vision3", "/srv/bbs",
                            "--vision3=/srv/bbs", "--golded=golded.cfg", "--mbse", "--fidoconfig"});
  EXPECT_EQ(line.error, "");
  const std::vector<SourceArgument> expected = {
      {Kind::kGolded, std::nullopt},  Base("area"), {Kind::kMbse, "/opt/mbse/etc/mareas.data"},
      {Kind::kVision3, std::nullopt}, Base("/srv/bbs"), {Kind::kVision3, "/srv/bbs"},
      {Kind::kGolded, "golded.cfg"},  {Kind::kMbse, std::nullopt}, {Kind::kFidoconfig, std::nullopt},
  };
  EXPECT_EQ(line.sources, expected);
  struct Case {
    const char* arg;
    const char* error;
  };
  // A bare option is valid here, but an "=" with nothing after it is not: leaving the value out
  // and giving an empty one are different things.
  const Case cases[] = {
      {"--golded=", "--golded needs a file name"},
      {"--mbse=", "--mbse needs a file name"},
      {"--vision3=", "--vision3 needs a directory"},
      {"--vision", "unknown option: --vision"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_NE(Parse({"area", c.arg}).error.find(c.error), std::string::npos);
  }
  std::string usage = UsageText();
  for (const char* text : {"--golded[=FILE]", "--mbse[=FILE]", "--vision3[=DIR]", "quarvel --golded=",
                           "quarvel --mbse=", "quarvel --vision3=", "$GOLDED", "~/.golded", "$MBSE_ROOT",
                           "$FTND_ROOT", "/opt/mbse/etc/mareas.data", "message_areas.json"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

TEST(CommandLineTest, FormatSaysJamOrSquishForTheBasePaths) {
  // `format` is what the parsed line must hold even when an error is expected: a rejected value
  // leaves it unset.
  struct Case {
    const char* arg;
    std::optional<AreaFormat> format;
    const char* error;  // what the error text must hold; "" when valid
  };
  // Upper and lower case are taken alike for the value, as the Squish and JAM rows show, while
  // "msg" is refused.
  const Case cases[] = {
      {"--format=jam", AreaFormat::kJam, ""},
      {"--format=squish", AreaFormat::kSquish, ""},
      {"--format=Squish", AreaFormat::kSquish, ""},
      {"--format=JAM", AreaFormat::kJam, ""},
      {"--format=msg", std::nullopt, "invalid value for --format: 'msg' (jam or squish is needed)"},
      {"--format=", std::nullopt, "invalid value for --format: ''"},
      // The next argument is the value of an option that needs one.
      {"--format", std::nullopt, "invalid value for --format: 'area'"},
      {"--formats=jam", std::nullopt, "unknown option: --formats=jam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // The option comes before the path, so that the bare --format row has a next argument to take.
    // It takes "area" as its value and fails on it.
    CommandLine line = Parse({c.arg, "area"});
    if (*c.error == '\0') {
      EXPECT_TRUE(line.error.empty()) << line.error;
      EXPECT_EQ(line.sources, std::vector<SourceArgument>{Base("area")});
    } else {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
    EXPECT_EQ(line.format, c.format);
  }
  // Without the option the format is unset; the parser does not fall back to one of the two.
  EXPECT_EQ(Parse({"area"}).format, std::nullopt);
  // With nothing left to take, --format reports an empty value in the same words as "--format=",
  // with no separate "needs" message.
  CommandLine last = Parse({"area", "--format"});
  EXPECT_NE(last.error.find("invalid value for --format: ''"), std::string::npos) << last.error;
  // The value given as the next argument is used up, so "area" is the one base path left.
  CommandLine separate = Parse({"--format", "squish", "area"});
  EXPECT_EQ(separate.error, "");
  EXPECT_EQ(separate.format, AreaFormat::kSquish);
  EXPECT_EQ(separate.sources, std::vector<SourceArgument>{Base("area")});
}

TEST(CommandLineTest, MessageLimitTakesWholeNumbersUpTo32Bits) {
  struct Case {
    const char* arg;
    bool valid;
    std::uint32_t value;
  };
  // 4294967295 is the largest 32-bit number and is accepted; one more is refused instead of
  // wrapping to 0. Signs, blanks and trailing letters are refused too, so "12a" is not read as 12.
  const Case cases[] = {
      {"--max-messages=0", true, 0},
      {"--max-messages=20", true, 20},
      {"--max-messages=16000", true, 16000},
      {"--max-messages=4294967295", true, 4294967295u},
      {"--max-messages=0000000000020", false, 0},  // more digits than any 32-bit number
      {"--max-messages=4294967296", false, 0},
      {"--max-messages=", false, 0},
      {"--max-messages=-1", false, 0},
      {"--max-messages=12a", false, 0},
      {"--max-messages= 5", false, 0},
      {"--max-messages", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    CommandLine line = Parse({c.arg});
    // One comparison covers both kinds of row: a valid value must leave no error, and an invalid
    // one must set it. The `value` of an invalid row is not looked at.
    EXPECT_EQ(line.error.empty(), c.valid);
    if (c.valid) {
      EXPECT_EQ(line.maxMessages, c.value);
    }
  }
}

TEST(CommandLineTest, DeepIsOffUnlessAsked) {
  EXPECT_FALSE(Parse({"AREA"}).deep);
  CommandLine line = Parse({"--deep", "AREA"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.deep);
  EXPECT_EQ(line.sources, std::vector<SourceArgument>{Base("AREA")});
  // Behind "--" the same word is a path, so the flag stays off.
  EXPECT_FALSE(Parse({"--", "--deep"}).deep);
  // A flag given a value is an error even when the value seems to agree with it.
  EXPECT_FALSE(Parse({"--deep=yes"}).error.empty());
}

TEST(CommandLineTest, UnknownOptionIsAnError) {
  // The bad option stands after a valid path, so the path before it must not hide the error.
  CommandLine line = Parse({"AREA", "--colour"});
  EXPECT_NE(line.error.find("--colour"), std::string::npos);
}

TEST(CommandLineTest, HelpAndVersionAreRecognised) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_NE(UsageText().find("254"), std::string::npos);
}

// Every option that takes a value, given as --opt=VALUE and as --opt VALUE,
// ends in the same command line.
TEST(CommandLineTest, ValueOptionsTakeTheirValueAfterEqualsOrAsTheNextArgument) {
  // `holds` is a plain function pointer. The lambdas in the table convert to it because they
  // capture nothing, so a new row must not capture either.
  struct Case {
    const char* name;
    const char* value;
    bool (*holds)(const CommandLine&);
  };
  // Some values could be mistaken for something else: "-" as a report path, 0 for the limit and
  // the wait, and a pattern that starts with "!". They are ordinary values and must be accepted in
  // both forms.
  const Case cases[] = {
      {"--report", "r.json", [](const CommandLine& l) { return l.reportPath == "r.json"; }},
      {"--report", "-", [](const CommandLine& l) { return l.reportPath == "-"; }},
      {"--max-messages", "5", [](const CommandLine& l) { return l.maxMessages == 5u; }},
      {"--max-messages", "0", [](const CommandLine& l) { return l.maxMessages == 0u; }},
      {"--log", "/var/log/quarvel.log", [](const CommandLine& l) { return l.logPath == "/var/log/quarvel.log"; }},
      {"--area", "fido.*", [](const CommandLine& l) { return l.areaPatterns == std::vector<std::string>{"fido.*"}; }},
      {"--area", "!*.test", [](const CommandLine& l) { return l.areaPatterns == std::vector<std::string>{"!*.test"}; }},
      {"--wait", "0", [](const CommandLine& l) { return l.waitSeconds == 0u; }},
      {"--wait", "120", [](const CommandLine& l) { return l.waitSeconds == 120u; }},
      {"--scan", "/var/spool/msg",
       [](const CommandLine& l) { return l.sources == std::vector<SourceArgument>{{Kind::kScan, "/var/spool/msg"}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    // The joined text has to stay in a variable, because Parse is given a pointer into it.
    std::string joined = std::string(c.name) + "=" + c.value;
    CommandLine withEquals = Parse({joined.c_str()});
    CommandLine separate = Parse({c.name, c.value});
    EXPECT_EQ(withEquals.error, "");
    EXPECT_EQ(separate.error, "");
    EXPECT_TRUE(c.holds(withEquals));
    EXPECT_TRUE(c.holds(separate));
    // The value is taken, so nothing is left over for a base path.
    EXPECT_EQ(withEquals.sources, separate.sources);
  }
}

TEST(CommandLineTest, TheNextArgumentIsTheValueEvenWhenItLooksLikeAnOption) {
  // An option that needs a value takes whatever comes next. Here --report uses up "--plain", so
  // the plain flag stays off and "area" is still a path.
  CommandLine line = Parse({"--report", "--plain", "area"});
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.reportPath, "--plain");
  EXPECT_FALSE(line.plain);
  EXPECT_EQ(line.sources, std::vector<SourceArgument>{Base("area")});
}

// An option whose value may be left out never takes the next argument: what
// follows it is a base path or an option of its own.
TEST(CommandLineTest, OptionalValuesAreOnlyTakenAfterEquals) {
  // Each of the three options is followed by something it could have swallowed: a path, a flag and
  // a short word. The flag must still take effect and the two words must end up as base paths.
  CommandLine line = Parse({"--fidoconfig", "area", "--crashmail-prefs", "--quiet", "--jamnntpd-groups", "g"});
  EXPECT_EQ(line.error, "");
  EXPECT_TRUE(line.quiet);
  EXPECT_EQ(line.sources, (std::vector<SourceArgument>{{Kind::kFidoconfig, std::nullopt},
                                                       Base("area"),
                                                       {Kind::kCrashMailPrefs, std::nullopt},
                                                       {Kind::kJamNntpdGroups, std::nullopt},
                                                       Base("g")}));
}

TEST(CommandLineTest, AValueOptionAtTheEndOrWithAnEmptyValueIsAnError) {
  struct Case {
    // A list and not a single text, since the rows need from one to three arguments.
    std::vector<const char*> args;
    const char* errorNames;
  };
  // An empty next argument counts as a missing value, just like "--log=". For --area a lone "!" is
  // refused as well, because no pattern is left after it. Text that is present but no number gets
  // the "invalid value" wording instead.
  const Case cases[] = {
      {{"area", "--report"}, "--report needs a file name"},
      {{"area", "--report", ""}, "--report needs a file name"},
      {{"area", "--log"}, "--log needs a file name"},
      {{"area", "--log="}, "--log needs a file name"},
      {{"area", "--area"}, "--area needs a pattern"},
      {{"area", "--area="}, "--area needs a pattern"},
      {{"area", "--area=!"}, "--area needs a pattern after the !"},
      {{"area", "--wait"}, "--wait needs a number of seconds"},
      {{"area", "--wait", "soon"}, "invalid value for --wait: 'soon'"},
      {{"area", "--wait=-1"}, "invalid value for --wait: '-1'"},
      {{"area", "--max-messages", "x"}, "invalid value for --max-messages: 'x'"},
      {{"--max-messages"}, "--max-messages needs a number"},
      {{"--plain=yes"}, "--plain takes no value"},
      {{"--no-log=1"}, "--no-log takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CommandLine line = Parse(c.args);
    // As this looks for a part of the error, the two shorter --area rows would also accept the
    // longer message; the "!" row is the one that demands it.
    EXPECT_NE(line.error.find(c.errorNames), std::string::npos) << line.error;
  }
}

TEST(CommandLineTest, ShortOptionsStandAloneOrTogether) {
  struct Case {
    std::vector<const char*> args;
    bool quiet, help, version;
  };
  // "-qV" is two options in one argument and must set both flags. Help given along with a path is
  // no conflict: both are taken without an error.
  const Case cases[] = {
      {{"-q"}, true, false, false},
      {{"-h"}, false, true, false},
      {{"-V"}, false, false, true},
      {{"-qV"}, true, false, true},
      {{"-q", "-h", "area"}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
  }
  // Letters are not names: -v is not -V, and no long option has a short
  // form it was not given.
  for (const char* arg : {"-v", "-H", "-p", "-qx"}) {
    SCOPED_TRACE(arg);
    EXPECT_NE(Parse({arg}).error.find("unknown option: -"), std::string::npos);
  }
  // In a group the error names the letter at fault, -x, and not the whole "-qx".
  EXPECT_NE(Parse({"-qx"}).error.find("-x"), std::string::npos);
  // Long names are whole names, never abbreviations.
  EXPECT_EQ(Parse({"--qui"}).error, "unknown option: --qui");
  // Here the whole argument is quoted, its value included, and the text must match exactly.
  EXPECT_EQ(Parse({"--rep=r.json"}).error, "unknown option: --rep=r.json");
}

TEST(CommandLineTest, LogAndAreaOptions) {
  // --area is given in both forms with another option between them. The patterns add up in the
  // order given, where a later one replacing the first would lose "fido.*".
  CommandLine line = Parse({"--area=fido.*", "--no-log", "--area", "!fido.test", "--log=q.log", "x"});
  EXPECT_EQ(line.error, "");
  // --no-log and --log may stand together: both are recorded, and the parser does not choose
  // between them.
  EXPECT_TRUE(line.noLog);
  EXPECT_EQ(line.logPath, "q.log");
  EXPECT_EQ(line.areaPatterns, (std::vector<std::string>{"fido.*", "!fido.test"}));
  EXPECT_EQ(line.sources, std::vector<SourceArgument>{Base("x")});

  // The defaults: no log path at all, which is different from an empty one, no patterns and a wait
  // of 30 seconds.
  CommandLine plain = Parse({"x"});
  EXPECT_FALSE(plain.noLog);
  EXPECT_FALSE(plain.logPath);
  EXPECT_TRUE(plain.areaPatterns.empty());
  EXPECT_EQ(plain.waitSeconds, 30u);
}

// Every option the parser knows is in the help text, so an option added to
// the parser's table without a word in --help is caught here.
TEST(CommandLineTest, HelpNamesEveryOptionTheParserKnows) {
  std::string usage = UsageText();
  std::vector<std::string> names = KnownOptionNames();
  // These names are looked up first because the loop below passes without checking anything if the
  // list is empty.
  for (const char* name : {"--plain", "-q", "--quiet", "-h", "-V", "--log", "--no-log", "--area", "--wait"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  for (const std::string& name : names) {
    // Followed by what ends a name in the usage lines and the option table.
    bool found = false;
    // The character after the name matters: a search for "-q" alone would be satisfied by the
    // inside of "--quiet". With it, "-q," or "-q " counts and "-qu" does not.
    for (char after : {']', '=', ' ', ',', '['}) found = found || usage.find(name + after) != std::string::npos;
    EXPECT_TRUE(found) << name << " is not in the help text";
  }
}

}  // namespace
}  // namespace quarvel
