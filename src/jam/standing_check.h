// SPDX-License-Identifier: MIT
// The check of an area that stands: made while no writer that locks as JAM
// asks can write, and made again when a writer that does not lock changed
// the files under it. Nothing of a check is told before it stands, so a run
// that overlaps a toss reports what is in the base, not what was half
// written.
#ifndef QUARVEL_JAM_STANDING_CHECK_H_
#define QUARVEL_JAM_STANDING_CHECK_H_

#include <cstddef>
#include <string>

#include "jam/area_check.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "jam/recorded_check.h"

namespace quarvel {

// How many checks are made of an area whose files keep changing under them:
// the first, and three again.
constexpr unsigned kMostChecksOfAChangingArea = 4;

// Checks the area at `basePath` as CheckArea does, into `record` (cleared
// first):
// - JAM's lock on byte 0 of .JHR is taken for reading, waiting up to
//   options.waitSeconds while a writer holds it, and held until the check is
//   done (on Windows it is only looked at). Still held then: the record
//   holds the notice area-busy alone.
// - The sizes of .JHR, .JDX and .JDT and the fixed header's ModCounter and
//   ActiveMsgs are noted before and after the check. When any differ, the
//   check is dropped and made again, up to kMostChecksOfAChangingArea
//   checks; then the record holds the notice area-changed alone.
// The result is that of the check that stands (counts of 0 for a notice
// alone). A record that overflowed (record.overflowed()) holds nothing to
// tell: the check stood, but its findings must be found again.
AreaResult StandingCheck(const std::string& basePath, const CheckOptions& options, RecordedCheck& record,
                         CheckScratch* scratch);

// What the findings of one area in its turn may take while they wait to
// stand: a badly broken area of 100 000 headers some 25 MiB.
constexpr std::size_t kStandingRecordBytes = 64u << 20;

// The check of an area in its turn: StandingCheck, told to `reporter` when
// it stands. An area whose findings are more than a record holds is checked
// once more under the lock with its findings told as they are found (a
// writer that does not lock may then change it unseen).
AreaResult CheckAreaInTurn(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           CheckScratch* scratch, std::size_t recordBytes = kStandingRecordBytes);

}  // namespace quarvel

#endif  // QUARVEL_JAM_STANDING_CHECK_H_
