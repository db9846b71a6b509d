// The areas of one run, in the order their source lists them. Each has a tag
// (shown on the screen and in the log) and a base path (the JAM files'
// common path without extension). The list does not own its entries: whoever
// fills it releases them with ReleaseAreas.
#ifndef QUARVEL_SOURCES_AREA_LIST_H_
#define QUARVEL_SOURCES_AREA_LIST_H_

#include <string>
#include <string_view>

namespace quarvel {

struct AreaEntry {
  std::string tag;
  std::string path;
  AreaEntry* next = nullptr;
};

struct AreaList {
  AreaEntry* head = nullptr;
  AreaEntry* tail = nullptr;
};

// Links `entry` (next empty) behind the tail of `list`.
void AppendArea(AreaList& list, AreaEntry* entry);

// Makes an entry with its own copies of `tag` and `path` and appends it.
void AddArea(AreaList& list, std::string_view tag, std::string_view path);

// Releases every entry made by AddArea and leaves `list` empty.
void ReleaseAreas(AreaList& list);

// Removes one trailing backslash, if there is one.
void TrimTrailingBackslash(std::string& text);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_LIST_H_
