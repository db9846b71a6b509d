// SPDX-License-Identifier: MIT
// The fixes of a --fix run made ready ahead of their areas' turns.
//
// A fix costs more than the check it follows: the area is read again,
// written beside itself, checked and proved, backed up. The helpers that
// check the next areas ahead (CheckAhead) therefore also make each JAM
// area's fix ready up to its swap (repair::PrepareFix), recorded with the
// check, the lock held. Only the swap waits for the area's turn, so what
// the run tells and where a stop ends it are those of a run that fixes one
// area after the other: an area the run does not reach is never changed,
// since its fix made ready is dropped, which takes the new files and the
// backup away again and lets the lock go.
//
// A writer that wants an area whose fix is ready waits for its turn (the
// window of areas checked ahead), as it waits for any fix.
#ifndef QUARVEL_DRIVER_FIXES_AHEAD_H_
#define QUARVEL_DRIVER_FIXES_AHEAD_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jam/check_ahead.h"
#include "jam/standing_check.h"
#include "repair/area_fix.h"
#include "sources/area_list.h"

namespace quarvel {

class FixesAhead {
 public:
  // For the run's `areas` (each base once), fixed with `options` (their
  // area names and scratch are each area's own).
  FixesAhead(const AreaList& areas, const repair::FixOptions& options);
  ~FixesAhead();
  FixesAhead(const FixesAhead&) = delete;
  FixesAhead& operator=(const FixesAhead&) = delete;

  // What CheckAhead checks each area with: its standing check and, when it
  // finds errors in a JAM area, the fix made ready.
  CheckAhead::Checker Checker();
  // The areas' formats for CheckAhead: a JAM area's counts the memory of
  // its mending with that of its check.
  std::vector<const StandingFormat*> Formats() const;

  // The fix made ready for the area at `index`, if any; taken out. Only
  // after CheckAhead::Take has returned for that area.
  std::optional<repair::PreparedFix> Take(std::size_t index);

 private:
  const AreaList& areas_;
  repair::FixOptions options_;
  std::unordered_map<std::string, std::size_t> indexOfPath_;
  std::unique_ptr<StandingFormat> mendingJam_;
  // Each is set by the one thread that checks its area (CheckAhead hands
  // an area to one thread) and read in the area's turn, after CheckAhead's
  // mutex has passed the area on.
  std::vector<std::optional<repair::PreparedFix>> prepared_;
};

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_FIXES_AHEAD_H_
