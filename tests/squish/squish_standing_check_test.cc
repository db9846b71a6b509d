// SPDX-License-Identifier: MIT
// A Squish area's check stands as a JAM one does: made again when a writer
// that does not lock changed .SQD, .SQI, .SQL or the base header under it,
// and checked ahead on helper threads beside JAM areas with the same
// outcome as in its turn.
#include "squish/squish_standing_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam/check_ahead.h"
#include "jam/recorded_check.h"
#include "jam/standing_check.h"
#include "jam_writer/jam_base_builder.h"
#include "platform/file.h"
#include "squish/squish_check.h"
#include "squish/squish_format.h"
#include "squish_writer/squish_base_builder.h"
#include "support/changing_record.h"
#include "support/event_trace.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

class SquishStandingCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("area");
    SquishBaseBuilder five;
    SquishBaseBuilder six;
    for (int n = 1; n <= 6; ++n) {
      if (n <= 5) five.AddMessage("Reader " + std::to_string(n));
      six.AddMessage("Reader " + std::to_string(n));
    }
    five.Build(&sqd5_, &sqi5_);
    six.Build(&sqd6_, &sqi6_);
    ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd5_));
    ASSERT_TRUE(WriteBytes(base_ + ".SQI", sqi5_));
    options_.areaName = "SQUISH.AREA";
    options_.deep = true;
  }

  void PutHeaderField(std::size_t offset, std::uint32_t by) {
    Bytes sqd = ReadBytes(base_ + ".SQD");
    PutFixed32At(sqd, offset, DecodeFixed32(&sqd[offset]) + by);
    ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd));
  }
  void GrowFile(const std::string& ext) {
    Bytes bytes = ReadBytes(base_ + ext);
    bytes.push_back(0);
    ASSERT_TRUE(WriteBytes(base_ + ext, bytes));
  }
  // What a writer of message 6 has written after its frame and the link to
  // it, before the index and the base header: the frames of the
  // six-message base under the five-message base header.
  void WriteFrame() {
    Bytes sqd = sqd6_;
    std::copy(sqd5_.begin(), sqd5_.begin() + kSquishBaseSize, sqd.begin());
    ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd));
  }
  void WriteIndex() { ASSERT_TRUE(WriteBytes(base_ + ".SQI", sqi6_)); }
  void WriteBaseHeader() { ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd6_)); }

  TempDir dir_;
  std::string base_;
  Bytes sqd5_, sqi5_, sqd6_, sqi6_;
  CheckOptions options_;
};

TEST_F(SquishStandingCheckTest, AreaLeftAloneIsCheckedOnce) {
  ChangingRecord record;
  AreaResult result = StandingCheck(SquishStandingFormat(), base_, options_, record, nullptr);
  EXPECT_EQ(record.checks, 1);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.scanned, 5u);
  EXPECT_EQ(result.counts.active, 5u);
  EXPECT_EQ(result.counts.errors, 0u);
  EXPECT_EQ(result.sqdName, base_ + ".SQD");
}

// Each thing a Squish writer changes makes the check be made again; the
// one made after it stands.
TEST_F(SquishStandingCheckTest, EachChangeOfTheFilesMakesTheCheckAgain) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"num_msg", [&] { PutHeaderField(kBaseNumMsgOffset, 1); }},
      {"high_msg", [&] { PutHeaderField(kBaseHighMsgOffset, 1); }},
      {"uid", [&] { PutHeaderField(kBaseUidOffset, 1); }},
      {"high_water", [&] { PutHeaderField(kBaseHighWaterOffset, 1); }},
      {"begin_frame", [&] { PutHeaderField(kBaseBeginFrameOffset, 1); }},
      {"last_frame", [&] { PutHeaderField(kBaseLastFrameOffset, 1); }},
      {"free_frame", [&] { PutHeaderField(kBaseFreeFrameOffset, 1); }},
      {"last_free_frame", [&] { PutHeaderField(kBaseLastFreeOffset, 1); }},
      {"end_frame", [&] { PutHeaderField(kBaseEndFrameOffset, 1); }},
      {".SQD size", [&] { GrowFile(".SQD"); }},
      {".SQI size", [&] { GrowFile(".SQI"); }},
      {".SQL made", [&] { ASSERT_TRUE(WriteBytes(base_ + ".SQL", EncodeSquishLastreads({1}))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    platform::RemoveFile(base_ + ".SQL");
    ChangingRecord record;
    // Changed during the first check, then back as it was during the second:
    // the third stands, on the base as it is.
    Bytes sqd = ReadBytes(base_ + ".SQD");
    Bytes sqi = ReadBytes(base_ + ".SQI");
    record.steps = {c.change, [&] {
                      ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd));
                      ASSERT_TRUE(WriteBytes(base_ + ".SQI", sqi));
                      platform::RemoveFile(base_ + ".SQL");
                    }};
    AreaResult result = StandingCheck(SquishStandingFormat(), base_, options_, record, nullptr);
    EXPECT_EQ(record.checks, 3);
    EXPECT_EQ(Told(record), std::vector<std::string>{});
    EXPECT_EQ(result.counts.active, 5u);
  }
}

