// The areas of one run, in the order their source lists them. Each has a tag
// (shown on the screen and in the log) and a base path (the JAM files'
// common path without extension).
#ifndef QUARVEL_SOURCES_AREA_LIST_H_
#define QUARVEL_SOURCES_AREA_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct AreaEntry {
  std::string tag;
  std::string path;
};

using AreaList = std::vector<AreaEntry>;

// Appends an entry with its own copies of `tag` and `path`. The same area
// listed twice is two entries.
void AddArea(AreaList& list, std::string_view tag, std::string_view path);

// Removes one trailing backslash, if there is one.
void TrimTrailingBackslash(std::string& text);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_LIST_H_
