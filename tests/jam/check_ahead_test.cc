// SPDX-License-Identifier: MIT
// Areas checked ahead on helper threads and replayed in their turn must tell
// whoever listens exactly what a check made in its turn tells: every event,
// every finding, the counters at each, and the same result. The areas are
// every base the tests know (examples, byte-built faults, the real samples
// when present) and a few made for the paths of the queue: a missing area,
// one that meets the message limit, and areas many findings long. Where a
// test counts on an area having been checked ahead, it waits for that
// (WaitUntilChecked) rather than for the scheduler: the tests hold on one
// CPU as on many.
#include "jam/check_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jam/area_check.h"
#include "platform/file.h"
#include "jam_writer/jam_base_builder.h"
#include "support/event_trace.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

constexpr std::uint32_t kMessageLimit = 60;

class CheckAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.deep = true;
    options_.messageLimit = kMessageLimit;
    // Among them a fatal stop (crowded) and fifty findings (misfiled).
    bases_ = InstallComparisonAreas(dir_.path(), kMessageLimit);
    ASSERT_FALSE(bases_.empty());
    bases_.push_back(dir_.File("misfiled"));  // an area listed twice is checked twice
  }

  // Each area checked in its turn, the way a run without helpers does.
  std::vector<std::string> OneByOne() {
    std::vector<std::string> traces;
    CheckScratch scratch;
    for (const std::string& base : bases_) {
      EventTrace trace;
      AreaResult result = CheckArea(base, options_, trace, &scratch);
      traces.push_back(Join(trace.lines, result));
    }
    return traces;
  }

  // The same through the queue; `turns` gets what Take did with each area.
  // With `wait` the caller waits for each area to be checked ahead before
  // it takes it, so that no area is the caller's for want of a helper.
  std::vector<std::string> Ahead(int helpers, const CheckAheadLimits& limits, std::vector<CheckAhead::Turn>* turns,
                                 bool wait = false, CheckAhead::Checker checker = CheckAhead::Checker()) {
    std::vector<std::string> traces;
    CheckScratch scratch;
    CheckAhead ahead(bases_, options_, helpers, limits, {}, std::move(checker));
    EXPECT_EQ(ahead.helpers(), helpers);
    turns->clear();
    for (std::size_t i = 0; i < bases_.size(); ++i) {
      EventTrace trace;
      AreaResult result;
      if (wait) ahead.WaitUntilChecked(i);
      turns->push_back(ahead.Take(i, trace, scratch, &result));
      if (turns->back() != CheckAhead::Turn::kReplayed) result = CheckArea(bases_[i], options_, trace, &scratch);
      traces.push_back(Join(trace.lines, result));
    }
    // Every record was replayed: nothing is held any more.
    EXPECT_EQ(ahead.reservedBytes(), 0u);
    return traces;
  }

  static std::string Join(const std::vector<std::string>& lines, const AreaResult& result) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text + "result " + Describe(result) + "\n";
  }

  TempDir dir_;
  CheckOptions options_;
  std::vector<std::string> bases_;
};

