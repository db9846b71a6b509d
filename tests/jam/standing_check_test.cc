// SPDX-License-Identifier: MIT
#include "jam/standing_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jam/recorded_check.h"
#include "platform/file.h"
#include "jam_writer/jam_base_builder.h"
#include "support/changing_record.h"
#include "support/host.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

class StandingCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("area");
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= 5; ++n) builder.AddMessage(n);
    ASSERT_TRUE(builder.WriteTo(base_));
    options_.areaName = "TEST.AREA";
  }

  // What a tosser writes for message 6, in its order: the header, its index
  // record, then the fixed header's counts.
  void AppendHeader() {
    Bytes jhr = ReadBytes(base_ + ".JHR");
    jhrEnd_ = static_cast<std::uint32_t>(jhr.size());
    MessageSpec message;
    message.msgNum = 6;
    Bytes header = EncodeMessageHeader(message);
    jhr.insert(jhr.end(), header.begin(), header.end());
    ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
  }
  void AppendIndexRecord() {
    Bytes jdx = ReadBytes(base_ + ".JDX");
    AppendFixed32(jdx, 0xFFFFFFFFu);
    AppendFixed32(jdx, jhrEnd_);
    ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
  }
  void RaiseCounts(std::uint32_t activeBy, std::uint32_t modBy) {
    Bytes jhr = ReadBytes(base_ + ".JHR");
    PutFixed32At(jhr, kFixedActiveMsgsOffset, DecodeFixed32(&jhr[kFixedActiveMsgsOffset]) + activeBy);
    PutFixed32At(jhr, 8, DecodeFixed32(&jhr[8]) + modBy);
    ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
  }
  void GrowFile(const std::string& ext) {
    Bytes bytes = ReadBytes(base_ + ext);
    bytes.push_back(0);
    ASSERT_TRUE(WriteBytes(base_ + ext, bytes));
  }

  TempDir dir_;
  std::string base_;
  CheckOptions options_;
  std::uint32_t jhrEnd_ = 0;
};

TEST_F(StandingCheckTest, AreaLeftAloneIsCheckedOnce) {
  ChangingRecord record;
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  EXPECT_EQ(record.checks, 1);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.scanned, 5u);
  EXPECT_EQ(result.counts.errors, 0u);
}

// Each thing a writer changes makes the check be made again; the one made
// after it stands.
TEST_F(StandingCheckTest, EachChangeOfTheFilesMakesTheCheckAgain) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"ModCounter", [&] { RaiseCounts(0, 1); }},
      {"ActiveMsgs", [&] { RaiseCounts(1, 0); }},
      {".JHR size", [&] { GrowFile(".JHR"); }},
      {".JDX size", [&] { GrowFile(".JDX"); }},
      {".JDT size", [&] { GrowFile(".JDT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ChangingRecord record;
    record.steps = {c.change};
    StandingCheck(base_, options_, record, nullptr);
    EXPECT_EQ(record.checks, 2);
  }
}

// A message half written when the check began: the findings of that check
// (a number past the index, the active count) are dropped, and so are those
// of the check under the writer's last step; the third check stands.
TEST_F(StandingCheckTest, HalfWrittenMessageGivesNoFalseError) {
  ChangingRecord record;
  record.steps = {[&] { AppendHeader(); },
                  [&] {
                    AppendIndexRecord();
                    RaiseCounts(1, 1);
                  }};
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  EXPECT_EQ(record.checks, 3);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.scanned, 6u);
  EXPECT_EQ(result.counts.active, 6u);
  EXPECT_EQ(result.counts.errors, 0u);
}

// The same half-written message read without the check that stands: the
// errors the run would have shown.
TEST_F(StandingCheckTest, HalfWrittenMessageReadOnceShowsErrors) {
  AppendHeader();
  FindingTextCollector reporter;
  AreaResult result = CheckArea(base_, options_, reporter);
  EXPECT_EQ(result.counts.errors, 2u);
}

TEST_F(StandingCheckTest, AreaThatKeepsChangingIsPassedOver) {
  ChangingRecord record;
  for (unsigned i = 0; i < kMostChecksOfAChangingArea; ++i) record.steps.push_back([&] { RaiseCounts(0, 1); });
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  // Four checks, then the notice's own.
  EXPECT_EQ(record.checks, static_cast<int>(kMostChecksOfAChangingArea) + 1);
  EXPECT_EQ(Told(record),
            std::vector<std::string>{"area-changed | TEST.AREA changed while it was checked, passed over"});
  EXPECT_EQ(result.counts.scanned, 0u);
  EXPECT_EQ(result.counts.errors, 0u);
  EXPECT_TRUE(result.status.ok());
}

