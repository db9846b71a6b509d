// SPDX-License-Identifier: MIT
// Frame pacing: a full-screen frame comes due by the steady clock, about a
// thirtieth of a second after the display started (or after the last frame);
// in line mode and with no display, never.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quarvel {
namespace {

// True when FrameDue says so within `calls` calls.
bool DueWithin(const Display& display, int calls) {
  for (int i = 0; i < calls; ++i) {
    if (display.FrameDue()) return true;
  }
  return false;
}

TEST(FramePacingTest, AFrameComesDueAfterAThirtiethOfASecondOnlyOnTheFullScreen) {
  struct Case {
    DisplayMode mode;
    bool due;
  };
  for (const Case& c : {Case{DisplayMode::kFullScreen, true}, Case{DisplayMode::kLines, false},
                        Case{DisplayMode::kNone, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Display display;
    display.Start(c.mode, false);
    EXPECT_EQ(display.mode(), c.mode);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A few thousand calls cover any wait for the clock.
    EXPECT_EQ(DueWithin(display, 4096), c.due);
  }
  EXPECT_FALSE(DueWithin(Display(), 4096));  // never started
}

}  // namespace
}  // namespace quarvel
