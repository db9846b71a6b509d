#include "support/check_fixture.h"

#include "screen/display.h"
#include "screen/video_state.h"

namespace quarvel::testing {

void CheckFixture::SetUp() {
  InitVideoWithSize(25, 80);
  StartDisplay(DisplayMode::kNone, false);
  output_.Add(&screen_, /*followsProgress=*/true);
  output_.Add(&collector_);
  output_.Add(&log_);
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
