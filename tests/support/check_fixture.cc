// SPDX-License-Identifier: MIT
#include "support/check_fixture.h"

#include "jam/check_ahead.h"

namespace quarvel::testing {

void CheckFixture::CheckArea(const std::string& base) { Finish(quarvel::CheckArea(base, options_, collector_)); }

void CheckFixture::CheckAreaAhead(const std::string& base) {
  CheckAhead ahead({base}, options_, 1);
  EXPECT_EQ(ahead.helpers(), 1);
  // Waits for the helper, so that Take finds the check done.
  ahead.WaitUntilChecked(0);
  CheckScratch scratch;
  AreaResult result;
  // A result that was not replayed is replaced by a check made here, so the caller gets an outcome
  // either way.
  if (ahead.Take(0, collector_, scratch, &result) != CheckAhead::Turn::kReplayed) {
    result = quarvel::CheckArea(base, options_, collector_, &scratch);
  }
  Finish(result);
}

void CheckFixture::Finish(const AreaResult& result) {
  if (!result.status.ok()) {
    ShowMessage(result.status.message());
    // Leaves before the counts are added, so a stopped area adds nothing to runTotals.
    throw FatalStopped{result.status.message()};
  }
  AddAreaCounts(runTotals, result.counts);
}

}  // namespace quarvel::testing