// Changed under three checks, standing under the fourth.
TEST_F(StandingCheckTest, FourthCheckStillCounts) {
  ChangingRecord record;
  for (unsigned i = 0; i + 1 < kMostChecksOfAChangingArea; ++i) record.steps.push_back([&] { RaiseCounts(0, 1); });
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  EXPECT_EQ(record.checks, static_cast<int>(kMostChecksOfAChangingArea));
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.scanned, 5u);
}

// The writer is this process here: a process lock of POSIX goes when the
// process closes any descriptor of the file, as the check's own does, so
// each check gets a writer of its own.
TEST_F(StandingCheckTest, AreaLockedByAWriterIsPassedOverWithoutWaiting) {
  auto writer = std::make_unique<HeldFile>(base_ + ".JHR", Hold::kWritingLocked);
  ASSERT_TRUE(writer->held());
  options_.waitSeconds = 0;
  ChangingRecord record;
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  std::string locker = HostIsWindows() ? "another process" : "process " + std::to_string(CurrentProcessId());
  EXPECT_EQ(Told(record),
            std::vector<std::string>{"area-busy | TEST.AREA is being written (locked by " + locker + "), passed over"});
  EXPECT_EQ(result.counts.scanned, 0u);
  EXPECT_TRUE(result.status.ok());
  // Without a tag, the base path names it.
  options_.areaName.clear();
  writer.reset();
  writer = std::make_unique<HeldFile>(base_ + ".JHR", Hold::kWritingLocked);
  ASSERT_TRUE(writer->held());
  StandingCheck(base_, options_, record, nullptr);
  EXPECT_EQ(Told(record), std::vector<std::string>{"area-busy | " + base_ + " is being written (locked by " + locker +
                                                   "), passed over"});
}

// This writer claims message 6 in the fixed header first, then writes its
// header and index record under the lock, through its own descriptor (a
// process lock of POSIX goes when its process closes any descriptor of the
// file, and the writer is this process here).
TEST_F(StandingCheckTest, LockedAreaIsCheckedWhenTheWriterLetsGoInTime) {
  RaiseCounts(1, 1);
  auto writer = std::make_unique<HeldFile>(base_ + ".JHR", Hold::kWritingLocked);
  ASSERT_TRUE(writer->held());
  options_.waitSeconds = 60;
  ChangingRecord record;
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    jhrEnd_ = static_cast<std::uint32_t>(platform::FileSizeByName(base_ + ".JHR"));
    MessageSpec message;
    message.msgNum = 6;
    EXPECT_TRUE(writer->Append(EncodeMessageHeader(message)));
    AppendIndexRecord();
    writer.reset();
  });
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  letGo.join();
  EXPECT_EQ(record.checks, 1);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.scanned, 6u);
}

// A run asked to stop while it waits for a writer's lock stops: no notice
// of a busy area, the stop as the check's status.
TEST_F(StandingCheckTest, InterruptionEndsTheWaitForALockedArea) {
  HeldFile writer(base_ + ".JHR", Hold::kWritingLocked);
  ASSERT_TRUE(writer.held());
  options_.waitSeconds = 600;
  options_.interruption = [] { return 15; };
  ChangingRecord record;
  AreaResult result = StandingCheck(base_, options_, record, nullptr);
  EXPECT_EQ(result.status.code(), StatusCode::kInterrupted);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(record.checks, 0);  // no check begun
}

TEST_F(StandingCheckTest, MissingAreaSaysItCannotBeOpened) {
  ChangingRecord record;
  StandingCheck(dir_.File("missing"), options_, record, nullptr);
  EXPECT_EQ(Told(record), std::vector<std::string>{"cannot-open | Can't open " + dir_.File("missing") + ".JHR!"});
}

// A check whose findings are more than a record holds is told as it is found.
TEST_F(StandingCheckTest, FindingsBeyondARecordAreToldAsFound) {
  Bytes jhr = ReadBytes(base_ + ".JHR");
  PutFixed32At(jhr, kFixedActiveMsgsOffset, 9);
  ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
  FindingTextCollector expected;
  CheckArea(base_, options_, expected);
  ASSERT_FALSE(expected.found.empty());
  FindingTextCollector reporter;
  AreaResult result = CheckAreaInTurn(base_, options_, reporter, nullptr, /*recordBytes=*/16);
  EXPECT_EQ(reporter.found, expected.found);
  EXPECT_EQ(result.counts.errors, 1u);
}

}  // namespace
}  // namespace quarvel::testing
