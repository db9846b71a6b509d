// SPDX-License-Identifier: MIT
// The checks of a run's areas made ahead of their turn on helper threads,
// while the run reports the earlier ones.
//
// The deep check of an area costs more CPU than reading its files does, and
// the areas of a run do not depend on each other. So helpers check the next
// few areas into RecordedChecks, and each is replayed when its turn comes,
// in the run's order: whoever listens sees the same events, findings and
// counters as from a run that checks one area after the other. Checking
// reads the bases and writes nothing, so the order in which they are read
// changes nothing but the time. The check of one area runs on one thread.
//
// An area whose check ended in a fatal stop (the message limit, an
// exhausted heap, a failed read), whose findings would take too much memory
// to hold, or whose check threw is checked again in its turn by the caller:
// a stop is met exactly where the one-by-one run meets it.
//
// What the checks ahead hold is kept within a memory budget: a helper
// reserves the most its area's check can take (EstimatedCheckBytes, and the
// findings a record may hold) before it starts, gives the tables' part back
// when the check ends and the record's when the area is replayed. An area
// that needs more than the whole budget is checked ahead too, while nothing
// else is held.
#ifndef QUARVEL_JAM_CHECK_AHEAD_H_
#define QUARVEL_JAM_CHECK_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jam/area_check.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "jam/recorded_check.h"
#include "jam/standing_check.h"

namespace quarvel {

// How many helpers a run takes when it may choose: up to four, one fewer
// than the CPUs the process may use (none on one CPU).
int DefaultAheadHelpers();

// What the areas checked ahead may take.
struct CheckAheadLimits {
  // The findings one recorded area may hold: a clean area has none, a badly
  // broken one of 16 000 headers some 4 MiB. An area with more is checked
  // again in its turn rather than held.
  std::size_t recordBytes = 4u << 20;
  // What the checks ahead hold at once, tables and records: the tables of a
  // check of an area with a 64 MiB .JHR, counted at the most headers it
  // could hold, come to about 100 MiB.
  std::size_t memoryBudget = 128u << 20;
};

class CheckAhead {
 public:
  // How an area is checked ahead: StandingCheck in the area's format, or in
  // tests a check that does what the test needs of it.
  using Checker = std::function<AreaResult(const std::string& basePath, const CheckOptions& options,
                                           RecordedCheck& record, CheckScratch* scratch)>;

  // `basePaths` are the run's areas in order, `names` what their notices
  // call them (the tags; missing ones: the base paths), `formats` their
  // formats (missing ones: JAM), which also say what each check may take.
  // `helpers` threads are started (0: none, and every area is the
  // caller's). Their checks run with `options`.
  CheckAhead(std::vector<std::string> basePaths, const CheckOptions& options, int helpers,
             const CheckAheadLimits& limits = CheckAheadLimits(), std::vector<std::string> names = {},
             Checker checker = Checker(), std::vector<const StandingFormat*> formats = {});
  // The helpers finish the area in hand and are joined.
  ~CheckAhead();
  CheckAhead(const CheckAhead&) = delete;
  CheckAhead& operator=(const CheckAhead&) = delete;

  // What Take did with an area.
  enum class Turn {
    kReplayed,  // it was checked ahead, and that check is replayed
    kYours,     // nobody had taken it yet: the caller checks it, now
    kAgain,     // checked ahead without a record to replay (a fatal stop,
                // too many findings, an exception): the caller checks it
  };

  // The area at `index`; each is taken once, in order from 0. When it was
  // checked ahead, replays that check to `reporter`, sets `*result` and
  // returns kReplayed; otherwise the caller is to check it itself. While a
  // helper is still at it, the caller checks a later area meanwhile rather
  // than wait idle, in `scratch`: the one its own checks use, since the two
  // never run at once.
  Turn Take(std::size_t index, CheckReporter& reporter, CheckScratch& scratch, AreaResult* result);

  // For a caller that would rather wait than check the area at `index` (the
  // next to be taken) itself: returns when a helper has checked it, at once
  // without helpers. Take then replays it, or leaves it to the caller when
  // the check had nothing to replay.
  void WaitUntilChecked(std::size_t index);

  // How many helper threads run (fewer than asked when some could not be
  // started).
  int helpers() const { return static_cast<int>(helpers_.size()); }

  // The bytes the checks ahead hold now against limits.memoryBudget.
  std::size_t reservedBytes();

  struct Slot;
  struct Helper;

 private:
  bool ClaimLocked(std::size_t* index);
  void CheckInto(std::size_t index, CheckScratch& scratch);
  void GiveBackLocked(std::size_t bytes);
  void HelperLoop(CheckScratch& scratch);
  const StandingFormat& FormatOf(std::size_t index) const;

  std::vector<std::string> basePaths_;
  std::vector<std::string> names_;
  std::vector<const StandingFormat*> formats_;
  CheckOptions options_;
  CheckAheadLimits limits_;
  Checker checker_;
  std::size_t window_;  // areas checked ahead of the one whose turn it is, at the most
  std::vector<std::unique_ptr<Slot>> slots_;

  // mutex_ guards next_, turn_, stop_, reserved_ and every slot's state and
  // reservations. A slot's record and result belong to whoever set it to
  // kChecking until it leaves that state, then to the caller; they are read
  // and written without the lock.
  std::mutex mutex_;
  std::condition_variable workCv_;  // an area may be claimed, or stop
  std::condition_variable doneCv_;  // an area's check ended
  std::size_t next_ = 0;            // the first area nobody has taken
  std::size_t turn_ = 0;            // the area the caller takes next
  std::size_t reserved_ = 0;        // the sum of the slots' reservations
  bool stop_ = false;

  // Last: they are joined before the rest goes.
  std::vector<std::unique_ptr<Helper>> helpers_;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_CHECK_AHEAD_H_
