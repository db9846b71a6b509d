// SPDX-License-Identifier: MIT
// The Windows build against this one. quarvel.exe, run through Wine, must
// print the same bytes, log the same bytes (time stamps and run times
// aside) and end with the same exit code as this build's program, on every
// test area (the real sample bases, the examples and the built fixtures),
// on the examples' area file, and on the runs that stop early.
//
// It needs a POSIX host with Wine, and QUARVEL_WINE_EXE naming the built
// quarvel.exe; .ci/windows sets that up (a private WINEPREFIX with a running
// wineserver). Without them it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/host.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kRunLimitSeconds = 120;

// The log with every time stamp and run time replaced by the same text.
std::string WithoutTimes(const std::string& text) {
  static const std::regex kStamp("\r\n  [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} QRVL ");
  static const std::regex kRunTime("Done! Total runtime: -?[0-9]+ seconds\\.");
  std::string plain = std::regex_replace(text, kStamp, "\r\n  DD Mon HH:MM:SS QRVL ");
  return std::regex_replace(plain, kRunTime, "Done! Total runtime: N seconds.");
}

class WineParityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HostIsWindows()) GTEST_SKIP() << "this test runs the Windows build from a POSIX host";
    const char* exe = std::getenv("QUARVEL_WINE_EXE");
    if (exe == nullptr || *exe == '\0' || !fs::exists(exe)) {
      GTEST_SKIP() << "QUARVEL_WINE_EXE does not name a built quarvel.exe (.ci/windows sets it)";
    }
    exe_ = exe;
    ProgramResult which = RunProgram({"/bin/sh", "-c", "command -v wine"}, {.timeoutSeconds = 10});
    wine_ = Lines(which.out).empty() ? "" : Lines(which.out)[0];
    if (which.exitCode != 0 || wine_.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "wine is not installed";
  }

  struct Side {
    ProgramResult run;
    std::string log;  // QUARVEL.LOG without times, or "<none>"
  };

  // Runs one build with `args` in `dir` and reads back what it logged.
  Side RunIn(const std::vector<std::string>& argv, const std::string& dir) {
    Side side;
    side.run = RunProgram(argv, {.cwd = dir, .timeoutSeconds = kRunLimitSeconds, .env = {{"WINEDEBUG", "-all"}}});
    EXPECT_FALSE(side.run.timedOut) << argv[0];
    std::string log = dir + "/QUARVEL.LOG";
    side.log = fs::exists(log) ? WithoutTimes(ReadFileText(log)) : "<none>";
    return side;
  }

  // Fills two fresh directories with `prepare`, runs each build there with
  // `args`, and compares everything the two leave.
  template <typename Prepare>
  void ExpectSame(const std::string& name, const std::vector<std::string>& args, Prepare prepare) {
    SCOPED_TRACE(name);
    TempDir nativeDir;
    TempDir wineDir;
    prepare(nativeDir.path());
    prepare(wineDir.path());
    std::vector<std::string> nativeArgv = {QUARVEL_BINARY};
    std::vector<std::string> wineArgv = {wine_, exe_};
    nativeArgv.insert(nativeArgv.end(), args.begin(), args.end());
    wineArgv.insert(wineArgv.end(), args.begin(), args.end());
    Side native = RunIn(nativeArgv, nativeDir.path());
    Side windows = RunIn(wineArgv, wineDir.path());
    EXPECT_EQ(windows.run.exitCode, native.run.exitCode);
    EXPECT_EQ(WithoutTimes(windows.run.out), WithoutTimes(native.run.out));
    EXPECT_EQ(windows.run.err, native.run.err);
    EXPECT_EQ(windows.log, native.log);
    ++compared_;
  }

  std::string exe_;
  std::string wine_;
  int compared_ = 0;
};

TEST_F(WineParityTest, EveryTestAreaGivesTheSameLinesLogAndExitCode) {
  TempDir fixtures;
  std::vector<TestArea> areas = CollectTestAreas(fixtures.path());
  ASSERT_GE(areas.size(), 8u);
  for (const TestArea& area : areas) {
    ExpectSame(area.name, {"--plain", area.baseName}, [&](const std::string& dir) {
      ASSERT_FALSE(InstallArea(area, dir).empty());
    });
  }
  EXPECT_EQ(compared_, static_cast<int>(areas.size()));
}

TEST_F(WineParityTest, AreaFileRunsAndEarlyStopsGiveTheSameLinesLogAndExitCode) {
  auto examples = [](const std::string& dir) {
    CopyExamples(dir);
    fs::remove(fs::path(dir) / "QUARVEL.LOG");
  };
  auto nothing = [](const std::string&) {};
  ExpectSame("examples through areafile.kv", {"--plain"}, examples);
  ExpectSame("too many messages", {"--plain", "--max-messages=4", "broken"}, examples);
  ExpectSame("no area source", {"--plain"}, nothing);
  ExpectSame("bad option", {"--bogus"}, nothing);
  ExpectSame("version", {"--version"}, nothing);
}

}  // namespace
}  // namespace quarvel::testing
