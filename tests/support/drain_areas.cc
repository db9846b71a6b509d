#include "support/drain_areas.h"

namespace quarvel::testing {

std::vector<TakenArea> DrainAreas(AreaList& list) {
  std::vector<TakenArea> areas;
  for (AreaEntry* entry = list.head; entry != nullptr;) {
    areas.push_back({entry->tag, entry->path});
    AreaEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  list = AreaList{};
  return areas;
}

}  // namespace quarvel::testing
