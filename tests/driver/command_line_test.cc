#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quarvel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, FirstArgumentThatIsNoOptionIsTheBasePath) {
  CommandLine line = Parse({"--plain", "AREA\\", "second", "third"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(line.plain);
  ASSERT_TRUE(line.basePath.has_value());
  EXPECT_EQ(*line.basePath, "AREA\\");  // trimming is the driver's step
  EXPECT_EQ(line.maxMessages, 16000u);
}

TEST(CommandLineTest, NoArgumentLeavesTheConfigurationFilesToBeRead) {
  CommandLine line = Parse({});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.basePath.has_value());
}

TEST(CommandLineTest, DoubleDashEndsTheOptions) {
  CommandLine line = Parse({"--", "--plain"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.plain);
  EXPECT_EQ(line.basePath.value_or(""), "--plain");
}

TEST(CommandLineTest, SingleDashIsABasePath) {
  EXPECT_EQ(Parse({"-"}).basePath.value_or(""), "-");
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
  EXPECT_EQ(line.basePath.value_or(""), "AREA");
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
