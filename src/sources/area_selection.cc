// SPDX-License-Identifier: MIT
#include "sources/area_selection.h"

#include <algorithm>

namespace quarvel {

namespace {

// Filters an area list by tag patterns. The constructor sorts the patterns into including and
// excluding ones, Selects tests a tag against both through TagMatches, and Apply erases the
// entries that fail. An excluding match wins over an including one, whatever order they were given
// in.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool TagMatches(std::string_view pattern, std::string_view tag) {
  // The classic one-star backtrack: on a mismatch, the last '*' takes one
  // character more. Linear in practice, never exponential.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t starTag = 0;
  while (t < tag.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star first takes nothing; its place and the tag position are kept for a retry.
      star = p++;
      starTag = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(tag[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // "*ab" on "aab": 'b' fails against the second 'a', so the star takes the first 'a' and
      // matching resumes at tag position 1.
      p = star + 1;
      t = ++starTag;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

AreaSelection::AreaSelection(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (!pattern.empty() && pattern[0] == '!') {
      // The '!' is dropped; a lone "!" leaves an empty pattern, which matches only an empty tag.
      excluding_.push_back(pattern.substr(1));
    } else {
      including_.push_back(pattern);
    }
  }
}

bool AreaSelection::Selects(std::string_view tag) const {
  auto matches = [tag](const std::string& pattern) { return TagMatches(pattern, tag); };
  if (!including_.empty() && std::none_of(including_.begin(), including_.end(), matches)) return false;
  return std::none_of(excluding_.begin(), excluding_.end(), matches);
}

void AreaSelection::Apply(AreaList& areas, std::size_t start) const {
  if (including_.empty() && excluding_.empty()) return;
  // Clamped so that a start past the end removes nothing.
  auto from = areas.begin() + static_cast<std::ptrdiff_t>(std::min(start, areas.size()));
  areas.erase(std::remove_if(from, areas.end(), [this](const AreaEntry& entry) { return !Selects(entry.tag); }),
              areas.end());
}

}  // namespace quarvel
