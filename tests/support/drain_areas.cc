#include "support/drain_areas.h"

namespace quarvel::testing {

std::vector<TakenArea> DrainAreas(AreaList& list) {
  std::vector<TakenArea> areas;
  for (AreaEntry* entry = list.head; entry != nullptr; entry = entry->next) areas.push_back({entry->tag, entry->path});
  ReleaseAreas(list);
  return areas;
}

}  // namespace quarvel::testing
