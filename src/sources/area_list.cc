// SPDX-License-Identifier: MIT
#include "sources/area_list.h"

#include "sources/text_file.h"

namespace quarvel {

// Converts area formats to and from their names and builds list entries; a name given by
// AreaFormatName parses back to the same format.
const char* AreaFormatName(AreaFormat format) { return format == AreaFormat::kSquish ? "squish" : "jam"; }

std::optional<AreaFormat> ParseAreaFormat(std::string_view name) {
  if (EqualsIgnoringCase(name, "jam")) return AreaFormat::kJam;
  if (EqualsIgnoringCase(name, "squish")) return AreaFormat::kSquish;
  return std::nullopt;
}

void AddArea(AreaList& list, std::string_view tag, std::string_view path, AreaFormat format) {
  list.push_back(AreaEntry{std::string(tag), std::string(path), format});
}

void TrimTrailingBackslash(std::string& text) {
  // The empty check must come first, since back() on an empty string is undefined.
  if (!text.empty() && text.back() == '\\') text.pop_back();
}

}  // namespace quarvel
