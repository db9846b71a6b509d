// SPDX-License-Identifier: MIT
// Whoever listens to the check of an area. The check knows nothing of
// screens, logs or reports: it hands each finding over as it is made, and
// lets the listener look at its counters while the scan runs (leveldb's
// log::Reader::Reporter is the model).
#ifndef QUARVEL_JAM_CHECK_REPORTER_H_
#define QUARVEL_JAM_CHECK_REPORTER_H_

#include <cstdint>

#include "jam/finding.h"

namespace quarvel {

// The counters of the area being scanned, as they stand.
struct ScanProgress {
  std::uint32_t scanned = 0;             // headers with a valid signature
  std::uint32_t active = 0;              // of those, not deleted
  std::uint32_t deleted = 0;
  std::uint32_t errors = 0;              // 32 bits: a 16-bit count would wrap to "clean"
  std::uint32_t errorsBeforeHeader = 0;  // errors before the current header's own tests
  std::uint32_t offset = 0;              // the current header's offset
};

// How many headers the scan counts between two Progress calls: a call for
// every header would cost more than the tests of the header themselves, and
// at this interval the wait for a due frame is a few microseconds.
constexpr std::uint32_t kProgressInterval = 64;

class CheckReporter {
 public:
  virtual ~CheckReporter() = default;

  // The check of an area begins. `progress` stays valid and up to date until
  // the check returns.
  virtual void ScanStarted(const ScanProgress& progress) { (void)progress; }

  // A chance to show the progress while the scan runs: called after every
  // kProgressInterval-th header with a valid signature has been counted.
  virtual void Progress() {}

  virtual void Found(const Finding& finding) = 0;

  // The check of the area is over, on every path (a fatal stop included);
  // the progress is still valid during the call and not after it.
  virtual void ScanEnded() {}
};

// Adds `finding` to the area's error count as ErrorCount says and hands it
// to `reporter`.
inline void ReportFinding(CheckReporter& reporter, ScanProgress& progress, const Finding& finding) {
  progress.errors += ErrorCount(finding);
  reporter.Found(finding);
}

}  // namespace quarvel

#endif  // QUARVEL_JAM_CHECK_REPORTER_H_
