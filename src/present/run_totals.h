// SPDX-License-Identifier: MIT
// The run-wide counters: six in every run, and in a run that fixes areas
// the areas fixed. They start at 0 and are never reset; the driver owns
// them, adds every finished area's counts and counts the areas.
#ifndef QUARVEL_PRESENT_RUN_TOTALS_H_
#define QUARVEL_PRESENT_RUN_TOTALS_H_

#include <cstdint>
#include <optional>

#include "jam/area_result.h"

namespace quarvel {

struct RunTotals {
  std::uint32_t errorsFound = 0;
  std::uint32_t areasCorrupt = 0;
  std::uint32_t areasScanned = 0;
  std::uint32_t headersScanned = 0;
  std::uint32_t headersDeleted = 0;
  std::uint32_t headersActive = 0;
  // In a run that fixes areas (--fix) only: the areas whose mended files
  // were put in place (a dry run puts none in place).
  std::optional<std::uint32_t> areasFixed;
};

// Adds the counts of one finished area to all totals but areasScanned; an
// area with errors is one more corrupt area.
void AddAreaCounts(RunTotals& totals, const AreaCounts& counts);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_RUN_TOTALS_H_
