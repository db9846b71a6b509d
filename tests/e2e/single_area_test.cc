// SPDX-License-Identifier: MIT
// The built program run on real files in a temporary directory: what it
// prints in line mode, what it logs, and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

using Lines_ = std::vector<std::string>;

class SingleAreaRunTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args) {
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = 60;
    ProgramResult result = RunQuarvel(args, options);
    EXPECT_FALSE(result.timedOut);
    return result;
  }
  std::string Log() { return ReadFileText(dir_.File("QUARVEL.LOG")); }

  void WriteTidyArea(const std::string& name) {
    JamBaseBuilder builder;
    builder.AddMessage(1).AddMessage(2).AddMessage(3, true);
    ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
  }

  TempDir dir_;
};

TEST_F(SingleAreaRunTest, CleanAreaPrintsItsLinesAndTotalsAndExitsZero) {
  WriteTidyArea("area");
  ProgramResult result = Run({"--plain", "area"});
  EXPECT_EQ(result.exitCode, 0);
  Lines_ lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 8u) << result.out;
  EXPECT_EQ(lines[0], "Now working on: area");
  EXPECT_TRUE(IsRunTimeLine(lines[1])) << lines[1];
  EXPECT_EQ(Lines_(lines.begin() + 2, lines.end()), TotalsLines(3, 2, 1, 0, 1, 0));
  EXPECT_EQ(result.err, "");
}

TEST_F(SingleAreaRunTest, LogOfTwoRunsHasItsEmptyLinesAndCrLf) {
  WriteTidyArea("area");
  Run({"area"});  // standard output is a pipe: line mode without --plain
  Run({"area"});
  std::string log = Log();
  // A new log begins with an empty line; each run ends with a line end, so
  // the next run's Begin line follows after exactly one empty line.
  std::regex stamp("  [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} QRVL ");
  std::string plain = std::regex_replace(log, stamp, "");
  plain = std::regex_replace(plain, std::regex("runtime: [0-9]+ seconds"), "runtime: N seconds");
  EXPECT_EQ(plain,
            "\r\nBegin, QUARVEL\r\nNow working on: area\r\nDone! Total runtime: N seconds.\r\nEnd, QUARVEL\r\n"
            "\r\nBegin, QUARVEL\r\nNow working on: area\r\nDone! Total runtime: N seconds.\r\nEnd, QUARVEL\r\n");
}

TEST_F(SingleAreaRunTest, AreaWithErrorsExitsOne) {
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(1);
  ASSERT_TRUE(builder.WriteTo(dir_.File("dup")));
  ProgramResult result = Run({"--plain", "dup"});
  EXPECT_EQ(result.exitCode, 1);
  Lines_ lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 12u) << result.out;
  // The first header's index record points at the second; then the duplicate.
  EXPECT_EQ(lines[1], "Warning! Found active message header with MsgNum #1 at");
  EXPECT_EQ(lines[3].substr(0, 42), "Warning! Found active header with MsgNum 1");
  EXPECT_EQ(Lines_(lines.end() - 6, lines.end()), TotalsLines(2, 2, 0, 2, 1, 1));
  std::vector<std::string> logged = LogTexts(Log());
  EXPECT_EQ(logged.front(), "Begin, QUARVEL");
  EXPECT_EQ(logged.back(), "End, QUARVEL");
  // Every line shown is logged, in the same order.
  EXPECT_EQ(Lines_(logged.begin() + 1, logged.end() - 1), Lines_(lines.begin(), lines.end() - 6));
}

TEST_F(SingleAreaRunTest, MissingFilesAreReportedAndCountAsScannedButNotCorrupt) {
  WriteTidyArea("nojdx");
  std::filesystem::remove(dir_.File("nojdx.JDX"));
  ProgramResult result = Run({"--plain", "nojdx"});
  EXPECT_EQ(result.exitCode, 0);
  Lines_ lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], "Can't open nojdx.JDX?!");
  EXPECT_EQ(Lines_(lines.begin() + 3, lines.end()), TotalsLines(0, 0, 0, 0, 1, 0));

  result = Run({"--plain", "absent"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.out).at(1), "Can't open absent.JHR!");
}

