// SPDX-License-Identifier: MIT
#include "present/labels.h"

namespace quarvel {

// The order here is the order of output: TotalsLines prints the entries as they come. The areas
// fixed are optional and get their line separately.
std::array<LabelledTotal, kTotalsCount> TotalsInOrder(const RunTotals& totals) {
  return {{
      {kHeadersScannedLabel, totals.headersScanned},
      {kHeadersActiveLabel, totals.headersActive},
      {kHeadersDeletedLabel, totals.headersDeleted},
      {kErrorsFoundLabel, totals.errorsFound},
      {kAreasScannedLabel, totals.areasScanned},
      {kAreasCorruptLabel, totals.areasCorrupt},
  }};
}

}  // namespace quarvel
