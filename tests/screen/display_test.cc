// Frame pacing: a full-screen frame comes due by the steady clock, about a
// thirtieth of a second after the display started (or after the last frame);
// in line mode and with no display, never.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "screen/video_state.h"

namespace quarvel {
namespace {

// True when FrameDue says so within `calls` calls.
bool DueWithin(int calls) {
  for (int i = 0; i < calls; ++i) {
    if (FrameDue()) return true;
  }
  return false;
}

TEST(FramePacingTest, AFrameComesDueAfterAThirtiethOfASecondOnlyOnTheFullScreen) {
  InitVideoWithSize(25, 80);
  struct Case {
    DisplayMode mode;
    bool due;
  };
  for (const Case& c : {Case{DisplayMode::kFullScreen, true}, Case{DisplayMode::kLines, false},
                        Case{DisplayMode::kNone, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    StartDisplay(c.mode, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A few thousand calls cover any wait for the clock.
    EXPECT_EQ(DueWithin(4096), c.due);
  }
  StartDisplay(DisplayMode::kNone, false);
}

}  // namespace
}  // namespace quarvel
