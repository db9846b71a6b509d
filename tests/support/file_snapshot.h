// SPDX-License-Identifier: MIT
// What a test needs to show that a run left files alone: a snapshot of a
// file's bytes and times to compare before and after, and copies and lists
// of the files in a directory.
#ifndef QUARVEL_TESTS_SUPPORT_FILE_SNAPSHOT_H_
#define QUARVEL_TESTS_SUPPORT_FILE_SNAPSHOT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::testing {

// Copies one file's bytes. Returns false on failure.
bool CopyFileBytes(const std::string& from, const std::string& to);

// The bytes (all of them), size, mode and modification and change times of
// a file as StatusOf (the entry itself) and a read see them; equal snapshots
// mean nothing was changed.
struct FileSnapshot {
  bool exists = false;
  std::vector<std::uint8_t> bytes;
  std::uint32_t mode = 0;
  std::int64_t mtimeNanoseconds = 0;
  std::int64_t ctimeNanoseconds = 0;
  bool operator==(const FileSnapshot&) const = default;
};
FileSnapshot TakeSnapshot(const std::string& path);

// The regular files directly in `dir`, sorted by name.
std::vector<std::string> ListFiles(const std::string& dir);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_FILE_SNAPSHOT_H_
