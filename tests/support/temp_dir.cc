// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace quarvel::testing {

namespace fs = std::filesystem;

// Gives a test a randomly named directory and deletes it recursively when the object goes. The
// constructor picks a base directory and tries names until one is new, or aborts; the destructor
// passes the stored path to RemoveTree, which empties a directory by calling itself before
// removing it.
TempDir::TempDir(const std::string& parent) {
  fs::path base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::error_code error;
    base = (tmp != nullptr && *tmp != '\0') ? fs::path(tmp) : fs::temp_directory_path(error);
    // Only a failed temp_directory_path sets the error; a TMPDIR that is set leaves it clear.
    if (error) base = "/tmp";
  }
  // A fresh name of six random letters, as mkdtemp makes them; the
  // directory is the test's alone.
  static std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                std::random_device{}());
  const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "quarvel-test-";
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    fs::path candidate = base / name;
    std::error_code error;
    // The result is false for a directory that already exists, so a name in use leads to another
    // attempt.
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, error);
      path_ = candidate.string();
      return;
    }
  }
  // Without its directory a test would write its files somewhere else.
  std::fprintf(stderr, "cannot make a temporary directory under %s\n", base.string().c_str());
  std::abort();
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links: a link to a directory is removed itself and its target
  // keeps its contents.
  fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return;
  if (fs::is_directory(status)) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    // Names are gathered first so that nothing is deleted while the iterator is still walking the
    // directory.
    std::vector<std::string> names;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      names.push_back(it->path().filename().string());
    }
    for (const std::string& name : names) RemoveTree(path + "/" + name);
  } else if (!fs::is_symlink(status)) {
    // A read-only file cannot be deleted on Windows.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
  }
  fs::remove(path, error);
}

}  // namespace quarvel::testing
