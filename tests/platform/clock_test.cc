// SPDX-License-Identifier: MIT
// The local broken-down time agrees with the seconds and the zone offset it
// reports, and the steady clock moves forward with real time.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quarvel::platform {
namespace {

TEST(ClockTest, LocalTimeMatchesItsOffsetFromUtc) {
  struct Case {
    std::int64_t seconds;
    int yearEastOfUtc;  // where the offset is 0 or more
    int yearWestOfUtc;
  };
  // A November and a July day, so that a daylight-saving offset shows, and
  // the first second of 2024 in UTC, which is still 2023 west of it.
  const Case cases[] = {{1700000000, 2023, 2023}, {1719792000, 2024, 2024}, {1704067200, 2024, 2023}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    LocalTime local = ToLocalTime(c.seconds);
    EXPECT_GT(local.utcOffsetSeconds, -16 * 3600);
    EXPECT_LT(local.utcOffsetSeconds, 16 * 3600);
    std::int64_t shifted = c.seconds + local.utcOffsetSeconds;
    std::int64_t ofDay = ((shifted % 86400) + 86400) % 86400;
    EXPECT_EQ(local.hour * 3600 + local.minute * 60 + local.second, ofDay);
    EXPECT_EQ(local.year, local.utcOffsetSeconds >= 0 ? c.yearEastOfUtc : c.yearWestOfUtc);
  }
  EXPECT_GT(NowSeconds(), 1700000000);
}

TEST(ClockTest, SteadyClockMovesOnWithRealTime) {
  std::int64_t before = SteadyMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  std::int64_t after = SteadyMilliseconds();
  // The resolution may be as coarse as about 16 ms.
  EXPECT_GE(after - before, 40);
}

}  // namespace
}  // namespace quarvel::platform
