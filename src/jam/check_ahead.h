// The checks of a run's areas made ahead of their turn on helper threads,
// while the run reports the earlier ones.
//
// The deep check of an area costs more CPU than reading its files does, and
// the areas of a run do not depend on each other. So helpers check the next
// few areas into RecordedChecks, and each is replayed when its turn comes,
// in the run's order: whoever listens sees the same events, findings and
// counters as from a run that checks one area after the other. Checking
// reads the bases and writes nothing, so the order in which they are read
// changes nothing but the time.
//
// An area whose check ended in a fatal stop (the message limit, an
// exhausted heap, a failed read) or whose findings would take too much
// memory to hold is checked again in its turn by the caller, and so is a
// very large area, which no helper takes: a stop is met exactly where the
// one-by-one run meets it, and at most a few small areas' findings wait in
// memory.
#ifndef QUARVEL_JAM_CHECK_AHEAD_H_
#define QUARVEL_JAM_CHECK_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"

namespace quarvel {

// What an area checked ahead may take.
struct CheckAheadLimits {
  // The findings one recorded area may hold: a clean area has none, a badly
  // broken one of 16 000 headers some 4 MiB. An area with more is checked
  // again in its turn rather than held.
  std::size_t recordBytes = 4u << 20;
  // Areas whose .JHR is longer (some 200 000 headers) are left to the
  // caller: the tables of one such check take as much memory as those of
  // all the helpers together should.
  long long largestHeaderFile = 64ll << 20;
};

class CheckAhead {
 public:
  // `basePaths` are the run's areas in order, `names` what their notices
  // call them (the tags; missing ones: the base paths). `helpers` threads
  // are started (0: none, and every area is the caller's). Their checks are
  // StandingChecks with `options`, without helper threads of their own.
  CheckAhead(std::vector<std::string> basePaths, const CheckOptions& options, int helpers,
             const CheckAheadLimits& limits = CheckAheadLimits(), std::vector<std::string> names = {});
  // The helpers finish the area in hand and are joined.
  ~CheckAhead();
  CheckAhead(const CheckAhead&) = delete;
  CheckAhead& operator=(const CheckAhead&) = delete;

  // What Take did with an area.
  enum class Turn {
    kReplayed,  // it was checked ahead, and that check is replayed
    kYours,     // nobody had taken it yet: the caller checks it, now
    kAgain,     // checked ahead without a record to replay (a fatal stop,
                // too many findings, too large a .JHR): the caller checks it
  };

  // The area at `index`; each is taken once, in order from 0. When it was
  // checked ahead, replays that check to `reporter`, sets `*result` and
  // returns kReplayed; otherwise the caller is to check it itself. While a
  // helper is still at it, the caller checks a later area meanwhile rather
  // than wait idle, in `scratch`: the one its own checks use, since the two
  // never run at once.
  Turn Take(std::size_t index, CheckReporter& reporter, CheckScratch& scratch, AreaResult* result);

  // How many helper threads run (fewer than asked when some could not be
  // started).
  int helpers() const { return static_cast<int>(helpers_.size()); }

  struct Slot;
  struct Helper;

 private:
  bool ClaimLocked(std::size_t* index);
  void CheckInto(std::size_t index, CheckScratch& scratch);
  static void HelperBody(void* helper);

  std::vector<std::string> basePaths_;
  std::vector<std::string> names_;
  CheckOptions options_;
  CheckAheadLimits limits_;
  std::size_t window_;  // areas checked ahead of the one whose turn it is, at the most
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::unique_ptr<Helper>> helpers_;

  std::mutex mutex_;
  std::condition_variable workCv_;  // an area may be taken, or stop
  std::condition_variable doneCv_;  // an area's check ended
  std::size_t next_ = 0;            // the first area nobody has taken
  std::size_t turn_ = 0;            // the area the caller takes next
  bool stop_ = false;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_CHECK_AHEAD_H_