TEST_F(CheckAheadTest, ReplayedChecksTellWhatChecksInTheirTurnTell) {
  using Turn = CheckAhead::Turn;
  const std::vector<std::string> expected = OneByOne();
  ASSERT_GE(expected.size(), 11u);  // 7 built and example areas, 4 of its own, and the samples
  // The cases must reach every path: findings, a fatal stop, a missing area.
  auto hasFindings = [&](std::size_t i) { return expected[i].find("\nfound ") != std::string::npos; };
  auto isFatal = [&](std::size_t i) { return expected[i].find(" fatal: ") != std::string::npos; };
  auto isMisfiled = [&](std::size_t i) { return bases_[i] == dir_.File("misfiled"); };
  int withFindings = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) withFindings += hasFindings(i);
  EXPECT_GE(withFindings, 6);

  // Which of Take's answers each area may get when the caller waits for it
  // to be checked ahead. Without waiting, an area the caller reaches before
  // any helper took it is the caller's (kYours) whatever the case.
  struct Case {
    const char* name;
    int helpers;
    CheckAheadLimits limits;
    std::function<bool(std::size_t, Turn)> allowed;
  };
  const Case cases[] = {
      {"one helper", 1, CheckAheadLimits{},
       [&](std::size_t i, Turn turn) { return turn == (isFatal(i) ? Turn::kAgain : Turn::kReplayed); }},
      {"three helpers", 3, CheckAheadLimits{},
       [&](std::size_t i, Turn turn) { return turn == (isFatal(i) ? Turn::kAgain : Turn::kReplayed); }},
      {"records of at most 3000 bytes", 3, CheckAheadLimits{3000, 128u << 20},
       [&](std::size_t i, Turn turn) {
         if (isFatal(i) || isMisfiled(i)) return turn == Turn::kAgain;
         return !hasFindings(i) ? turn == Turn::kReplayed : turn != Turn::kYours;
       }},
      {"every area larger than the budget", 2, CheckAheadLimits{4u << 20, 1},
       [&](std::size_t i, Turn turn) { return turn == (isFatal(i) ? Turn::kAgain : Turn::kReplayed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int replayed = 0;
    for (int round = 0; round < 3; ++round) {  // helpers finish in varying orders
      SCOPED_TRACE(round);
      const bool wait = round == 0;
      std::vector<Turn> turns;
      std::vector<std::string> traces = Ahead(c.helpers, c.limits, &turns, wait);
      ASSERT_EQ(traces.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(traces[i], expected[i]) << bases_[i];
        EXPECT_TRUE((!wait && turns[i] == Turn::kYours) || c.allowed(i, turns[i]))
            << bases_[i] << ": turn " << static_cast<int>(turns[i]);
        replayed += turns[i] == Turn::kReplayed;
      }
    }
    EXPECT_GT(replayed, 0);
  }
}

// A check that throws, whatever it throws, leaves its area to the caller,
// who checks it in its turn; the other areas are replayed as ever.
TEST_F(CheckAheadTest, AHelperWhoseCheckThrowsHandsTheAreaBack) {
  const std::vector<std::string> expected = OneByOne();
  const std::string thrower = bases_[1], oddThrower = bases_[2], starved = bases_[3];
  CheckAhead::Checker checker = [&](const std::string& base, const CheckOptions& options, RecordedCheck& reporter,
                                    CheckScratch* scratch) {
    AreaResult result = CheckArea(base, options, reporter, scratch);
    if (base == thrower) throw std::runtime_error("a check that went wrong");
    if (base == oddThrower) throw 17;
    if (base == starved) throw std::bad_alloc();
    return result;
  };
  std::vector<CheckAhead::Turn> turns;
  std::vector<std::string> traces = Ahead(1, CheckAheadLimits{}, &turns, /*wait=*/true, checker);
  ASSERT_EQ(traces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(bases_[i]);
    EXPECT_EQ(traces[i], expected[i]);
    const bool throws = bases_[i] == thrower || bases_[i] == oddThrower || bases_[i] == starved;
    const bool fatal = expected[i].find(" fatal: ") != std::string::npos;
    EXPECT_EQ(turns[i], throws || fatal ? CheckAhead::Turn::kAgain : CheckAhead::Turn::kReplayed);
  }
}

// Checks of areas that are all alike, each held at a gate until the test
// lets them go, counting how many run at once and what is reserved while
// they run.
class GatedChecks {
 public:
  CheckAhead::Checker Checker() {
    return [this](const std::string& base, const CheckOptions& options, RecordedCheck& reporter,
                  CheckScratch* scratch) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++running_;
        most_ = std::max(most_, running_);
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        --running_;
      }
      return CheckArea(base, options, reporter, scratch);
    };
  }
  // Waits until `count` checks are at the gate; false after a minute.
  bool WaitForRunning(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return running_ >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int most() {
    std::lock_guard<std::mutex> lock(mutex_);
    return most_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int most_ = 0;
  bool open_ = false;
};

// The budget is what lets a helper start: with room for the reservations
// of two checks, three helpers run two checks, and what is reserved while
// they run is exactly those two reservations.
TEST_F(CheckAheadTest, TheBudgetDecidesHowManyChecksRunAtOnce) {
  bases_.assign(8, dir_.File("misfiled"));
  const std::vector<std::string> expected = OneByOne();
  CheckAheadLimits limits;
  limits.recordBytes = 64u << 10;
  const long long jhrBytes = platform::FileSizeByName(dir_.File("misfiled.JHR"));
  ASSERT_GT(jhrBytes, 0);
  const std::size_t reservation = EstimatedCheckBytes(jhrBytes, true) + limits.recordBytes;
  limits.memoryBudget = 2 * reservation + reservation / 2;
  GatedChecks gate;
  CheckAhead ahead(bases_, options_, 3, limits, {}, gate.Checker());
  ASSERT_EQ(ahead.helpers(), 3);
  ASSERT_TRUE(gate.WaitForRunning(2));
  EXPECT_EQ(ahead.reservedBytes(), 2 * reservation);
  gate.Open();
  CheckScratch scratch;
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    EventTrace trace;
    AreaResult result;
    ahead.WaitUntilChecked(i);
    ASSERT_EQ(ahead.Take(i, trace, scratch, &result), CheckAhead::Turn::kReplayed) << i;
    EXPECT_EQ(Join(trace.lines, result), expected[i]);
  }
  EXPECT_LE(gate.most(), 2);
  EXPECT_EQ(ahead.reservedBytes(), 0u);
}

// An area whose check needs more than the whole budget is still checked
// ahead, while nothing else is held, and the areas around it go on sharing
// the budget.
TEST_F(CheckAheadTest, AnAreaLargerThanTheBudgetIsCheckedAheadAlone) {
  JamBaseBuilder large;
  for (std::uint32_t n = 1; n <= 8000; ++n) large.AddMessage(n, n % 7 == 0);
  ASSERT_TRUE(large.WriteTo(dir_.File("large")));
  JamBaseBuilder small;
  for (std::uint32_t n = 1; n <= 5; ++n) small.AddMessage(n);
  ASSERT_TRUE(small.WriteTo(dir_.File("small")));
  bases_ = {dir_.File("small"), dir_.File("small"), dir_.File("large"), dir_.File("small"),
            dir_.File("large"), dir_.File("small"), dir_.File("small")};
  options_.messageLimit = 0;
  const std::vector<std::string> expected = OneByOne();

  CheckAheadLimits limits;
  limits.recordBytes = 64u << 10;
  auto reservation = [&](const std::string& base) {
    return EstimatedCheckBytes(platform::FileSizeByName(base + ".JHR"), true) + limits.recordBytes;
  };
  limits.memoryBudget = 2 * reservation(dir_.File("small")) + 1;
  ASSERT_GT(reservation(dir_.File("large")), limits.memoryBudget);
  // What is reserved while each check runs.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::size_t>> seen;
  CheckAhead* running = nullptr;
  std::atomic<bool> started{false};
  CheckAhead::Checker checker = [&](const std::string& base, const CheckOptions& options, RecordedCheck& reporter,
                                    CheckScratch* scratch) {
    while (!started.load()) std::this_thread::yield();
    std::size_t reserved = running->reservedBytes();
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(base, reserved);
    }
    return CheckArea(base, options, reporter, scratch);
  };
  CheckAhead ahead(bases_, options_, 2, limits, {}, checker);
  running = &ahead;
  started = true;
  CheckScratch scratch;
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    EventTrace trace;
    AreaResult result;
    ahead.WaitUntilChecked(i);
    ASSERT_EQ(ahead.Take(i, trace, scratch, &result), CheckAhead::Turn::kReplayed) << bases_[i];
    EXPECT_EQ(Join(trace.lines, result), expected[i]);
  }
  EXPECT_EQ(ahead.reservedBytes(), 0u);
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(seen.size(), bases_.size());
  for (const auto& [base, reserved] : seen) {
    SCOPED_TRACE(base);
    if (base == dir_.File("large")) {
      EXPECT_EQ(reserved, reservation(base));  // its own, and nothing else
    } else {
      EXPECT_LE(reserved, limits.memoryBudget);
    }
  }
}

