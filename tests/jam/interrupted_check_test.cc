// SPDX-License-Identifier: MIT
// An area's check asks whether the run is interrupted every few dozen
// headers (Squish: frames), and ends with the interruption's status when it
// is, in the standard and the deep check alike; the standing check does not
// try an interrupted area again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam/standing_check.h"
#include "jam_writer/jam_base_builder.h"
#include "squish/squish_check.h"
#include "squish_writer/squish_base_builder.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// What the poll saw: how often it was asked, and when it says "signal 2";
// then, as a tosser might at that moment, it appends to `growOnSignal`.
int polls = 0;
int interruptAtPoll = 0;
std::string growOnSignal;

int CountedInterruption() {
  ++polls;
  if (polls != interruptAtPoll) return 0;
  if (!growOnSignal.empty()) {
    std::ofstream(growOnSignal, std::ios::binary | std::ios::app) << "more text";
  }
  return 2;
}

class Collect : public CheckReporter {
 public:
  void Progress() override { ++progressCalls; }
  void Found(const Finding& finding) override { findings.push_back(finding); }
  int progressCalls = 0;
  std::vector<Finding> findings;
};

class InterruptedCheckTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    polls = 0;
    interruptAtPoll = 0;
    growOnSignal.clear();
    testing::JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= 300; ++n) builder.AddMessage(n);
    ASSERT_TRUE(builder.WriteTo(base_));
    options_.deep = GetParam();
    options_.interruption = CountedInterruption;
  }

  testing::TempDir dir_;
  std::string base_ = dir_.File("area");
  CheckOptions options_;
};

TEST_P(InterruptedCheckTest, PolledWithEachProgressAndStoppedAtTheFirstSignal) {
  interruptAtPoll = 2;
  Collect reporter;
  AreaResult result = CheckArea(base_, options_, reporter);
  EXPECT_EQ(result.status.code(), StatusCode::kInterrupted);
  EXPECT_EQ(result.status.message(), "Interrupted by signal 2");
  // Headers 64 and 128: the second poll ends it, with no more progress.
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(reporter.progressCalls, 2);
  EXPECT_TRUE(reporter.findings.empty());
}

TEST_P(InterruptedCheckTest, ACheckNobodyInterruptsRunsToTheEnd) {
  Collect reporter;
  AreaResult result = CheckArea(base_, options_, reporter);
  EXPECT_TRUE(result.status.ok()) << result.status.message();
  EXPECT_EQ(polls, 300 / static_cast<int>(kProgressInterval));
  EXPECT_EQ(result.counts.active, 300u);
  // Without a poll nothing is asked.
  options_.interruption = nullptr;
  polls = 0;
  EXPECT_TRUE(CheckArea(base_, options_, reporter).status.ok());
  EXPECT_EQ(polls, 0);
}

// The area changes under the interrupted check: still it is not checked
// again (which would end, after three tries, in area-changed).
TEST_P(InterruptedCheckTest, TheStandingCheckGivesTheInterruptionBackAtOnce) {
  interruptAtPoll = 1;
  growOnSignal = base_ + ".JDT";
  Collect reporter;
  AreaResult result = CheckAreaInTurn(base_, options_, reporter, nullptr);
  EXPECT_EQ(result.status.code(), StatusCode::kInterrupted);
  EXPECT_EQ(polls, 1);
  EXPECT_TRUE(reporter.findings.empty());
}

// A Squish base's check asks as often, counting frames.
TEST_P(InterruptedCheckTest, ASquishCheckStopsAtTheFirstSignalToo) {
  testing::SquishBaseBuilder builder;
  for (int n = 0; n < 300; ++n) builder.AddMessage();
  std::string squish = dir_.File("squish");
  ASSERT_TRUE(builder.WriteTo(squish));
  interruptAtPoll = 2;
  Collect reporter;
  AreaResult result = CheckSquishArea(squish, options_, reporter);
  EXPECT_EQ(result.status.code(), StatusCode::kInterrupted);
  EXPECT_EQ(polls, 2);
  polls = 0;
  interruptAtPoll = 0;
  EXPECT_TRUE(CheckSquishArea(squish, options_, reporter).status.ok());
  EXPECT_EQ(polls, 300 / static_cast<int>(kProgressInterval));
}

INSTANTIATE_TEST_SUITE_P(StandardAndDeep, InterruptedCheckTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Deep" : "Standard"; });

}  // namespace
}  // namespace quarvel
