// SPDX-License-Identifier: MIT
#include "jam/check_ahead.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <utility>

#include "jam/recorded_check.h"
#include "jam/standing_check.h"
#include "platform/cpu_count.h"
#include "platform/file.h"

namespace quarvel {

namespace {

constexpr int kMaxHelpers = 4;

// What a helper's scratch may keep from one area to the next: the tables of
// an area of some 16 000 headers, which every area of a run may reuse. The
// tables of a larger area go back to the heap when its check ends, with the
// reservation that counted them.
constexpr std::size_t kKeptScratchBytes = 8u << 20;

}  // namespace

const StandingFormat& CheckAhead::FormatOf(std::size_t index) const {
  if (index < formats_.size() && formats_[index] != nullptr) return *formats_[index];
  return JamStandingFormat();
}

int DefaultAheadHelpers() { return std::min(platform::UsableCpuCount() - 1, kMaxHelpers); }

struct CheckAhead::Slot {
  enum class State {
    kWaiting,   // nobody has taken it
    kChecking,  // a helper (or the caller, ahead) checks it
    kRecorded,  // checked: the record and the result wait for its turn
    kLeft,      // for the caller to check in its turn
    kTaken,     // its turn has come
  };
  Slot(std::size_t recordBytes, std::size_t tableCost) : record(recordBytes), tableCost(tableCost) {}
  State state = State::kWaiting;
  RecordedCheck record;
  AreaResult result;
  std::size_t tableCost;          // what its check's tables may take
  std::size_t tableReserved = 0;  // held while it is checked
  std::size_t recordReserved = 0;  // held until it is replayed
};

struct CheckAhead::Helper {
  CheckScratch scratch;
  std::jthread thread;  // last: joined before the scratch goes
};

CheckAhead::CheckAhead(std::vector<std::string> basePaths, const CheckOptions& options, int helpers,
                       const CheckAheadLimits& limits, std::vector<std::string> names, Checker checker,
                       std::vector<const StandingFormat*> formats)
    : basePaths_(std::move(basePaths)),
      names_(std::move(names)),
      formats_(std::move(formats)),
      options_(options),
      limits_(limits),
      checker_(std::move(checker)) {
  const std::size_t count = helpers > 0 ? static_cast<std::size_t>(helpers) : 0;
  // Two areas a thread: one being checked, one waiting for its turn.
  window_ = 2 * (count + 1);
  if (count == 0 || basePaths_.empty()) return;
  slots_.reserve(basePaths_.size());
  for (std::size_t index = 0; index < basePaths_.size(); ++index) {
    std::size_t tableCost = FormatOf(index).EstimatedBytes(basePaths_[index], options_);
    slots_.push_back(std::make_unique<Slot>(limits_.recordBytes, tableCost));
  }
  helpers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto helper = std::make_unique<Helper>();
    CheckScratch& scratch = helper->scratch;
    try {
      helper->thread = std::jthread([this, &scratch] { HelperLoop(scratch); });
    } catch (const std::system_error&) {
      break;  // the helpers there are do the work
    }
    helpers_.push_back(std::move(helper));
  }
  // Without a helper every area is the caller's.
  if (helpers_.empty()) slots_.clear();
}

CheckAhead::~CheckAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
  helpers_.clear();  // joins them
#ifndef NDEBUG
  // What is still reserved is the records nobody replayed.
  std::size_t records = 0;
  for (const auto& slot : slots_) {
    assert(slot->state != Slot::State::kChecking && slot->tableReserved == 0);
    records += slot->recordReserved;
  }
  assert(reserved_ == records);
#endif
}

// Claims the next area to check ahead when the window and the budget allow
// it; the mutex is held. Areas are claimed in order: one that must wait for
// memory holds back those after it, so that the area whose turn comes first
// is the first to get it.
bool CheckAhead::ClaimLocked(std::size_t* index) {
  if (stop_ || next_ >= slots_.size() || next_ >= turn_ + window_) return false;
  Slot& slot = *slots_[next_];
  assert(slot.state == Slot::State::kWaiting);
  const std::size_t cost = slot.tableCost + limits_.recordBytes;
  // One area larger than the whole budget goes when nothing else is held.
  if (reserved_ != 0 && (reserved_ > limits_.memoryBudget || cost > limits_.memoryBudget - reserved_)) return false;
  reserved_ += cost;
  slot.tableReserved = slot.tableCost;
  slot.recordReserved = limits_.recordBytes;
  slot.state = Slot::State::kChecking;
  *index = next_++;
  return true;
}

