#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quarvel {
namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quarvel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

using Kind = SourceArgument::Kind;

SourceArgument Base(const char* path) { return {Kind::kBasePath, std::string(path)}; }

TEST(CommandLineTest, EveryArgumentThatIsNoOptionIsABasePathInOrder) {
  CommandLine line = Parse({"--plain", "AREA\\", "second", "third"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.plain);
  // Trimming the backslash is the driver's step.
  EXPECT_EQ(line.sources, (std::vector<SourceArgument>{Base("AREA\\"), Base("second"), Base("third")}));
  EXPECT_EQ(line.maxMessages, 16000u);
}

TEST(CommandLineTest, NoArgumentLeavesTheConfigurationFilesToBeRead) {
  CommandLine line = Parse({});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.sources.empty());
}

TEST(CommandLineTest, DoubleDashEndsTheOptions) {
  CommandLine line = Parse({"--", "--plain", "--scan=x"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.plain);
  EXPECT_EQ(line.sources, (std::vector<SourceArgument>{Base("--plain"), Base("--scan=x")}));
}

TEST(CommandLineTest, SingleDashIsABasePath) {
  EXPECT_EQ(Parse({"-"}).sources, std::vector<SourceArgument>{Base("-")});
}

TEST(CommandLineTest, SourceOptionsAndBasePathsKeepTheirOrder) {
  CommandLine line = Parse({"first", "--fidoconfig", "--scan=/var/spool/msg", "--quiet", "--crashmail-prefs=cm.prefs",
                            "second", "--jamnntpd-groups", "--fidoconfig=/etc/fido/config", "--jamnntpd-groups=g",
                            "--crashmail-prefs"});
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_TRUE(line.quiet);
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
    CommandLine line = Parse({"area", c.arg});
    EXPECT_NE(line.error.find(c.errorNames), std::string::npos) << line.error;
  }
}

TEST(CommandLineTest, HelpShowsEverySourceWithAnExample) {
  std::string usage = UsageText();
  for (const char* text : {"--scan=DIR", "--fidoconfig[=FILE]", "--crashmail-prefs[=FILE]", "--jamnntpd-groups[=FILE]",
                           "quarvel --scan=/", "quarvel --fidoconfig=", "quarvel --crashmail-prefs=",
                           "quarvel --jamnntpd-groups", "quarvel msg/netmail msg/local.jhr", "FIDOCONFIG",
                           "CMCONFIGFILE", "/etc/jamnntpd.groups"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

TEST(CommandLineTest, FormatSaysJamOrSquishForTheBasePaths) {
  struct Case {
    const char* arg;
    std::optional<AreaFormat> format;
    const char* error;  // what the error text must hold; "" when valid
  };
  const Case cases[] = {
      {"--format=jam", AreaFormat::kJam, ""},
      {"--format=squish", AreaFormat::kSquish, ""},
      {"--format=Squish", AreaFormat::kSquish, ""},
      {"--format=JAM", AreaFormat::kJam, ""},
      {"--format=msg", std::nullopt, "invalid value for --format: 'msg' (jam or squish is needed)"},
      {"--format=", std::nullopt, "invalid value for --format: ''"},
      {"--format", std::nullopt, "invalid value for --format: ''"},
      {"--formats=jam", std::nullopt, "unknown option: --formats=jam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    CommandLine line = Parse({c.arg, "area"});
    if (*c.error == '\0') {
      EXPECT_TRUE(line.error.empty()) << line.error;
      EXPECT_EQ(line.sources, std::vector<SourceArgument>{Base("area")});
    } else {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
    EXPECT_EQ(line.format, c.format);
  }
  EXPECT_EQ(Parse({"area"}).format, std::nullopt);
}

TEST(CommandLineTest, MessageLimitTakesWholeNumbersUpTo32Bits) {
  struct Case {
    const char* arg;
    bool valid;
    std::uint32_t value;
  };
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
  EXPECT_FALSE(Parse({"--", "--deep"}).deep);
  EXPECT_FALSE(Parse({"--deep=yes"}).error.empty());
}

TEST(CommandLineTest, UnknownOptionIsAnError) {
  CommandLine line = Parse({"AREA", "--colour"});
  EXPECT_NE(line.error.find("--colour"), std::string::npos);
}

TEST(CommandLineTest, HelpAndVersionAreRecognised) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_NE(UsageText().find("254"), std::string::npos);
}

}  // namespace
}  // namespace quarvel
