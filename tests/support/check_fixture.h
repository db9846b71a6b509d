// SPDX-License-Identifier: MIT
// A fixture for tests that run parts of the checker in-process, reporting
// to a collecting reporter instead of the run's screen and log: every
// shown message and every finding collected, an area's fatal stop (the
// status its check returns) turned into a C++ exception the test can
// catch, its own run totals, and a private temporary directory.
#ifndef QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_
#define QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/finding.h"
#include "present/run_totals.h"
#include "jam/area_check.h"
#include "support/temp_dir.h"

namespace quarvel::testing {

// Thrown by CheckArea for a check that ends in a fatal stop: `text` is the
// stop's message, as the run would show it before ending the run.
struct FatalStopped {
  std::string text;
};

// What a check reports to in these tests: every finding as data and, as a
// run shows them, its lines one message each.
class CollectingReporter : public CheckReporter {
 public:
  void Found(const Finding& finding) override {
    findings.push_back(finding);
    messages.insert(messages.end(), finding.lines.begin(), finding.lines.end());
  }

  std::vector<std::string> messages;
  std::vector<Finding> findings;
};

class CheckFixture : public ::testing::Test {
 protected:
  void TearDown() override {}

  // Checks the area at `base` as a run checks it (without the "Now working
  // on" line): findings shown, the area's counts added to runTotals. A fatal
  // stop is shown and thrown as FatalStopped.
  void CheckArea(const std::string& base);

  void SetMessageLimit(std::uint32_t limit) { options_.messageLimit = limit; }
  // The deep check on or off.
  void SetDeep(bool deep) { options_.deep = deep; }

  // The same as CheckArea, with the check made ahead of its turn on a helper
  // thread and replayed, as a run over many areas has it done.
  void CheckAreaAhead(const std::string& base);

  // Shows `text` as a run shows any message.
  void ShowMessage(std::string_view text) { collector_.messages.emplace_back(text); }

  // What the readers of the check (header stream, index window) report to.
  CheckReporter& reporter() { return collector_; }

  // The messages shown and the findings made since SetUp (or since the last
  // ClearMessages).
  const std::vector<std::string>& messages() const { return collector_.messages; }
  const std::vector<Finding>& findings() const { return collector_.findings; }
  void ClearMessages() {
    collector_.messages.clear();
    collector_.findings.clear();
  }

  TempDir dir_;
  RunTotals runTotals;

 private:
  // What a run does with an area's result: a fatal stop shown and thrown,
  // or the counts added.
  void Finish(const AreaResult& result);

  CheckOptions options_;
  CollectingReporter collector_;
};

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_
