// SPDX-License-Identifier: MIT
// One base listed twice: two entries of a run's areas whose files are the
// same (through a link, another spelling of the path, or two sources naming
// it), found by the identity of the main file (.JHR of a JAM base, .SQD of a
// Squish base), not by its name. Such a base is checked once, under the tag
// that comes first.
#ifndef QUARVEL_SOURCES_SAME_BASE_H_
#define QUARVEL_SOURCES_SAME_BASE_H_

#include <string>
#include <vector>

#include "sources/area_list.h"

namespace quarvel {

struct SameBase {
  std::string keptTag;     // the entry that stays, the first to list the base
  std::string droppedTag;  // a later entry of the same base, removed
};

// Removes every entry of `areas` whose main file is that of an earlier
// entry, and returns one pair for each, in list order. An entry whose main
// file cannot be opened is kept as it is (its check says so).
std::vector<SameBase> RemoveSameBases(AreaList& areas);

// "SECOND is the same base as FIRST, checked once".
std::string SameBaseMessage(const SameBase& same);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_SAME_BASE_H_
