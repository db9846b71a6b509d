// SPDX-License-Identifier: MIT
// Base paths given as arguments: `quarvel BASE1 BASE2 ...`.
//
// Each argument is one area, in order. Shell completion gives a file's name
// ("general.JHR", "netmail.sqd"), so an argument that ends in the extension
// of a JAM or Squish file in any letter case and names an existing regular
// file (found as the platform finds names) is taken without that extension,
// and that extension says the format unless --format did. An argument that
// names no such file is taken whole: "x.jhr" with no file of that name is the
// base of x.jhr.JHR.
//
// A bare base path is JAM when its .JHR exists and Squish when only its .SQD
// does; with neither it is JAM, so that the check says it cannot open the
// .JHR, as it always has.
#include <string_view>

#include "sources/area_sources.h"
#include "sources/text_file.h"
#include "platform/file.h"

namespace quarvel {

void AddBasePathArgument(AreaList& list, const std::string& argument, std::optional<AreaFormat> format) {
  std::string tag = argument;
  TrimTrailingBackslash(tag);
  std::string path = tag;
  struct Extension {
    std::string_view name;
    AreaFormat format;
  };
  constexpr Extension kExtensions[] = {
      {".jhr", AreaFormat::kJam},    {".jdx", AreaFormat::kJam},    {".jdt", AreaFormat::kJam},
      {".sqd", AreaFormat::kSquish}, {".sqi", AreaFormat::kSquish}, {".sql", AreaFormat::kSquish},
  };
  std::optional<AreaFormat> named;
  for (const Extension& extension : kExtensions) {
    if (path.size() > extension.name.size() &&
        EqualsIgnoringCase(std::string_view(path).substr(path.size() - extension.name.size()), extension.name) &&
        platform::FileSizeByName(path) >= 0) {
      path.resize(path.size() - extension.name.size());
      named = extension.format;
      break;
    }
  }
  if (!format) format = named;
  if (!format) {
    bool jam = platform::FileSizeByName(path + ".JHR") >= 0;
    bool squish = !jam && platform::FileSizeByName(path + ".SQD") >= 0;
    format = squish ? AreaFormat::kSquish : AreaFormat::kJam;
  }
  AddArea(list, tag, path, *format);
}

}  // namespace quarvel
