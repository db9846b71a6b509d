// SPDX-License-Identifier: MIT
// A listener of an area's check that writes every event down as a line with
// the counters it sees at that moment, read through the progress handed to
// ScanStarted as a presenter reads them. Two checks told the same events
// give the same lines.
#ifndef QUARVEL_TESTS_SUPPORT_EVENT_TRACE_H_
#define QUARVEL_TESTS_SUPPORT_EVENT_TRACE_H_

#include <string>
#include <vector>

#include "jam/area_result.h"
#include "jam/check_reporter.h"

namespace quarvel::testing {

// " scanned=N active=N deleted=N errors=N before=N offset=N"
std::string Counters(const ScanProgress& progress);

class EventTrace : public CheckReporter {
 public:
  void ScanStarted(const ScanProgress& progress) override;
  void Progress() override;
  // A finding's line holds its code, severity, place, values, summary
  // numbers and texts.
  void Found(const Finding& finding) override;
  void ScanEnded() override;

  std::vector<std::string> lines;

 private:
  void Add(const std::string& what);
  const ScanProgress* progress_ = nullptr;
};

// The files, counts and status of `result` as one line.
std::string Describe(const AreaResult& result);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_EVENT_TRACE_H_
