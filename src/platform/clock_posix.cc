// SPDX-License-Identifier: MIT
#include <ctime>

#include "platform/clock.h"

namespace quarvel::platform {

// Reads the calendar clock, the local time zone and the monotonic clock through the C library and
// POSIX.
std::int64_t NowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

LocalTime ToLocalTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  LocalTime local;
  // On failure the defaults go back: 1 January 1970, 00:00:00, offset 0.
  if (localtime_r(&t, &parts) == nullptr) return local;
  local.day = parts.tm_mday;
  local.month = parts.tm_mon;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  local.second = parts.tm_sec;
  // tm_year counts from 1900, so 124 becomes 2024.
  local.year = parts.tm_year + 1900;
  local.utcOffsetSeconds = static_cast<int>(parts.tm_gmtoff);
  return local;
}

std::int64_t SteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quarvel::platform
