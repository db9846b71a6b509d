// SPDX-License-Identifier: MIT
// The events of one area's check, kept to be told again: a check made ahead
// of its turn on a helper thread reports to a RecordedCheck, and when the
// area's turn comes the run replays it to its own listeners, who then see the
// same events with the same counters as from a check made there and then.
#ifndef QUARVEL_JAM_RECORDED_CHECK_H_
#define QUARVEL_JAM_RECORDED_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/finding.h"

namespace quarvel {

class RecordedCheck : public CheckReporter {
 public:
  // A record holds the findings of at most about `byteLimit` bytes; one
  // that would hold more is given up (overflowed()), and its memory freed:
  // the area is then checked again where it is reported. It keeps a badly
  // broken area, thousands of findings long, from being held in memory
  // while other areas wait their turn.
  explicit RecordedCheck(std::size_t byteLimit) : byteLimit_(byteLimit) {}

  void ScanStarted(const ScanProgress& progress) override;
  void Progress() override { Record(Kind::kProgress); }
  void Found(const Finding& finding) override;
  void ScanEnded() override { Record(Kind::kEnded); }

  bool overflowed() const { return overflowed_; }

  // About what the record holds in memory.
  std::size_t bytes() const { return bytes_ + events_.capacity() * sizeof(Event); }

  // Tells every event recorded to `reporter`, in order, with the counters
  // as they stood at each; the progress handed to its ScanStarted lives
  // until its ScanEnded returns. Not for a record that overflowed.
  void Replay(CheckReporter& reporter) const;

  // Empty again, memory released, as constructed.
  void Clear();

 private:
  enum class Kind : std::uint8_t { kStarted, kProgress, kFound, kEnded };
  struct Event {
    Kind kind;
    ScanProgress progress;  // as it stood when the event came
  };

  void Record(Kind kind);
  void GiveUp();

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;  // what the findings take, roughly
  bool overflowed_ = false;
  const ScanProgress* live_ = nullptr;  // the check's counters, while it runs
  std::vector<Event> events_;
  std::vector<Finding> findings_;  // those of the kFound events, in order
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_RECORDED_CHECK_H_
