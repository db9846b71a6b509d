// Areas checked ahead on helper threads and replayed in their turn must tell
// whoever listens exactly what a check made in its turn tells: every event,
// every finding, the counters at each, and the same result. The areas are
// every base the tests know (examples, byte-built faults, the real samples
// when present) and a few made for the paths of the queue: a missing area,
// one that meets the message limit, and areas many findings long.
#include "jam/check_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "platform/file.h"
#include "jam_writer/jam_base_builder.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

std::string Counters(const ScanProgress& p) {
  return " scanned=" + std::to_string(p.scanned) + " active=" + std::to_string(p.active) +
         " deleted=" + std::to_string(p.deleted) + " errors=" + std::to_string(p.errors) +
         " before=" + std::to_string(p.errorsBeforeHeader) + " offset=" + std::to_string(p.offset);
}

// Every event of a check as a line, with the counters it sees.
class EventTrace : public CheckReporter {
 public:
  void ScanStarted(const ScanProgress& progress) override {
    progress_ = &progress;
    Add("started");
  }
  void Progress() override { Add("progress"); }
  void Found(const Finding& finding) override {
    std::string line = std::string("found ") + FindingCodeName(finding.code) + " " + SeverityName(finding.severity);
    if (finding.offset) line += " @" + std::to_string(*finding.offset);
    if (finding.msgNum) line += " #" + std::to_string(*finding.msgNum);
    for (const FindingValue& value : finding.values) line += std::string(" ") + value.name + "=" + std::to_string(value.value);
    for (std::uint32_t msgNum : finding.msgNums) line += " m" + std::to_string(msgNum);
    for (const std::string& text : finding.lines) line += " | " + text;
    Add(line);
  }
  void ScanEnded() override {
    Add("ended");
    progress_ = nullptr;
  }

  std::vector<std::string> lines;

 private:
  void Add(const std::string& what) { lines.push_back(what + (progress_ ? Counters(*progress_) : " (no progress)")); }
  const ScanProgress* progress_ = nullptr;
};

std::string Describe(const AreaResult& result) {
  return result.jhrName + " " + result.jdxName + " " + result.jdtName + (result.jdtFound ? " jdt" : " no-jdt") +
         " " + std::to_string(result.counts.scanned) + "/" + std::to_string(result.counts.active) + "/" +
         std::to_string(result.counts.deleted) + "/" + std::to_string(result.counts.errors) +
         (result.status.ok() ? " ok" : " fatal: " + result.status.message());
}

constexpr std::uint32_t kMessageLimit = 60;

class CheckAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.deep = true;
    options_.deepHelpers = 0;
    options_.messageLimit = kMessageLimit;
    std::filesystem::create_directories(dir_.File("fixtures"));
    for (const TestArea& area : CollectTestAreas(dir_.File("fixtures"))) {
      std::filesystem::create_directories(dir_.File("sources/" + area.name));
      std::string base = InstallArea(area, dir_.File("sources/" + area.name));
      ASSERT_FALSE(base.empty()) << area.name;
      bases_.push_back(base);
    }
    bases_.push_back(dir_.File("nothing/here"));
    // One more active message than the limit lets: a fatal stop.
    JamBaseBuilder crowded;
    for (std::uint32_t n = 1; n <= kMessageLimit + 1; ++n) crowded.AddMessage(n);
    ASSERT_TRUE(crowded.WriteTo(dir_.File("crowded")));
    bases_.push_back(dir_.File("crowded"));
    // Every index record points elsewhere: a finding for each message.
    JamBaseBuilder misfiled;
    for (std::uint32_t n = 1; n <= 50; ++n) {
      MessageSpec msg;
      msg.msgNum = n;
      msg.overrideIndexOffset = true;
      msg.indexOffset = 7;
      misfiled.Add(msg);
    }
    ASSERT_TRUE(misfiled.WriteTo(dir_.File("misfiled")));
    bases_.push_back(dir_.File("misfiled"));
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
  std::vector<std::string> Ahead(int helpers, const CheckAheadLimits& limits, std::vector<CheckAhead::Turn>* turns) {
    std::vector<std::string> traces;
    CheckScratch scratch;
    CheckAhead ahead(bases_, options_, helpers, limits);
    EXPECT_EQ(ahead.helpers(), helpers);
    turns->clear();
    for (std::size_t i = 0; i < bases_.size(); ++i) {
      EventTrace trace;
      AreaResult result;
      turns->push_back(ahead.Take(i, trace, scratch, &result));
      if (turns->back() != CheckAhead::Turn::kReplayed) result = CheckArea(bases_[i], options_, trace, &scratch);
      traces.push_back(Join(trace.lines, result));
    }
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
  auto isMissing = [&](std::size_t i) { return platform::FileSizeByName(bases_[i] + ".JHR") < 0; };
  auto isMisfiled = [&](std::size_t i) { return bases_[i] == dir_.File("misfiled"); };
  int withFindings = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) withFindings += hasFindings(i);
  EXPECT_GE(withFindings, 6);

  // Which of Take's answers each area may get. An area the caller reaches
  // before any helper took it is the caller's (kYours) whatever the case.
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
      {"records of at most 3000 bytes", 3, CheckAheadLimits{3000, 64ll << 20},
       [&](std::size_t i, Turn turn) {
         if (isFatal(i) || isMisfiled(i)) return turn == Turn::kAgain;
         return !hasFindings(i) ? turn == Turn::kReplayed : turn != Turn::kYours;
       }},
      {"every header file too large", 2, CheckAheadLimits{4u << 20, 0},
       [&](std::size_t i, Turn turn) { return turn == (isMissing(i) ? Turn::kReplayed : Turn::kAgain); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int replayed = 0;
    for (int round = 0; round < 3; ++round) {  // helpers finish in varying orders
      std::vector<Turn> turns;
      std::vector<std::string> traces = Ahead(c.helpers, c.limits, &turns);
      ASSERT_EQ(traces.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(traces[i], expected[i]) << bases_[i];
        EXPECT_TRUE(turns[i] == Turn::kYours || c.allowed(i, turns[i]))
            << bases_[i] << ": turn " << static_cast<int>(turns[i]);
        replayed += turns[i] == Turn::kReplayed;
      }
    }
    EXPECT_GT(replayed, 0);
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
