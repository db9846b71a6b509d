// SPDX-License-Identifier: MIT
// The six run-wide counters. They start at 0 and are never reset; the driver
// owns them, adds every finished area's counts and counts the areas.
#ifndef QUARVEL_PRESENT_RUN_TOTALS_H_
#define QUARVEL_PRESENT_RUN_TOTALS_H_

#include <cstdint>

#include "jam/area_result.h"

namespace quarvel {

struct RunTotals {
  std::uint32_t errorsFound = 0;
  std::uint32_t areasCorrupt = 0;
  std::uint32_t areasScanned = 0;
  std::uint32_t headersScanned = 0;
  std::uint32_t headersDeleted = 0;
  std::uint32_t headersActive = 0;
};

// Adds the counts of one finished area to all totals but areasScanned; an
// area with errors is one more corrupt area.
void AddAreaCounts(RunTotals& totals, const AreaCounts& counts);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_RUN_TOTALS_H_
