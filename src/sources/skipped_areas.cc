// SPDX-License-Identifier: MIT
#include "sources/skipped_areas.h"

namespace quarvel {

std::uint32_t SkippedAreas::total() const {
  std::uint32_t sum = 0;
  for (std::uint32_t count : counts) sum += count;
  return sum;
}

void SkippedAreas::AddAll(const SkippedAreas& other) {
  for (std::size_t i = 0; i < kSkippedTypeCount; ++i) counts[i] += other.counts[i];
}

std::string SkippedAreasLine(std::string_view where, const SkippedAreas& skipped) {
  std::uint32_t total = skipped.total();
  // Callers can test for the empty string to know there is nothing to show.
  if (total == 0) return "";
  std::string line = where.empty() ? std::string("command line") : std::string(where);
  line += ": ";
  std::size_t named = 0;
  std::size_t toName = 0;
  // The number of types with a count is needed beforehand to know which name is last. With counts
  // 12 and 3 it is 2; at the second type named + 1 is 2 as well, so " and " joins them instead of
  // a comma.
  for (std::uint32_t count : skipped.counts) toName += count != 0;
  for (std::size_t i = 0; i < kSkippedTypeCount; ++i) {
    if (skipped.counts[i] == 0) continue;
    if (named > 0) line += named + 1 == toName ? " and " : ", ";
    line += std::to_string(skipped.counts[i]) + " " + kSkippedTypeNames[i].shown;
    ++named;
  }
  line += total == 1 ? " area passed over, not JAM" : " areas passed over, not JAM";
  return line;
}

}  // namespace quarvel