// The estimate a helper reserves holds what a check leaves in its scratch,
// for the standard and the deep check, on every area the tests know and on
// areas whose numbers all go to the hash (an index that covers none of
// them) or to the plain table.
TEST_F(CheckAheadTest, TheEstimateHoldsWhatAChecksTablesTake) {
  JamBaseBuilder hashed;
  hashed.BaseMsgNum(1).IndexRecords(0);
  for (std::uint32_t n = 0; n < 20000; ++n) hashed.AddMessage(100000 + 7 * n);
  ASSERT_TRUE(hashed.WriteTo(dir_.File("hashed")));
  bases_.push_back(dir_.File("hashed"));
  JamBaseBuilder dense;
  for (std::uint32_t n = 1; n <= 20000; ++n) dense.AddMessage(n, n % 5 == 0);
  ASSERT_TRUE(dense.WriteTo(dir_.File("dense")));
  bases_.push_back(dir_.File("dense"));
  options_.messageLimit = 0;
  for (bool deep : {false, true}) {
    options_.deep = deep;
    for (const std::string& base : bases_) {
      SCOPED_TRACE(base + (deep ? " deep" : ""));
      CheckScratch scratch;
      EventTrace trace;
      CheckArea(base, options_, trace, &scratch);
      EXPECT_LE(scratch.HeldBytes(), EstimatedCheckBytes(platform::FileSizeByName(base + ".JHR"), deep));
      if (base == dir_.File("hashed") || base == dir_.File("dense")) {
        EXPECT_GT(scratch.HeldBytes(), 1u << 16);
      }
      scratch.Release();
      EXPECT_EQ(scratch.HeldBytes(), 0u);
    }
  }
}

TEST_F(CheckAheadTest, ARunStoppedEarlyLetsItsHelpersGo) {
  // A fatal stop in the first area ends the run with areas in hand and
  // records waiting: the queue goes without waiting for the rest, and the
  // area it was stopped at shows what its own check does.
  std::vector<std::string> many(50, dir_.File("misfiled"));
  many.insert(many.begin(), dir_.File("crowded"));
  bases_ = many;
  const std::vector<std::string> expected = OneByOne();
  CheckAhead ahead(bases_, options_, 4);
  EventTrace trace;
  AreaResult result;
  CheckScratch scratch;
  EXPECT_NE(ahead.Take(0, trace, scratch, &result), CheckAhead::Turn::kReplayed);
  result = CheckArea(bases_[0], options_, trace, &scratch);
  EXPECT_EQ(Join(trace.lines, result), expected[0]);
  EXPECT_FALSE(result.status.ok());
}

TEST_F(CheckAheadTest, WithoutHelpersEveryAreaIsTheCallers) {
  CheckAhead ahead(bases_, options_, 0);
  EXPECT_EQ(ahead.helpers(), 0);
  CheckScratch scratch;
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    EventTrace trace;
    AreaResult result;
    EXPECT_EQ(ahead.Take(i, trace, scratch, &result), CheckAhead::Turn::kYours);
    EXPECT_TRUE(trace.lines.empty());
  }
}

}  // namespace
}  // namespace quarvel::testing
