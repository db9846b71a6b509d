// SPDX-License-Identifier: MIT
#include "support/changing_record.h"

namespace quarvel::testing {

void FindingTextCollector::Found(const Finding& finding) {
  std::string text = FindingCodeName(finding.code);
  for (const std::string& line : finding.lines) text += " | " + line;
  found.push_back(text);
}

void ChangingRecord::ScanStarted(const ScanProgress& progress) {
  ++checks;
  if (!steps.empty()) {
    // Taken off the list before it runs, so each step runs once and the next check gets the one
    // after it. With no steps left, a check is only counted.
    std::function<void()> step = steps.front();
    steps.erase(steps.begin());
    step();
  }
  RecordedCheck::ScanStarted(progress);
}

std::vector<std::string> Told(const RecordedCheck& record) {
  FindingTextCollector reporter;
  record.Replay(reporter);
  return reporter.found;
}

}  // namespace quarvel::testing
