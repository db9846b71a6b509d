#include "support/reader_fixture.h"

#include <string_view>

#include "driver/fatal_stop.h"
#include "driver/message_log.h"
#include "screen/video_state.h"
#include "support/drain_areas.h"

namespace quarvel::testing {

void ReaderFixture::SetUp() {
  InitVideoWithSize(25, 80);
  SetMessageTap([this](std::string_view text) { messages_.emplace_back(text); });
  SetFatalHookForTesting(ThrowFatalStopped);
}

void ReaderFixture::TearDown() {
  SetMessageTap(nullptr);
  SetFatalHookForTesting(nullptr);
  DrainAreas(list_);
}

}  // namespace quarvel::testing
