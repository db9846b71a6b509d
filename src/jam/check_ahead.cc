#include "jam/check_ahead.h"

#include <new>
#include <utility>

#include "jam/recorded_check.h"
#include "jam/standing_check.h"
#include "platform/file.h"
#include "platform/thread.h"

namespace quarvel {

struct CheckAhead::Slot {
  enum class State {
    kWaiting,   // nobody has taken it
    kChecking,  // a helper (or the caller, ahead) checks it
    kRecorded,  // checked: the record and the result wait for its turn
    kLeft,      // for the caller to check in its turn
    kTaken,     // its turn has come
  };
  explicit Slot(std::size_t recordBytes) : record(recordBytes) {}
  State state = State::kWaiting;
  RecordedCheck record;
  AreaResult result;
};

struct CheckAhead::Helper {
  CheckAhead* owner = nullptr;
  CheckScratch scratch;
  platform::Thread thread;
};

CheckAhead::CheckAhead(std::vector<std::string> basePaths, const CheckOptions& options, int helpers,
                       const CheckAheadLimits& limits, std::vector<std::string> names)
    : basePaths_(std::move(basePaths)), names_(std::move(names)), options_(options), limits_(limits) {
  options_.deepHelpers = 0;
  const std::size_t count = helpers > 0 ? static_cast<std::size_t>(helpers) : 0;
  // Two areas a thread: one being checked, one waiting for its turn.
  window_ = 2 * (count + 1);
  if (count == 0 || basePaths_.size() < 2) return;
  slots_.reserve(basePaths_.size());
  for (std::size_t i = 0; i < basePaths_.size(); ++i) slots_.push_back(std::make_unique<Slot>(limits_.recordBytes));
  helpers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto helper = std::make_unique<Helper>();
    helper->owner = this;
    Helper* raw = helper.get();
    helpers_.push_back(std::move(helper));
    if (!raw->thread.Start(&CheckAhead::HelperBody, raw)) {
      helpers_.pop_back();
      break;
    }
  }
}

CheckAhead::~CheckAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
  for (auto& helper : helpers_) helper->thread.Join();
}

// The next area to check ahead, if the window allows one; the mutex is held.
bool CheckAhead::ClaimLocked(std::size_t* index) {
  if (stop_ || next_ >= slots_.size() || next_ >= turn_ + window_) return false;
  *index = next_++;
  slots_[*index]->state = Slot::State::kChecking;
  return true;
}

// Checks area `index`, claimed by this thread, into its slot; the mutex is
// not held.
void CheckAhead::CheckInto(std::size_t index, CheckScratch& scratch) {
  Slot& slot = *slots_[index];
  Slot::State state = Slot::State::kLeft;
  try {
    long long jhrBytes = platform::FileSizeByName(basePaths_[index] + ".JHR");
    if (jhrBytes <= limits_.largestHeaderFile) {
      CheckOptions options = options_;
      if (index < names_.size()) options.areaName = names_[index];
      slot.result = StandingCheck(basePaths_[index], options, slot.record, &scratch);
      // A fatal stop, or findings given up, are met again in the area's turn.
      if (slot.result.status.ok() && !slot.record.overflowed()) state = Slot::State::kRecorded;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out around the check (its own shortage is its status):
    // the caller checks the area in its turn, where a shortage is handled.
  }
  if (state != Slot::State::kRecorded) {
    slot.record.Clear();
    slot.result = AreaResult();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = state;
  }
  doneCv_.notify_all();
}

void CheckAhead::HelperBody(void* raw) {
  Helper& helper = *static_cast<Helper*>(raw);
  CheckAhead& ahead = *helper.owner;
  std::unique_lock<std::mutex> lock(ahead.mutex_);
  for (;;) {
    std::size_t index = 0;
    ahead.workCv_.wait(lock, [&] { return ahead.stop_ || ahead.ClaimLocked(&index); });
    if (ahead.stop_) return;
    lock.unlock();
    ahead.CheckInto(index, helper.scratch);
    lock.lock();
  }
}

CheckAhead::Turn CheckAhead::Take(std::size_t index, CheckReporter& reporter, CheckScratch& scratch,
                                  AreaResult* result) {
  if (slots_.empty()) return Turn::kYours;
  Slot& slot = *slots_[index];
  std::unique_lock<std::mutex> lock(mutex_);
  turn_ = index;
  for (;;) {
    if (slot.state == Slot::State::kWaiting) {
      // Nobody has taken it yet: every earlier area is, so it is the next.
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
  return Turn::kReplayed;
}

}  // namespace quarvel
