#include "support/check_fixture.h"

#include "jam/check_ahead.h"

namespace quarvel::testing {

void CheckFixture::SetUp() {
  output_.Add(&collector_);
}

void CheckFixture::CheckArea(const std::string& base) { Finish(base, quarvel::CheckArea(base, options_, output_)); }

void CheckFixture::CheckAreaAhead(const std::string& base) {
  CheckAhead ahead({base}, options_, 1);
  EXPECT_EQ(ahead.helpers(), 1);
  ahead.WaitUntilChecked(0);
  CheckScratch scratch;
  AreaResult result;
  if (ahead.Take(0, output_, scratch, &result) != CheckAhead::Turn::kReplayed) {
    result = quarvel::CheckArea(base, options_, output_, &scratch);
  }
  Finish(base, result);
}

void CheckFixture::Finish(const std::string& base, const AreaResult& result) {
  if (!result.status.ok()) {
    output_.Show(result.status.message());
    throw FatalStopped{result.status.message()};
  }
  AddAreaCounts(runTotals, result.counts);
  AreaEntry entry{base, base};
  output_.AreaFinished(entry, result, runTotals);
}

}  // namespace quarvel::testing
