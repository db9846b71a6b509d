#include "support/check_fixture.h"

namespace quarvel::testing {

void CheckFixture::SetUp() {
  output_.Add(&collector_);
}

void CheckFixture::CheckArea(const std::string& base) {
  AreaResult result = quarvel::CheckArea(base, options_, output_);
  if (!result.status.ok()) {
    output_.Show(result.status.message());
    throw FatalStopped{result.status.message()};
  }
  AddAreaCounts(runTotals, result.counts);
  AreaEntry entry{base, base};
  output_.AreaFinished(entry, result, runTotals);
}

}  // namespace quarvel::testing
