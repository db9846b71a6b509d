// SPDX-License-Identifier: MIT
// What a reader of a configuration file appended to an area list, taken out
// of the list so that a test can compare it. Test-only: it needs the
// program's own area list.
#ifndef QUARVEL_TESTS_SUPPORT_DRAIN_AREAS_H_
#define QUARVEL_TESTS_SUPPORT_DRAIN_AREAS_H_

#include <ostream>
#include <string>
#include <vector>

#include "sources/area_list.h"

namespace quarvel::testing {

// The tag, path and format of one area as a reader appended it.
struct TakenArea {
  std::string tag{};
  std::string path{};
  AreaFormat format = AreaFormat::kJam;
  bool operator==(const TakenArea&) const = default;
};

// Test failures show an area as {"tag", "path"}, with ", squish" for a
// Squish area.
inline void PrintTo(const TakenArea& area, std::ostream* out) {
  *out << "{\"" << area.tag << "\", \"" << area.path << "\"";
  if (area.format != AreaFormat::kJam) *out << ", " << AreaFormatName(area.format);
  *out << "}";
}

// The entries of `list` in list order; the list is left empty.
std::vector<TakenArea> DrainAreas(AreaList& list);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_DRAIN_AREAS_H_
