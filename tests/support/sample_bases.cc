// SPDX-License-Identifier: MIT
#include "support/sample_bases.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace quarvel::testing {

// Finds the directories of two sets of sample bases and copies single bases to where a test can
// change them. A non-empty environment variable decides each directory; otherwise the Husky one is
// derived from this function's result, so moving the JAM samples moves it as well. The Missing
// functions check the disk anew on each call.
std::string SampleBasesDir() {
  const char* fromEnvironment = std::getenv("QUARVEL_SAMPLES_DIR");
  std::string dir = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : QUARVEL_SAMPLES_DIR;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string SampleBasesMissing() {
  std::string dir = SampleBasesDir();
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "";
  return "sample bases not found at " + dir + "; set QUARVEL_SAMPLES_DIR";
}

std::string HuskySamplesDir() {
  const char* fromEnvironment = std::getenv("QUARVEL_HUSKY_SAMPLES_DIR");
  std::string dir;
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
    dir = fromEnvironment;
  } else {
    dir = SampleBasesDir();
    std::size_t slash = dir.find_last_of("/\\");
    // The slash is kept: "/data/jam-samples" becomes "/data/husky-samples", and a bare name
    // without a slash becomes "husky-samples".
    dir = (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + "husky-samples";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string HuskySamplesMissing() {
  std::string dir = HuskySamplesDir();
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "";
  return "Husky sample bases not found at " + dir + "; set QUARVEL_HUSKY_SAMPLES_DIR";
}

std::string CopySampleBase(const std::string& from, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (const char* ext : {".jhr", ".jdx", ".jdt", ".jlr"}) {
    // The extension is appended, not substituted, so a dot in the base name survives.
    const fs::path file = from + ext;
    if (!fs::exists(file)) continue;
    const fs::path copy = fs::path(folder) / file.filename();
    // Throws if the copy already exists, so a base can be copied into a folder only once.
    fs::copy_file(file, copy);
    // A copy takes over the permissions of its source, so one from a read-only sample would be
    // read-only too.
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
  }
  return (fs::path(folder) / fs::path(from).filename()).string();
}

}  // namespace quarvel::testing
