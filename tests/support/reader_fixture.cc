// SPDX-License-Identifier: MIT
#include "support/reader_fixture.h"

#include "support/drain_areas.h"
#include "support/reader_calls.h"

namespace quarvel::testing {

// Points the shared message sink at messages_ before each test; TearDown resets it while that
// vector still exists, then drains list_.
void ReaderFixture::SetUp() {
  CollectReaderMessages(&messages_);
}

void ReaderFixture::TearDown() {
  CollectReaderMessages(nullptr);
  DrainAreas(list_);
}

}  // namespace quarvel::testing
