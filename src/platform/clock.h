// SPDX-License-Identifier: MIT
// The calendar clock in whole seconds and its local broken-down time, and a
// steady clock in milliseconds for pacing the screen.
#ifndef QUARVEL_PLATFORM_CLOCK_H_
#define QUARVEL_PLATFORM_CLOCK_H_

#include <cstdint>

namespace quarvel::platform {

struct LocalTime {
  int day = 1;     // day of the month, 1 to 31
  int month = 0;   // 0 (January) to 11 (December)
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60
  int year = 1970;
  int utcOffsetSeconds = 0;  // local time minus UTC
};

// Seconds since the epoch.
std::int64_t NowSeconds();

// `seconds` since the epoch in the local time zone.
LocalTime ToLocalTime(std::int64_t seconds);

// Milliseconds since some fixed point (the system's start, say): it never
// goes back, whatever is done to the calendar clock. Cheap enough to read
// every few headers; its resolution may be as coarse as about 16 ms.
std::int64_t SteadyMilliseconds();

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_CLOCK_H_
