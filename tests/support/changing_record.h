// SPDX-License-Identifier: MIT
// What the tests of an area's standing check share, JAM and Squish alike: a
// record whose check lets a writer take its next step just as the check
// begins, and the findings a check told, each as one line of text.
#ifndef QUARVEL_TESTS_SUPPORT_CHANGING_RECORD_H_
#define QUARVEL_TESTS_SUPPORT_CHANGING_RECORD_H_

#include <functional>
#include <string>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/finding.h"
#include "jam/recorded_check.h"

namespace quarvel::testing {

// The findings told, each as its code's name and its lines:
// "code | line | line".
class FindingTextCollector : public CheckReporter {
 public:
  void Found(const Finding& finding) override;
  std::vector<std::string> found;
};

// A record whose check runs the writer's next step (the first of `steps`,
// taken from them) as it begins: after the area's state was noted, before
// a byte of it is read.
class ChangingRecord : public RecordedCheck {
 public:
  ChangingRecord() : RecordedCheck(1u << 20) {}
  void ScanStarted(const ScanProgress& progress) override;
  std::vector<std::function<void()>> steps;
  int checks = 0;  // the checks begun
};

// What `record` tells when it is replayed, as FindingTextCollector has it.
std::vector<std::string> Told(const RecordedCheck& record);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_CHANGING_RECORD_H_
