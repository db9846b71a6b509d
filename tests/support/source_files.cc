// SPDX-License-Identifier: MIT
#include "support/source_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quarvel::testing {

// Puts test input on disk and switches the process's current directory for as long as a
// CurrentDirectory object lives. WriteTextFiles passes its entries to WriteTextFile one by one and
// stops at the first failure, leaving the files already written.
bool WriteTextFile(const std::string& path, std::string_view text) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, so there is nothing to make.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good();
}

bool WriteTextFiles(const std::string& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) {
    if (!WriteTextFile(dir + "/" + name, text)) return false;
  }
  return true;
}

CurrentDirectory::CurrentDirectory(const std::string& dir) {
  previous_ = std::filesystem::current_path().string();
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  // A test run from the wrong directory would read the wrong files.
  if (ec) {
    std::perror(dir.c_str());
    std::abort();
  }
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ec;
  // The overload with an error code does not throw on a filesystem error, which would end the
  // program from a destructor.
  std::filesystem::current_path(previous_, ec);
}

}  // namespace quarvel::testing