void CheckAhead::GiveBackLocked(std::size_t bytes) {
  assert(bytes <= reserved_);
  reserved_ -= bytes;
}

std::size_t CheckAhead::reservedBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reserved_;
}

// Checks area `index`, claimed by this thread, into its slot; the mutex is
// not held.
void CheckAhead::CheckInto(std::size_t index, CheckScratch& scratch) {
  Slot& slot = *slots_[index];
  Slot::State state = Slot::State::kLeft;
  try {
    CheckOptions options = options_;
    if (index < names_.size()) options.areaName = names_[index];
    slot.result = checker_ ? checker_(basePaths_[index], options, slot.record, &scratch)
                           : StandingCheck(FormatOf(index), basePaths_[index], options, slot.record, &scratch);
    // A fatal stop, or findings given up, are met again in the area's turn.
    if (slot.result.status.ok() && !slot.record.overflowed()) state = Slot::State::kRecorded;
  } catch (...) {
    // Whatever went wrong around the check (its own shortage of memory is
    // its status) is the caller's to meet in the area's turn, where a fatal
    // stop is reported and the run ends as it would have without helpers.
    // The scratch may be left half grown.
    scratch.Release();
  }
  if (state != Slot::State::kRecorded) {
    slot.record.Clear();
    slot.result = AreaResult();
  }
  if (scratch.HeldBytes() > kKeptScratchBytes) scratch.Release();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    assert(slot.state == Slot::State::kChecking);
    GiveBackLocked(slot.tableReserved);
    slot.tableReserved = 0;
    // A record keeps what it holds until its turn.
    const std::size_t kept = state == Slot::State::kRecorded ? std::min(slot.record.bytes(), slot.recordReserved) : 0;
    GiveBackLocked(slot.recordReserved - kept);
    slot.recordReserved = kept;
    slot.state = state;
  }
  doneCv_.notify_all();
  workCv_.notify_all();  // memory came free
}

void CheckAhead::HelperLoop(CheckScratch& scratch) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::size_t index = 0;
    workCv_.wait(lock, [&] { return stop_ || ClaimLocked(&index); });
    if (stop_) return;
    lock.unlock();
    CheckInto(index, scratch);
    lock.lock();
  }
}

void CheckAhead::WaitUntilChecked(std::size_t index) {
  if (slots_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  assert(index == turn_);
  const Slot& slot = *slots_[index];
  // Every earlier area is taken and holds nothing, and no later one is
  // claimed before it: a helper is free to claim it.
  doneCv_.wait(lock, [&] { return slot.state != Slot::State::kWaiting && slot.state != Slot::State::kChecking; });
}

CheckAhead::Turn CheckAhead::Take(std::size_t index, CheckReporter& reporter, CheckScratch& scratch,
                                  AreaResult* result) {
  if (slots_.empty()) return Turn::kYours;
  Slot& slot = *slots_[index];
  std::unique_lock<std::mutex> lock(mutex_);
  assert(index == turn_);
  for (;;) {
    if (slot.state == Slot::State::kWaiting) {
      // Nobody has taken it yet: every earlier area is, so it is the next.
      assert(next_ == index);
      next_ = index + 1;
      break;
    }
    if (slot.state != Slot::State::kChecking) break;
    std::size_t later = 0;
    if (ClaimLocked(&later)) {
      lock.unlock();
      CheckInto(later, scratch);
      lock.lock();
      continue;
    }
    doneCv_.wait(lock);
  }
  const Slot::State state = slot.state;
  slot.state = Slot::State::kTaken;
  turn_ = index + 1;
  lock.unlock();
  // The window has moved on by one area.
  workCv_.notify_all();
  if (state == Slot::State::kWaiting) return Turn::kYours;
  if (state != Slot::State::kRecorded) return Turn::kAgain;
  slot.record.Replay(reporter);
  *result = std::move(slot.result);
  slot.record.Clear();
  slot.result = AreaResult();
  lock.lock();
  GiveBackLocked(slot.recordReserved);
  slot.recordReserved = 0;
  lock.unlock();
  workCv_.notify_all();
  return Turn::kReplayed;
}

}  // namespace quarvel
