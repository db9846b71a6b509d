// Base paths given as arguments: `quarvel BASE1 BASE2 ...`.
//
// Each argument is one area, in order. Shell completion gives the header
// file's name ("general.JHR"), so an argument that ends in .jhr, .jdx or
// .jdt in any letter case and names an existing regular file (found as the
// platform finds names) is taken without that extension. An argument that
// names no such file is taken whole: "x.jhr" with no file of that name is
// the base of x.jhr.JHR.
#include <string_view>

#include "sources/area_sources.h"
#include "sources/text_file.h"
#include "platform/file.h"

namespace quarvel {

void AddBasePathArgument(AreaList& list, const std::string& argument) {
  std::string tag = argument;
  TrimTrailingBackslash(tag);
  std::string path = tag;
  constexpr std::string_view kExtensions[] = {".jhr", ".jdx", ".jdt"};
  for (std::string_view extension : kExtensions) {
    if (path.size() > extension.size() &&
        EqualsIgnoringCase(std::string_view(path).substr(path.size() - extension.size()), extension) &&
        platform::FileSizeByName(path) >= 0) {
      path.resize(path.size() - extension.size());
      break;
    }
  }
  AddArea(list, tag, path);
}

}  // namespace quarvel
