#include "support/check_fixture.h"

#include "areas/area_list.h"
#include "driver/fatal_stop.h"
#include "driver/message_log.h"
#include "driver/run_totals.h"
#include "jam/area_check.h"
#include "jam/header_stream.h"
#include "jam/index_window.h"
#include "screen/display.h"
#include "screen/video_state.h"

namespace quarvel::testing {

void ThrowFatalStopped(std::string_view text) { throw FatalStopped{std::string(text)}; }

void CheckFixture::SetUp() {
  InitVideoWithSize(25, 80);
  StartDisplay(DisplayMode::kNone, false);
  runTotals = RunTotals{};
  SetMessageLimit(16000);
  SetMessageTap([this](std::string_view text) { messages_.emplace_back(text); });
  SetFatalHookForTesting(ThrowFatalStopped);
}

void CheckFixture::TearDown() {
  SetMessageTap(nullptr);
  SetFatalHookForTesting(nullptr);
  SetFrameRefresher(nullptr);
  ResetHeaderStream();
  ResetIndexWindow();
}

}  // namespace quarvel::testing
