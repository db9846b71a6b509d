// SPDX-License-Identifier: MIT
#include "jam/recorded_check.h"

namespace quarvel {

namespace {

// About what a finding takes in memory, its texts and tables included.
std::size_t FindingBytes(const Finding& finding) {
  std::size_t bytes = sizeof(Finding) + finding.values.size() * sizeof(FindingValue) +
                      finding.msgNums.size() * sizeof(std::uint32_t);
  for (const std::string& line : finding.lines) bytes += sizeof(std::string) + line.size();
  return bytes;
}

}  // namespace

void RecordedCheck::ScanStarted(const ScanProgress& progress) {
  // Only the address is kept, so Record can copy the counters as they stand at each later event;
  // `progress` must outlive the scan.
  live_ = &progress;
  Record(Kind::kStarted);
}

void RecordedCheck::Found(const Finding& finding) {
  if (overflowed_) return;
  bytes_ += FindingBytes(finding) + sizeof(Event);
  // Tested before the copy: with a limit of 1000 and 900 counted, a finding of 150 makes 1050 and
  // is never stored.
  if (bytes_ > byteLimit_) {
    GiveUp();
    return;
  }
  findings_.push_back(finding);
  Record(Kind::kFound);
}

void RecordedCheck::Record(Kind kind) {
  if (overflowed_) return;
  events_.push_back(Event{kind, live_ != nullptr ? *live_ : ScanProgress()});
  // The caller's counters may be gone after the scan ends, so the pointer is dropped.
  if (kind == Kind::kEnded) live_ = nullptr;
}

void RecordedCheck::GiveUp() {
  overflowed_ = true;
  // Swapping with a temporary frees the capacity, which clear() would keep.
  std::vector<Event>().swap(events_);
  std::vector<Finding>().swap(findings_);
}

void RecordedCheck::Replay(CheckReporter& reporter) const {
  ScanProgress progress;
  std::size_t nextFinding = 0;
  for (const Event& event : events_) {
    // Overwritten in place, since a reporter may hold the address from ScanStarted and read it at
    // each event.
    progress = event.progress;
    switch (event.kind) {
      case Kind::kStarted:
        reporter.ScanStarted(progress);
        break;
      case Kind::kProgress:
        reporter.Progress();
        break;
      case Kind::kFound:
        // Found stores one finding per kFound event, so the two stay in step.
        reporter.Found(findings_[nextFinding++]);
        break;
      case Kind::kEnded:
        reporter.ScanEnded();
        break;
    }
  }
}

void RecordedCheck::Clear() {
  bytes_ = 0;
  overflowed_ = false;
  live_ = nullptr;
  std::vector<Event>().swap(events_);
  std::vector<Finding>().swap(findings_);
}

}  // namespace quarvel
