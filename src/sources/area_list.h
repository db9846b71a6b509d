// SPDX-License-Identifier: MIT
// The areas of one run, in the order their source lists them. Each has a tag
// (shown on the screen and in the log), a base path (the message base files'
// common path without extension) and the format of the base.
#ifndef QUARVEL_SOURCES_AREA_LIST_H_
#define QUARVEL_SOURCES_AREA_LIST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// How an area's messages are stored: JAM (.JHR, .JDX, .JDT) or Squish
// (.SQD, .SQI, .SQL).
enum class AreaFormat { kJam, kSquish };

// The format as the report and the command line spell it: "jam", "squish".
const char* AreaFormatName(AreaFormat format);
// The format `name` spells ("jam" or "squish", in any letter case), or
// nothing.
std::optional<AreaFormat> ParseAreaFormat(std::string_view name);

struct AreaEntry {
  std::string tag;
  std::string path;
  AreaFormat format = AreaFormat::kJam;
};

using AreaList = std::vector<AreaEntry>;

// Appends an entry with its own copies of `tag` and `path`. The same area
// listed twice is two entries.
void AddArea(AreaList& list, std::string_view tag, std::string_view path, AreaFormat format = AreaFormat::kJam);

// Removes one trailing backslash, if there is one.
void TrimTrailingBackslash(std::string& text);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_LIST_H_
