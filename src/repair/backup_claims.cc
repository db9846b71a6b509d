// SPDX-License-Identifier: MIT
#include "repair/backup_claims.h"

#include "platform/durable_file.h"

namespace quarvel::repair {

bool BackupClaims::Claim(const std::string& folder, const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (claimed_.count(path) != 0 || platform::PathExists(path)) return false;
  }
  // Reached only when every name is free, so a refused claim leaves nothing to give back.
  for (const std::string& name : names) claimed_.insert(folder + "/" + name);
  return true;
}

bool BackupClaims::MakeFolder(const std::string& path, bool* made, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up before the folder is made, since afterwards it is there either way.
  const bool there = platform::PathExists(path);
  if (!platform::MakeDirectory(path, error)) return false;
  *made = !there;
  return true;
}

void BackupClaims::Release(const std::string& folder, const std::vector<std::string>& names,
                           const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> lock(mutex_);
  // These go first, or the fix's own claims would keep its folders from being removed below.
  for (const std::string& name : names) claimed_.erase(folder + "/" + name);
  for (const std::string& path : folders) {
    // The claims inside `path` sort right after its name and the slash.
    auto inside = claimed_.lower_bound(path + "/");
    // For the path b/run the entry found may be b/run2/x, which lacks the prefix b/run/ and so
    // does not keep the folder.
    if (inside != claimed_.end() && inside->compare(0, path.size() + 1, path + "/") == 0) continue;
    platform::RemoveEmptyDirectory(path);
  }
}

}  // namespace quarvel::repair
