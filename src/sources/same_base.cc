// SPDX-License-Identifier: MIT
#include "sources/same_base.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/file.h"

namespace quarvel {

namespace {

// The main file's identity of `entry`, or false.
bool IdentifyBase(const AreaEntry& entry, platform::FileIdentity* identity) {
  // Squish is the one format tested for; every other format is looked up by its .JHR file.
  std::string name = entry.path + (entry.format == AreaFormat::kSquish ? ".SQD" : ".JHR");
  platform::FileHandle file = platform::OpenForReading(name);
  if (file == platform::kNoFile) return false;
  bool known = platform::IdentifyFile(file, identity);
  platform::CloseFile(file);
  return known;
}

}  // namespace

std::vector<SameBase> RemoveSameBases(AreaList& areas) {
  // The index in `kept` of the entry that first listed each file.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> first;
  std::vector<SameBase> same;
  AreaList kept;
  kept.reserve(areas.size());
  for (AreaEntry& entry : areas) {
    platform::FileIdentity identity;
    if (IdentifyBase(entry, &identity)) {
      // kept.size() is the index this entry gets if it is pushed below. For bases X, Y, X the map
      // holds X at 0 and Y at 1; the third entry finds 0, so it is reported against kept[0] and
      // dropped.
      auto [at, isNew] = first.try_emplace({identity.volume, identity.file}, kept.size());
      if (!isNew) {
        same.push_back({kept[at->second].tag, entry.tag});
        continue;
      }
    }
    // An entry without an identity also lands here but never enters the map, so it cannot match a
    // later one.
    kept.push_back(std::move(entry));
  }
  areas = std::move(kept);
  return same;
}

std::string SameBaseMessage(const SameBase& same) {
  return same.droppedTag + " is the same base as " + same.keptTag + ", checked once";
}

}  // namespace quarvel
