// SPDX-License-Identifier: MIT
// The labels of a run's counters, shared by both layouts: the full screen
// writes them beside its value fields, line mode before the closing totals.
// One text each, so the two can never drift apart.
#ifndef QUARVEL_PRESENT_LABELS_H_
#define QUARVEL_PRESENT_LABELS_H_

#include <array>
#include <cstdint>

#include "present/run_totals.h"

namespace quarvel {

// Each label ends in ": " and is padded so that the colons of a column line
// up; the value follows right after it.
inline constexpr const char* kHeadersScannedLabel = "Headers scanned : ";
inline constexpr const char* kHeadersActiveLabel = "Headers active  : ";
inline constexpr const char* kHeadersDeletedLabel = "Headers deleted : ";
inline constexpr const char* kErrorsFoundLabel = "Errors found   : ";
inline constexpr const char* kAreasScannedLabel = "Areas scanned  : ";
inline constexpr const char* kAreasCorruptLabel = "Areas corrupt  : ";
inline constexpr const char* kAreasFixedLabel = "Areas fixed    : ";
// The full screen's Totals window has no free row for the areas fixed: they
// stand as a caption on its bottom border, in the form of its top caption.
inline constexpr const char* kAreasFixedCaption = " Areas fixed: ";
inline constexpr const char* kAreaTagLabel = "Area tag       : ";
inline constexpr const char* kCurrentOffsetLabel = "Current offset : ";

constexpr int kTotalsCount = 6;

struct LabelledTotal {
  const char* label;
  std::uint32_t value;
};

// The six run totals in the order both layouts show them: headers scanned,
// active and deleted, then errors found, areas scanned and areas corrupt.
std::array<LabelledTotal, kTotalsCount> TotalsInOrder(const RunTotals& totals);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_LABELS_H_