// A writer that does not lock adds message 6 in three steps, each while a
// check reads: the frame, the index record, the base header. Read once,
// the first step's state is errors the base does not hold when the writer
// is done; standing, the check reports the finished base, clean.
TEST_F(SquishStandingCheckTest, AMessageHalfWrittenGivesNoFalseError) {
  WriteFrame();
  FindingTextCollector once;
  AreaResult halfWritten = CheckSquishArea(base_, options_, once, nullptr);
  EXPECT_GE(halfWritten.counts.errors, 1u);
  ASSERT_TRUE(WriteBytes(base_ + ".SQD", sqd5_));

  ChangingRecord record;
  record.steps = {[&] { WriteFrame(); }, [&] { WriteIndex(); }, [&] { WriteBaseHeader(); }};
  AreaResult result = StandingCheck(SquishStandingFormat(), base_, options_, record, nullptr);
  EXPECT_EQ(record.checks, 4);
  EXPECT_EQ(Told(record), std::vector<std::string>{});
  EXPECT_EQ(result.counts.active, 6u);
  EXPECT_EQ(result.counts.errors, 0u);
}

TEST_F(SquishStandingCheckTest, AnAreaThatKeepsChangingIsPassedOverWithItsNotice) {
  ChangingRecord record;
  for (unsigned i = 0; i < kMostChecksOfAChangingArea; ++i) record.steps.push_back([&] { GrowFile(".SQD"); });
  AreaResult result = StandingCheck(SquishStandingFormat(), base_, options_, record, nullptr);
  // The checks, and the record of the notice alone.
  EXPECT_EQ(record.checks, static_cast<int>(kMostChecksOfAChangingArea) + 1);
  ASSERT_EQ(Told(record).size(), 1u);
  EXPECT_EQ(Told(record)[0].rfind("area-changed | SQUISH.AREA changed while it was checked, passed over", 0), 0u)
      << Told(record)[0];
  EXPECT_EQ(result.counts.scanned, 0u);
  EXPECT_EQ(result.counts.errors, 0u);
  EXPECT_EQ(result.sqdName, base_ + ".SQD");
  EXPECT_TRUE(result.jhrName.empty());
}

// Writes the base `builder` builds, damaged by `damage` where there is one,
// at the base path `base`.
void WriteSquishBase(const std::string& base, const SquishBaseBuilder& builder,
                     const std::function<void(Bytes&)>& damage) {
  Bytes sqd;
  Bytes sqi;
  builder.Build(&sqd, &sqi);
  if (damage) damage(sqd);
  ASSERT_TRUE(WriteBytes(base + ".SQD", sqd));
  ASSERT_TRUE(WriteBytes(base + ".SQI", sqi));
}

