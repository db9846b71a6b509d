// SPDX-License-Identifier: MIT
#include "support/example_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quarvel::testing {

namespace fs = std::filesystem;

namespace {

// Selects example files by name and copies them to another directory. CopyExamples takes its list
// from ExampleFiles, which keeps the regular files that IsExampleFile accepts; names are compared
// in lower case but returned and copied as spelled.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsExampleFile(const std::string& name) {
  std::string lower = Lower(name);
  for (const char* config : {"areafile.kv", "fastecho.cfg", "areas.xm"}) {
    if (lower == config) return true;
  }
  std::string extension = fs::path(lower).extension().string();
  bool areaFile = extension == ".jhr" || extension == ".jdx" || extension == ".jdt" || extension == ".jlr";
  // A leading dot rules out hidden files such as ".x.jhr", although the extension matches.
  return areaFile && lower.size() > extension.size() && lower[0] != '.';
}

std::vector<std::string> ExampleFiles(const std::string& from) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(from)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && IsExampleFile(name)) names.push_back(name);
  }
  // Directory iteration has no defined order; this byte order puts "AREAS.XM" before
  // "areafile.kv".
  std::sort(names.begin(), names.end());
  return names;
}

void CopyExamples(const std::string& to, const std::string& from) {
  fs::create_directories(to);
  for (const std::string& name : ExampleFiles(from)) {
    // Without overwriting, a second copy into the same directory would throw.
    fs::copy_file(fs::path(from) / name, fs::path(to) / name, fs::copy_options::overwrite_existing);
  }
}

}  // namespace quarvel::testing
