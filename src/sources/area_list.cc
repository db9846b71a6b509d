#include "sources/area_list.h"

namespace quarvel {

void AddArea(AreaList& list, std::string_view tag, std::string_view path) {
  list.push_back(AreaEntry{std::string(tag), std::string(path)});
}

void TrimTrailingBackslash(std::string& text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
}

}  // namespace quarvel
