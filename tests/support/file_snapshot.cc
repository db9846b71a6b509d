// SPDX-License-Identifier: MIT
#include "support/file_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/host.h"

namespace quarvel::testing {

// Reads and lists files so that a test can compare a directory before and after a run.
// TakeSnapshot and ListFiles both ask StatusOf what an entry is, so a symbolic link is judged as
// itself and not as its target. An absent path gives a default snapshot, so two snapshots of
// absent paths are equal.
bool CopyFileBytes(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

FileSnapshot TakeSnapshot(const std::string& path) {
  FileSnapshot snapshot;
  FileStatus status = StatusOf(path);
  if (!status.exists) return snapshot;
  snapshot.exists = true;
  snapshot.mode = status.mode;
  snapshot.mtimeNanoseconds = status.mtimeNanoseconds;
  snapshot.ctimeNanoseconds = status.ctimeNanoseconds;
  // Other entries keep empty bytes; opening a FIFO to read, for one, would block until a writer
  // came.
  if (status.isRegular) {
    std::ifstream in(path, std::ios::binary);
    snapshot.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return snapshot;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened sets error, and the list comes back empty.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (StatusOf(dir + "/" + name).isRegular) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quarvel::testing
