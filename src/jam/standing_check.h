// SPDX-License-Identifier: MIT
// The check of an area that stands: made while no writer that locks as the
// format asks can write, and made again when a writer that does not lock
// changed the files under it. Nothing of a check is told before it stands,
// so a run that overlaps a toss reports what is in the base, not what was
// half written. JAM and Squish stand the same way; what differs is which
// file holds the lock and what a writer changes, and a StandingFormat says
// that of each.
#ifndef QUARVEL_JAM_STANDING_CHECK_H_
#define QUARVEL_JAM_STANDING_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "jam/recorded_check.h"
#include "platform/file.h"

namespace quarvel {

// How many checks are made of an area whose files keep changing under them:
// the first, and three again.
constexpr unsigned kMostChecksOfAChangingArea = 4;

// What a check that stands needs to know of one format of base.
class StandingFormat {
 public:
  virtual ~StandingFormat() = default;
  // The file whose byte 0 writers lock while they write (.JHR, .SQD).
  virtual std::string LockFileName(const std::string& basePath) const = 0;
  // The files whose sizes a writer changes, by the names they have on disk.
  virtual std::vector<std::string> NotedFiles(const std::string& basePath) const = 0;
  // The fields a writer changes in the header at the start of the lock
  // file, read from `lockFile`; empty when the header cannot be read whole.
  virtual std::vector<std::uint32_t> NotedFields(platform::FileHandle lockFile) const = 0;
  // The check itself, with the lock file open and locked as `lockFile`
  // (kNoFile: it could not be opened, and the check says so).
  virtual AreaResult Check(const std::string& basePath, platform::FileHandle lockFile, const CheckOptions& options,
                           CheckReporter& reporter, CheckScratch* scratch) const = 0;
  // The result of an area passed over before any file is read: its files
  // by the names formed from the base path.
  virtual AreaResult Unread(const std::string& basePath) const = 0;
  // The most memory a check of the area can take in a scratch
  // (EstimatedCheckBytes for JAM).
  virtual std::size_t EstimatedBytes(const std::string& basePath, const CheckOptions& options) const = 0;
};

// JAM's: the lock on .JHR; the sizes of .JHR, .JDX and .JDT and the fixed
// header's ModCounter and ActiveMsgs.
const StandingFormat& JamStandingFormat();

// Checks the area at `basePath` as format.Check does, into `record`
// (cleared first):
// - the lock on byte 0 of the format's lock file is taken for reading,
//   waiting up to options.waitSeconds while a writer holds it, and held
//   until the check is done (on Windows it is only looked at). Still held
//   then: the record holds the notice area-busy alone.
// - The sizes of the format's files and its header's fields are noted
//   before and after the check. When any differ, the check is dropped and
//   made again, up to kMostChecksOfAChangingArea checks; then the record
//   holds the notice area-changed alone.
// The result is that of the check that stands (counts of 0 for a notice
// alone). A record that overflowed (record.overflowed()) holds nothing to
// tell: the check stood, but its findings must be found again.
AreaResult StandingCheck(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                         RecordedCheck& record, CheckScratch* scratch);

// The same for a JAM area.
AreaResult StandingCheck(const std::string& basePath, const CheckOptions& options, RecordedCheck& record,
                         CheckScratch* scratch);

// What the findings of one area in its turn may take while they wait to
// stand: a badly broken area of 100 000 headers some 25 MiB.
constexpr std::size_t kStandingRecordBytes = 64u << 20;

// The check of an area in its turn: StandingCheck, told to `reporter` when
// it stands. An area whose findings are more than a record holds is checked
// once more under the lock with its findings told as they are found (a
// writer that does not lock may then change it unseen).
AreaResult CheckAreaInTurn(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                           CheckReporter& reporter, CheckScratch* scratch,
                           std::size_t recordBytes = kStandingRecordBytes);

// The same for a JAM area.
AreaResult CheckAreaInTurn(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           CheckScratch* scratch, std::size_t recordBytes = kStandingRecordBytes);

}  // namespace quarvel

#endif  // QUARVEL_JAM_STANDING_CHECK_H_
