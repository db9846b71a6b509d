// SPDX-License-Identifier: MIT
#include "support/drain_areas.h"

namespace quarvel::testing {

// Turns an area list into plain comparable values, copying each entry before the list is cleared.
std::vector<TakenArea> DrainAreas(AreaList& list) {
  std::vector<TakenArea> areas;
  for (const AreaEntry& entry : list) areas.push_back({entry.tag, entry.path, entry.format});
  list.clear();
  return areas;
}

}  // namespace quarvel::testing
