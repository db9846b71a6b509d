// SPDX-License-Identifier: MIT
// Areas a source lists that the run does not check because they are not JAM:
// counted per message-base type, so that each source can say how many it
// passed over. A type that comes to be checked leaves this list.
#ifndef QUARVEL_SOURCES_SKIPPED_AREAS_H_
#define QUARVEL_SOURCES_SKIPPED_AREAS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// The message-base types that are passed over; kSkippedTypeCount last.
enum class SkippedType { kSquish, kMsg, kSkippedTypeCount };

constexpr std::size_t kSkippedTypeCount = static_cast<std::size_t>(SkippedType::kSkippedTypeCount);

struct SkippedTypeNames {
  const char* shown;   // in the line a run shows: "Squish", "*.MSG"
  const char* report;  // the report's key: "squish", "msg"
};

// The names of each type, in the order of SkippedType.
constexpr std::array<SkippedTypeNames, kSkippedTypeCount> kSkippedTypeNames = {{
    {"Squish", "squish"},
    {"*.MSG", "msg"},
}};

struct SkippedAreas {
  std::array<std::uint32_t, kSkippedTypeCount> counts{};

  void Add(SkippedType type, std::uint32_t count = 1) { counts[static_cast<std::size_t>(type)] += count; }
  std::uint32_t total() const;
  void AddAll(const SkippedAreas& other);
};

// "FILE: 12 Squish and 3 *.MSG areas passed over, not JAM": the types with a
// count, in the order of SkippedType. `where` is the source's file (or
// directory); empty for base paths on the command line, then "command line".
// Nothing when no area was passed over.
std::string SkippedAreasLine(std::string_view where, const SkippedAreas& skipped);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_SKIPPED_AREAS_H_
