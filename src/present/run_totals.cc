// SPDX-License-Identifier: MIT
#include "present/run_totals.h"

namespace quarvel {

// Folds one area's counts into the run's; 3 errors raise errorsFound by 3 but areasCorrupt by only
// 1.
void AddAreaCounts(RunTotals& totals, const AreaCounts& counts) {
  totals.errorsFound += counts.errors;
  if (counts.errors != 0) ++totals.areasCorrupt;
  totals.headersScanned += counts.scanned;
  totals.headersDeleted += counts.deleted;
  totals.headersActive += counts.active;
}

}  // namespace quarvel
