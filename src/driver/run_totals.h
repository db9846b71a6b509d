// The six run-wide counters. They start at 0 and are never reset: the area
// check adds to all but areasScanned at the end of every area it finishes,
// the driver adds to areasScanned.
#ifndef QUARVEL_DRIVER_RUN_TOTALS_H_
#define QUARVEL_DRIVER_RUN_TOTALS_H_

#include <cstdint>

namespace quarvel {

struct RunTotals {
  std::uint32_t errorsFound = 0;
  std::uint32_t areasCorrupt = 0;
  std::uint32_t areasScanned = 0;
  std::uint32_t headersScanned = 0;
  std::uint32_t headersDeleted = 0;
  std::uint32_t headersActive = 0;
};

extern RunTotals runTotals;

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_RUN_TOTALS_H_
