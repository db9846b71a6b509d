// SPDX-License-Identifier: MIT
#include "support/event_trace.h"

namespace quarvel::testing {

// Turns the events of a check into text lines, so that two runs can be compared as lists of
// strings. ScanStarted keeps a pointer to the caller's progress, and each event passes through
// Add, which appends the counters as they stand at that moment. The progress object must therefore
// live until ScanEnded, which drops the pointer.
std::string Counters(const ScanProgress& p) {
  return " scanned=" + std::to_string(p.scanned) + " active=" + std::to_string(p.active) +
         " deleted=" + std::to_string(p.deleted) + " errors=" + std::to_string(p.errors) +
         " before=" + std::to_string(p.errorsBeforeHeader) + " offset=" + std::to_string(p.offset);
}

void EventTrace::ScanStarted(const ScanProgress& progress) {
  progress_ = &progress;
  Add("started");
}

void EventTrace::Progress() { Add("progress"); }

void EventTrace::Found(const Finding& finding) {
  std::string line = std::string("found ") + FindingCodeName(finding.code) + " " + SeverityName(finding.severity);
  // Absent parts leave no trace, so a finding at offset 0 shows " @0" and differs from one without
  // an offset.
  if (finding.offset) line += " @" + std::to_string(*finding.offset);
  if (finding.msgNum) line += " #" + std::to_string(*finding.msgNum);
  for (const FindingValue& value : finding.values) line += std::string(" ") + value.name + "=" + std::to_string(value.value);
  for (std::uint32_t msgNum : finding.msgNums) line += " m" + std::to_string(msgNum);
  for (const std::string& text : finding.lines) line += " | " + text;
  Add(line);
}

void EventTrace::ScanEnded() {
  // Written before the pointer is dropped, so that this line still carries the final counters.
  Add("ended");
  progress_ = nullptr;
}

void EventTrace::Add(const std::string& what) {
  lines.push_back(what + (progress_ != nullptr ? Counters(*progress_) : " (no progress)"));
}

std::string Describe(const AreaResult& result) {
  // The counts read scanned/active/deleted/errors, as in "5/4/1/0".
  return result.jhrName + " " + result.jdxName + " " + result.jdtName + (result.jdtFound ? " jdt" : " no-jdt") +
         " " + std::to_string(result.counts.scanned) + "/" + std::to_string(result.counts.active) + "/" +
         std::to_string(result.counts.deleted) + "/" + std::to_string(result.counts.errors) +
         (result.status.ok() ? " ok" : " fatal: " + result.status.message());
}

}  // namespace quarvel::testing
