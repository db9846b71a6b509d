#include "support/reader_fixture.h"

#include "screen/video_state.h"
#include "support/drain_areas.h"
#include "support/reader_calls.h"

namespace quarvel::testing {

void ReaderFixture::SetUp() {
  InitVideoWithSize(25, 80);
  CollectReaderMessages(&messages_);
}

void ReaderFixture::TearDown() {
  CollectReaderMessages(nullptr);
  DrainAreas(list_);
}

}  // namespace quarvel::testing