TEST_F(SingleAreaRunTest, TrailingBackslashesAreTrimmedOnce) {
  WriteTidyArea("area");
  struct Case {
    std::string arg;
    std::string working;
    std::string second;  // the line after "Now working on"
  };
  const Case cases[] = {
      {"area\\", "Now working on: area", ""},
      {"area\\\\", "Now working on: area\\", "Can't open area\\.JHR!"},
      {"\\", "Now working on: ", "Can't open .JHR!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ProgramResult result = Run({"--plain", c.arg});
    EXPECT_EQ(result.exitCode, 0);
    Lines_ lines = Lines(result.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.working);
    if (c.second.empty()) {
      EXPECT_TRUE(IsRunTimeLine(lines[1])) << lines[1];
    } else {
      EXPECT_EQ(lines[1], c.second);
    }
  }
}

// Names outside ASCII, given as UTF-8 on the command line and in each
// configuration file (on Windows they become UTF-16 names): the files are
// found, and the name is shown as it was given.
TEST_F(SingleAreaRunTest, NamesOutsideAsciiAreFound) {
  namespace fs = std::filesystem;
  const std::string name = "J\xC3\xA4rvi-\xD0\x9F\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0";  // Järvi-Почта
  const fs::path utf8Name(std::u8string(name.begin(), name.end()));
  WriteTidyArea("area");
  fs::create_directory(fs::path(dir_.path()) / utf8Name);
  for (const char* ext : {".JHR", ".JDX", ".JDT"}) {
    fs::rename(dir_.File(std::string("area") + ext), fs::path(dir_.path()) / utf8Name / (utf8Name.u8string() + fs::path(ext).u8string()));
  }
  const std::string base = name + "/" + name;
  ProgramResult result = Run({"--plain", base});
  EXPECT_EQ(result.exitCode, 0);
  Lines_ lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 8u) << result.out;
  EXPECT_EQ(lines[0], "Now working on: " + base);
  EXPECT_EQ(Lines_(lines.begin() + 2, lines.end()), TotalsLines(3, 2, 1, 0, 1, 0));

  for (const ConfigFile& source : SimpleConfigFiles({{"J\xC3\xA4RVI", base, true}})) {
    SCOPED_TRACE(source.fileName);
    ASSERT_TRUE(WriteBytes(dir_.File(source.fileName), source.bytes));
    result = Run({"--plain"});
    fs::remove(dir_.File(source.fileName));
    EXPECT_EQ(result.exitCode, 0) << result.out;
    lines = Lines(result.out);
    ASSERT_GE(lines.size(), 6u) << result.out;
    EXPECT_EQ(Lines_(lines.end() - 6, lines.end()), TotalsLines(3, 2, 1, 0, 1, 0)) << result.out;
  }
}

TEST_F(SingleAreaRunTest, LowerCaseExtensionsAreFound) {
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2);
  ASSERT_TRUE(builder.WriteTo(dir_.File("fido"), ".jhr", ".jdx", ".jdt"));
  ProgramResult result = Run({"--plain", "fido"});
  EXPECT_EQ(result.exitCode, 0);
  Lines_ lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 8u) << result.out;
  EXPECT_EQ(Lines_(lines.begin() + 2, lines.end()), TotalsLines(2, 2, 0, 0, 1, 0));
}

TEST_F(SingleAreaRunTest, NoArgumentAndNoAreaFileIsAFatalStop) {
  ProgramResult result = Run({"--plain"});
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(Lines(result.out), Lines_{"No command line parameters & no areafile found!"});
  EXPECT_EQ(LogTexts(Log()), (Lines_{"Begin, QUARVEL", "No command line parameters & no areafile found!"}));
}

TEST_F(SingleAreaRunTest, TooManyMessagesStopsWithoutRunTimeOrEndLine) {
  JamBaseBuilder builder;
  for (std::uint32_t n = 1; n <= 21; ++n) builder.AddMessage(n);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  ProgramResult result = Run({"--plain", "--max-messages=20", "area"});
  EXPECT_EQ(result.exitCode, 254);
  Lines_ expected = {"Now working on: area", "Cannot handle areas with more than 20 messages!",
                     "Give --max-messages=N to raise the limit, 0 for none."};
  EXPECT_EQ(Lines(result.out), expected);
  expected.insert(expected.begin(), "Begin, QUARVEL");
  EXPECT_EQ(LogTexts(Log()), expected);

  result = Run({"--plain", "--max-messages=21", "area"});
  EXPECT_EQ(result.exitCode, 0);
}

