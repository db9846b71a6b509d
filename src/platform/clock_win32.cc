// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/clock.h"

namespace quarvel::platform {

namespace {

// FILETIME counts 100-nanosecond units from 1601; the epoch is 1970.
constexpr std::int64_t kUnitsPerSecond = 10000000;
constexpr std::int64_t kEpochInUnits = 116444736000000000;

}  // namespace

std::int64_t NowSeconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  std::int64_t units = (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  std::int64_t since = units - kEpochInUnits;
  // Whole seconds, rounded down also before the epoch, as time() counts.
  return since >= 0 ? since / kUnitsPerSecond : -((-since + kUnitsPerSecond - 1) / kUnitsPerSecond);
}

LocalTime ToLocalTime(std::int64_t seconds) {
  LocalTime local;
  std::int64_t units = seconds * kUnitsPerSecond + kEpochInUnits;
  if (units < 0) return local;
  FILETIME utc;
  utc.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFF);
  utc.dwHighDateTime = static_cast<DWORD>(units >> 32);
  SYSTEMTIME universal;
  SYSTEMTIME parts;
  // The zone's rules for that date, daylight saving time included.
  if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &parts)) {
    return local;
  }
  local.day = parts.wDay;
  local.month = parts.wMonth - 1;
  local.hour = parts.wHour;
  local.minute = parts.wMinute;
  local.second = parts.wSecond;
  local.year = parts.wYear;
  FILETIME localUnits;
  if (SystemTimeToFileTime(&parts, &localUnits)) {
    std::int64_t shifted = (static_cast<std::int64_t>(localUnits.dwHighDateTime) << 32) | localUnits.dwLowDateTime;
    // Both stand on whole seconds; the difference is the zone's offset then.
    local.utcOffsetSeconds = static_cast<int>((shifted - units) / kUnitsPerSecond);
  }
  return local;
}

std::int64_t SteadyMilliseconds() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace quarvel::platform
