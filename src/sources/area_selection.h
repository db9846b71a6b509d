// SPDX-License-Identifier: MIT
// Which areas of a run are checked, by tag: the --area patterns. A pattern
// has '*' for any run of characters and '?' for one, and matches ASCII
// letters in either case; one that starts with '!' leaves the areas it
// matches out. An area is checked when it matches an including pattern (or
// none is given) and no excluding one.
#ifndef QUARVEL_SOURCES_AREA_SELECTION_H_
#define QUARVEL_SOURCES_AREA_SELECTION_H_

#include <string>
#include <string_view>
#include <vector>

#include "sources/area_list.h"

namespace quarvel {

// Whether the whole of `tag` matches `pattern` ('*', '?', letter case
// ignored; every other character stands for itself).
bool TagMatches(std::string_view pattern, std::string_view tag);

class AreaSelection {
 public:
  // `patterns` as the command line gives them; none selects every area.
  explicit AreaSelection(const std::vector<std::string>& patterns);

  bool Selects(std::string_view tag) const;

  // Removes the entries of `areas` from `start` on that are not selected,
  // keeping the order of the others.
  void Apply(AreaList& areas, std::size_t start = 0) const;

 private:
  std::vector<std::string> including_;
  std::vector<std::string> excluding_;
};

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_SELECTION_H_