// A base whose files claim millions of messages (both are sparse: a few
// real headers, then nothing) makes the duplicate search reserve tens of
// megabytes at once. Without that memory the run stops with the area check's
// own message, which also reaches the log.
TEST_F(SingleAreaRunTest, ExhaustedHeapIsAFatalStopThatIsLogged) {
#ifdef QUARVEL_SANITIZED
  GTEST_SKIP() << "address space limits do not work with the sanitizers";
#endif
  if (HostIsWindows()) GTEST_SKIP() << "the address space is limited with the POSIX shell's ulimit";
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2);
  ASSERT_TRUE(builder.WriteTo(dir_.File("huge")));
  std::filesystem::resize_file(dir_.File("huge.JHR"), 400u << 20);
  std::filesystem::resize_file(dir_.File("huge.JDX"), 40u << 20);
  auto runLimited = [&](int kilobytes) {
    return RunProgram({"/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" --plain huge",
                       QUARVEL_BINARY},
                      ProgramOptions{dir_.path(), 60, {}, {}});
  };
  ProgramResult roomy = runLimited(400000);
  EXPECT_EQ(roomy.exitCode, 1);  // the zeros after the two headers are no header
  EXPECT_EQ(Lines(roomy.out).at(1), "Invalid JAM signature found!");

  ProgramResult tight = runLimited(24000);
  EXPECT_EQ(tight.exitCode, 254);
  EXPECT_EQ(Lines(tight.out), (Lines_{"Now working on: huge", "Out of memory!"}));
  std::vector<std::string> logged = LogTexts(Log());
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), "Out of memory!");
}

TEST_F(SingleAreaRunTest, BadCommandLinesAreRefusedOnStandardError) {
  for (const char* arg : {"--bogus", "--max-messages=x", "--max-messages=4294967296"}) {
    SCOPED_TRACE(arg);
    ProgramResult result = Run({arg, "area"});
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Usage: quarvel"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("QUARVEL.LOG")));
}

TEST_F(SingleAreaRunTest, HelpAndVersion) {
  ProgramResult result = Run({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "QUARVEL 1.00\n");
  result = Run({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("--max-messages=N"), std::string::npos);
}

TEST_F(SingleAreaRunTest, SecondRunWhileTheLogIsHeldRunsWithoutALog) {
  WriteTidyArea("area");
  std::string logPath = dir_.File("QUARVEL.LOG");
  {
    HeldFile held(logPath, Hold::kLikeARun);
    ASSERT_TRUE(held.held());
    ProgramResult result = Run({"--plain", "area"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Lines(result.out).size(), 8u);  // nothing said about the log
    EXPECT_EQ(Log(), "");
  }
  Run({"--plain", "area"});
  EXPECT_EQ(LogTexts(Log()).front(), "Begin, QUARVEL");
}

// Bases written by real message-base software. The expected results are
// worked out from their bytes: general and elebbs are consistent; ra's index
// is named "ra..jdx", so "ra.JDX" cannot be opened; BLOG-MTW is consistent
// when its texts file has the length its last text ends at.
class RealBaseTest : public SingleAreaRunTest {
 protected:
  void SetUp() override {
    QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
    for (const auto& entry : std::filesystem::directory_iterator(SampleBasesDir())) {
      std::filesystem::copy_file(entry.path(), dir_.File(entry.path().filename().string()));
    }
  }
  Lines_ Tail(const ProgramResult& result) {
    Lines_ lines = Lines(result.out);
    return lines.size() < 6 ? lines : Lines_(lines.end() - 6, lines.end());
  }
};

TEST_F(RealBaseTest, MysticAndEleBbsBasesAreClean) {
  for (const char* base : {"general", "elebbs"}) {
    SCOPED_TRACE(base);
    ProgramResult result = Run({"--plain", base});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Lines(result.out).size(), 8u) << result.out;
    EXPECT_EQ(Tail(result), TotalsLines(4, 4, 0, 0, 1, 0));
  }
}

TEST_F(RealBaseTest, RemoteAccessBaseLacksItsIndexUnderTheJamName) {
  ProgramResult result = Run({"--plain", "ra"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.out).at(1), "Can't open ra.JDX?!");
  EXPECT_EQ(Tail(result), TotalsLines(0, 0, 0, 0, 1, 0));

  std::filesystem::copy_file(dir_.File("ra..jdx"), dir_.File("ra.jdx"));
  result = Run({"--plain", "ra"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Tail(result), TotalsLines(3, 3, 0, 0, 1, 0));
}

TEST_F(RealBaseTest, HptBaseIsCleanWithItsTextsAndNotWithout) {
  ProgramResult result = Run({"--plain", "BLOG-MTW"});
  // Without the texts file every text offset but the first (0) lies past
  // its end of 0 bytes: two lines and one error each.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Tail(result), TotalsLines(9151, 9151, 0, 9150, 1, 1));
  EXPECT_EQ(Lines(result.out).size(), 1u + 2u * 9150u + 1u + 6u);

  ASSERT_TRUE(WriteBytes(dir_.File("BLOG-MTW.jdt"), {}));
  std::filesystem::resize_file(dir_.File("BLOG-MTW.jdt"), 11727327);
  result = Run({"--plain", "BLOG-MTW"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.out).size(), 8u);
  EXPECT_EQ(Tail(result), TotalsLines(9151, 9151, 0, 0, 1, 0));
}

}  // namespace
}  // namespace quarvel::testing
