// SPDX-License-Identifier: MIT
// The file a source option without =FILE reads.
#include "sources/area_sources.h"
#include "platform/file.h"

namespace quarvel {

std::string DefaultSourceFile(const std::optional<std::string>& variable, const std::vector<std::string>& candidates) {
  if (variable && !variable->empty()) return *variable;
  for (const std::string& candidate : candidates) {
    if (platform::FileSizeByName(candidate) >= 0) return candidate;
  }
  return candidates.front();
}

}  // namespace quarvel
