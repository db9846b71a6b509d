#include "sources/area_list.h"

namespace quarvel {

void AppendArea(AreaList& list, AreaEntry* entry) {
  if (list.head == nullptr) {
    list.head = entry;
  } else {
    list.tail->next = entry;
  }
  list.tail = entry;
}

void AddArea(AreaList& list, std::string_view tag, std::string_view path) {
  // A failed allocation ends the run through the new-handler's
  // out-of-memory notice.
  AreaEntry* entry = new AreaEntry;
  entry->tag.assign(tag);
  entry->path.assign(path);
  AppendArea(list, entry);
}

void ReleaseAreas(AreaList& list) {
  for (AreaEntry* entry = list.head; entry != nullptr;) {
    AreaEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  list = AreaList{};
}

void TrimTrailingBackslash(std::string& text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
}

}  // namespace quarvel
