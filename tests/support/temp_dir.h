// SPDX-License-Identifier: MIT
// A private directory for a test's files: made fresh under the system's
// temporary directory (or under a given parent) and removed with everything
// in it when the object goes, read-only parts included, so that a test may
// make its files and directories read-only to show that a run only reads.
#ifndef QUARVEL_TESTS_SUPPORT_TEMP_DIR_H_
#define QUARVEL_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>

namespace quarvel::testing {

class TempDir {
 public:
  // Under `parent`, or under $TMPDIR (else /tmp) when `parent` is empty.
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // `path()` + "/" + `name`.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Removes `path` and everything below it, making directories writable first.
void RemoveTree(const std::string& path);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_TEMP_DIR_H_
