// SPDX-License-Identifier: MIT
// A check recorded and then replayed must tell its listener what the check
// told a listener of its own: every event in order, every finding whole, and
// the counters as they stood at each event, not as they stood at the end.
#include "jam/recorded_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam_writer/jam_base_builder.h"
#include "support/event_trace.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

// Large enough for every area here.
constexpr std::size_t kRoomy = std::size_t{64} << 20;
// Above two Progress intervals: the crowded area reports progress twice
// before its fatal stop.
constexpr std::uint32_t kMessageLimit = 150;

class RecordedCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Among them a fatal stop after two Progress calls (crowded) and fifty
    // findings (misfiled).
    bases_ = InstallComparisonAreas(dir_.path(), kMessageLimit);
    ASSERT_FALSE(bases_.empty());
  }

  static CheckOptions Options(bool deep) {
    CheckOptions options;
    options.deep = deep;
    options.messageLimit = kMessageLimit;
    return options;
  }

  TempDir dir_;
  std::vector<std::string> bases_;
};

TEST_F(RecordedCheckTest, ReplayTellsWhatTheCheckToldItsOwnListener) {
  for (bool deep : {false, true}) {
    for (const std::string& base : bases_) {
      SCOPED_TRACE(base + (deep ? " --deep" : ""));
      EventTrace direct;
      AreaResult directResult = CheckArea(base, Options(deep), direct);

      RecordedCheck record(kRoomy);
      AreaResult recordedResult = CheckArea(base, Options(deep), record);
      ASSERT_FALSE(record.overflowed());
      EventTrace replayed;
      record.Replay(replayed);

      EXPECT_EQ(replayed.lines, direct.lines);
      EXPECT_EQ(Describe(recordedResult), Describe(directResult));
      // Every check begins and ends, whatever it met.
      ASSERT_FALSE(replayed.lines.empty());
      EXPECT_EQ(replayed.lines.front().rfind("started ", 0), 0u) << replayed.lines.front();
      EXPECT_EQ(replayed.lines.back().rfind("ended ", 0), 0u) << replayed.lines.back();
      if (base == dir_.File("crowded")) {
        EXPECT_EQ(std::count_if(replayed.lines.begin(), replayed.lines.end(),
                                [](const std::string& line) { return line.rfind("progress ", 0) == 0; }),
                  2);
        EXPECT_FALSE(recordedResult.status.ok());
      }
    }
  }
}

// The counters each event saw, not the last ones: a listener that shows
// progress reads them through the progress of ScanStarted while the events
// come.
TEST_F(RecordedCheckTest, EachEventSeesTheCountersAsTheyStoodThen) {
  ScanProgress progress;
  RecordedCheck record(kRoomy);
  record.ScanStarted(progress);
  progress.scanned = 64;
  progress.active = 63;
  progress.deleted = 1;
  progress.offset = 5000;
  record.Progress();
  progress.errorsBeforeHeader = 0;
  ReportFinding(record, progress, findings::DuplicateMsgnum(7, 5100, 1100));
  progress.scanned = 70;
  progress.offset = 5500;
  ReportFinding(record, progress, findings::TrailingData(5576, 12));
  record.ScanEnded();
  progress = ScanProgress();  // the check's counters are gone after ScanEnded

  EventTrace replayed;
  record.Replay(replayed);
  ASSERT_EQ(replayed.lines.size(), 5u);
  EXPECT_EQ(replayed.lines[0], "started scanned=0 active=0 deleted=0 errors=0 before=0 offset=0");
  EXPECT_EQ(replayed.lines[1], "progress scanned=64 active=63 deleted=1 errors=0 before=0 offset=5000");
  // A finding is told after the error it adds has been counted.
  EXPECT_EQ(replayed.lines[2].rfind("found duplicate-msgnum error @5100 #7", 0), 0u) << replayed.lines[2];
  EXPECT_NE(replayed.lines[2].find(" scanned=64 active=63 deleted=1 errors=1 before=0 offset=5000"), std::string::npos)
      << replayed.lines[2];
  EXPECT_EQ(replayed.lines[3].rfind("found trailing-data notice", 0), 0u) << replayed.lines[3];
  EXPECT_NE(replayed.lines[3].find(" scanned=70 active=63 deleted=1 errors=1 before=0 offset=5500"), std::string::npos)
      << replayed.lines[3];
  EXPECT_EQ(replayed.lines[4], "ended scanned=70 active=63 deleted=1 errors=1 before=0 offset=5500");

  // A record is told as often as it is replayed, the same each time.
  EventTrace again;
  record.Replay(again);
  EXPECT_EQ(again.lines, replayed.lines);
}

TEST_F(RecordedCheckTest, ARecordPastItsLimitIsGivenUpAndClearMakesItNew) {
  const std::string base = dir_.File("misfiled");
  EventTrace direct;
  CheckArea(base, Options(false), direct);

  // Fifty findings take far more than a kilobyte.
  RecordedCheck record(1024);
  AreaResult result = CheckArea(base, Options(false), record);
  EXPECT_TRUE(record.overflowed());
  // The check itself goes on to its end: only the record is given up.
  EXPECT_EQ(result.counts.errors, 50u);

  record.Clear();
  EXPECT_FALSE(record.overflowed());
  EventTrace nothing;
  record.Replay(nothing);
  EXPECT_TRUE(nothing.lines.empty());

  // After Clear a record is as constructed: within its limit it keeps an
  // area whose findings fit.
  JamBaseBuilder clean;
  for (std::uint32_t n = 1; n <= 3; ++n) clean.AddMessage(n);
  ASSERT_TRUE(clean.WriteTo(dir_.File("clean")));
  EventTrace cleanDirect;
  CheckArea(dir_.File("clean"), Options(false), cleanDirect);
  CheckArea(dir_.File("clean"), Options(false), record);
  ASSERT_FALSE(record.overflowed());
  EventTrace cleanReplayed;
  record.Replay(cleanReplayed);
  EXPECT_EQ(cleanReplayed.lines, cleanDirect.lines);
}

// The limit is one of bytes: the same findings overflow a record whose limit
// is below what they take and fit one whose limit is above.
TEST_F(RecordedCheckTest, TheLimitDecidesBetweenKeptAndGivenUp) {
  const std::string base = dir_.File("misfiled");
  std::size_t keptAt = 0;
  for (std::size_t limit = 1024; limit <= kRoomy; limit *= 2) {
    RecordedCheck record(limit);
    CheckArea(base, Options(false), record);
    if (!record.overflowed()) {
      keptAt = limit;
      break;
    }
  }
  ASSERT_GT(keptAt, 1024u) << "fifty findings fit in a kilobyte";
  RecordedCheck below(keptAt / 2);
  CheckArea(base, Options(false), below);
  EXPECT_TRUE(below.overflowed());
  RecordedCheck above(keptAt * 2);
  CheckArea(base, Options(false), above);
  EXPECT_FALSE(above.overflowed());
}

}  // namespace
}  // namespace quarvel::testing
