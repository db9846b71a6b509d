// SPDX-License-Identifier: MIT
// The built program interrupted in the middle of a run with a report: it
// ends as a finished run does, with "Interrupted by signal N" the last line
// before the log's End line, no report and no temporary file beside where it
// would have gone, and exit code 128 + N. The run is caught while it waits
// for an area a writer holds locked, so the signal always comes mid-run.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/host.h"
#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Lines_ = std::vector<std::string>;

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ctrl+C and Ctrl+Break reach a process through its console, and a test
    // run under Wine starts its children without one: nothing can be sent.
    if (HostIsWindows()) GTEST_SKIP() << "a test cannot send Ctrl+C or Ctrl+Break to a program without a console";
    for (const char* name : {"first", "busy", "last"}) {
      JamBaseBuilder builder;
      builder.AddMessage(1).AddMessage(2);
      ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
    }
    fs::create_directories(dir_.File("reports"));
  }

  // The files in reports/, by name.
  Lines_ ReportFiles() {
    Lines_ names;
    for (const auto& entry : fs::directory_iterator(dir_.File("reports"))) names.push_back(entry.path().filename().string());
    return names;
  }

  // Runs on first, busy and last, with busy locked by a writer, and sends
  // `signal` once the run has reached busy.
  ProgramResult RunInterrupted(int signal) {
    HeldFile writer(dir_.File("busy.JHR"), Hold::kWritingLocked);
    EXPECT_TRUE(writer.held());
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = 60;
    options.interruptWhen = [](const std::string& out) { return out.find("Now working on: busy") != std::string::npos; };
    options.interruptSignal = signal;
    ProgramResult result =
        RunQuarvel({"--plain", "--wait=40", "--report=reports/r.json", "first", "busy", "last"}, options);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  TempDir dir_;
};

TEST_F(InterruptTest, ASignalEndsTheRunWithoutAReportOrTemporaryFile) {
  struct Case {
    int signal;
    int shown;     // the number the run names
    int exitCode;
  };
  // By number: SIGHUP is no name on Windows, where the test is skipped.
  const Case cases[] = {{SIGINT, 2, 130}, {SIGTERM, 15, 143}, {1, 1, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    // A report from an earlier run stays as it was.
    ASSERT_TRUE(WriteTextFile(dir_.File("reports/r.json"), "{\"earlier\": true}\n"));
    fs::remove(dir_.File("QUARVEL.LOG"));
    ProgramResult result = RunInterrupted(c.signal);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    std::string line = "Interrupted by signal " + std::to_string(c.shown);
    Lines_ shown = Lines(result.out);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), line);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Now working on: last"), shown.end());
    // The wait for the writer ended with the interruption: no word of it.
    EXPECT_EQ(shown[shown.size() - 2], "Now working on: busy");
    EXPECT_EQ(std::find_if(shown.begin(), shown.end(),
                           [](const std::string& l) { return l.rfind("Headers scanned", 0) == 0; }),
              shown.end());  // an interrupted run has no totals
    Lines_ logged = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(logged[logged.size() - 2], line);
    EXPECT_EQ(logged.back(), "End, QUARVEL");
    EXPECT_EQ(ReportFiles(), Lines_{"r.json"});
    EXPECT_EQ(ReadFileText(dir_.File("reports/r.json")), "{\"earlier\": true}\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(InterruptTest, WithoutAnEarlierReportNothingIsLeftBeside) {
  ProgramResult result = RunInterrupted(SIGINT);
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_EQ(ReportFiles(), Lines_{});
}

}  // namespace
}  // namespace quarvel::testing