// What a Squish check leaves in its scratch is within the estimate a
// helper reserves for it, standard and deep: many messages, many free
// frames, a chain that goes back (the frame set is built), a broken base.
TEST(SquishEstimateTest, TheEstimateHoldsWhatAChecksTablesTake) {
  TempDir dir;
  std::vector<std::string> bases;
  auto add = [&](const std::string& name, const SquishBaseBuilder& builder, std::function<void(Bytes&)> damage) {
    ASSERT_NO_FATAL_FAILURE(WriteSquishBase(dir.File(name), builder, damage));
    bases.push_back(dir.File(name));
  };
  SquishBaseBuilder many;
  for (int n = 0; n < 20000; ++n) many.AddMessage("All", "");
  add("many", many, nullptr);
  SquishBaseBuilder freed;
  for (int n = 0; n < 20000; ++n) {
    if (n % 2 == 0) freed.AddFree(0);
    else freed.AddMessage("All", "");
  }
  add("freed", freed, nullptr);
  // The chain of "many" with its second frame linking back to the first
  // but one: the frame set is built to find the loop.
  add("looped", many, [](Bytes& sqd) {
    std::uint32_t first = DecodeFixed32(&sqd[kBaseBeginFrameOffset]);
    std::uint32_t second = DecodeFixed32(&sqd[first + kFrameNextOffset]);
    std::uint32_t last = DecodeFixed32(&sqd[kBaseLastFrameOffset]);
    PutFixed32At(sqd, last + kFrameNextOffset, second);
  });
  add("empty", SquishBaseBuilder(), nullptr);
  CheckOptions options;
  options.messageLimit = 0;
  for (bool deep : {false, true}) {
    options.deep = deep;
    for (const std::string& base : bases) {
      SCOPED_TRACE(base + (deep ? " deep" : ""));
      CheckScratch scratch;
      RecordedCheck record(1u << 20);
      StandingCheck(SquishStandingFormat(), base, options, record, &scratch);
      const std::size_t estimate = SquishStandingFormat().EstimatedBytes(base, options);
      EXPECT_EQ(estimate, EstimatedSquishCheckBytes(platform::FileSizeByName(base + ".SQD"), deep, 0));
      EXPECT_LE(scratch.HeldBytes(), estimate);
      if (base != dir.File("empty")) {
        EXPECT_GT(scratch.HeldBytes(), 1u << 16);
      }
      scratch.Release();
      EXPECT_EQ(scratch.HeldBytes(), 0u);
    }
  }
  // The message limit bounds the message chain's part.
  const long long bytes = platform::FileSizeByName(dir.File("many") + ".SQD");
  EXPECT_LT(EstimatedSquishCheckBytes(bytes, true, 100), EstimatedSquishCheckBytes(bytes, true, 0));
  EXPECT_LT(EstimatedSquishCheckBytes(bytes, false, 0), EstimatedSquishCheckBytes(bytes, true, 0));
  EXPECT_LT(EstimatedSquishCheckBytes(-1, true, 0), 1u << 20);
}

// One scratch serves JAM and Squish areas one after the other: each format
// keeps its tables, and HeldBytes counts both.
TEST(SquishEstimateTest, OneScratchServesBothFormats) {
  TempDir dir;
  SquishBaseBuilder squish;
  for (int n = 0; n < 5000; ++n) squish.AddMessage();
  ASSERT_TRUE(squish.WriteTo(dir.File("sq")));
  JamBaseBuilder jam;
  for (std::uint32_t n = 1; n <= 5000; ++n) jam.AddMessage(n);
  ASSERT_TRUE(jam.WriteTo(dir.File("jam")));
  CheckOptions options;
  CheckScratch scratch;
  RecordedCheck record(1u << 20);
  StandingCheck(JamStandingFormat(), dir.File("jam"), options, record, &scratch);
  const std::size_t jamHeld = scratch.HeldBytes();
  EXPECT_GT(jamHeld, 0u);
  AreaResult result = StandingCheck(SquishStandingFormat(), dir.File("sq"), options, record, &scratch);
  EXPECT_EQ(result.counts.active, 5000u);
  EXPECT_GT(scratch.HeldBytes(), jamHeld);
  ASSERT_NE(scratch.part(), nullptr);
  EXPECT_EQ(scratch.HeldBytes(), jamHeld + scratch.part()->HeldBytes());
  scratch.Release();
  EXPECT_EQ(scratch.HeldBytes(), 0u);
}

std::string Join(const std::vector<std::string>& lines, const AreaResult& result) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text + "result " + Describe(result) + "\n";
}

// JAM and Squish areas checked ahead on helpers, replayed in their turn,
// tell exactly what each told checked in its turn: findings, counts, the
// files' names, a fatal stop (the message limit) met again in its turn.
TEST(SquishCheckAheadTest, MixedAreasCheckedAheadTellWhatTheyTellInTheirTurn) {
  TempDir dir;
  constexpr std::uint32_t kLimit = 60;
  std::vector<std::string> bases = InstallComparisonAreas(dir.path(), kLimit);
  std::vector<const StandingFormat*> formats(bases.size(), &JamStandingFormat());
  auto addSquish = [&](const std::string& name, const SquishBaseBuilder& builder,
                       std::function<void(Bytes&)> damage) {
    ASSERT_NO_FATAL_FAILURE(WriteSquishBase(dir.File(name), builder, damage));
    // Every other one between JAM areas.
    std::size_t at = std::min(bases.size(), 2 * (formats.size() - bases.size() + 1) + 1);
    at = std::min(at, bases.size());
    bases.insert(bases.begin() + static_cast<std::ptrdiff_t>(at), dir.File(name));
    formats.insert(formats.begin() + static_cast<std::ptrdiff_t>(at), &SquishStandingFormat());
  };
  SquishBaseBuilder clean;
  for (int n = 1; n <= 40; ++n) clean.AddMessage("Reader " + std::to_string(n));
  addSquish("sq-clean", clean, nullptr);
  SquishBaseBuilder withFree = clean;
  withFree.AddFree(100).AddFree(20);
  addSquish("sq-free", withFree, nullptr);
  addSquish("sq-count", clean, [](Bytes& sqd) { PutFixed32At(sqd, kBaseNumMsgOffset, 39); });
  addSquish("sq-id", clean, [](Bytes& sqd) {
    std::uint32_t first = DecodeFixed32(&sqd[kBaseBeginFrameOffset]);
    std::uint32_t second = DecodeFixed32(&sqd[first + kFrameNextOffset]);
    PutFixed32At(sqd, second, 0x12345678u);
  });
  SquishBaseBuilder big;
  for (int n = 1; n <= 70; ++n) big.AddMessage();
  addSquish("sq-limit", big, nullptr);  // above the message limit: a fatal stop
  bases.push_back(dir.File("sq-missing"));
  formats.push_back(&SquishStandingFormat());

  CheckOptions options;
  options.deep = true;
  options.messageLimit = kLimit;
  std::vector<std::string> expected;
  {
    CheckScratch scratch;
    for (std::size_t i = 0; i < bases.size(); ++i) {
      EventTrace trace;
      AreaResult result = CheckAreaInTurn(*formats[i], bases[i], options, trace, &scratch);
      expected.push_back(Join(trace.lines, result));
    }
  }
  int squishFatal = 0;
  int squishFound = 0;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    if (formats[i] != &SquishStandingFormat()) continue;
    squishFatal += expected[i].find(" fatal: ") != std::string::npos;
    squishFound += expected[i].find("\nfound squish-") != std::string::npos;
  }
  EXPECT_EQ(squishFatal, 1);
  EXPECT_GE(squishFound, 2);

  for (int helpers : {1, 3}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::to_string(helpers) + " helpers, round " + std::to_string(round));
      CheckScratch scratch;
      CheckAhead ahead(bases, options, helpers, CheckAheadLimits(), {}, CheckAhead::Checker(), formats);
      int replayedSquish = 0;
      for (std::size_t i = 0; i < bases.size(); ++i) {
        EventTrace trace;
        AreaResult result;
        if (round == 0) ahead.WaitUntilChecked(i);
        CheckAhead::Turn turn = ahead.Take(i, trace, scratch, &result);
        if (turn != CheckAhead::Turn::kReplayed) {
          result = CheckAreaInTurn(*formats[i], bases[i], options, trace, &scratch);
        } else if (formats[i] == &SquishStandingFormat()) {
          ++replayedSquish;
        }
        EXPECT_EQ(Join(trace.lines, result), expected[i]) << bases[i];
      }
      EXPECT_EQ(ahead.reservedBytes(), 0u);
      // Waiting for each, every Squish area but the one stopped is replayed.
      if (round == 0) {
        EXPECT_EQ(replayedSquish, 5);
      }
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
