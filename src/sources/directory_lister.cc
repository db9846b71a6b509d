// SPDX-License-Identifier: MIT
#include "sources/directory_lister.h"

#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"

namespace quarvel {

namespace fs = std::filesystem;

namespace {

DirectoryEntry::Type TypeOf(const fs::file_status& status) {
  if (fs::is_regular_file(status)) return DirectoryEntry::Type::kRegularFile;
  if (fs::is_directory(status)) return DirectoryEntry::Type::kDirectory;
  return DirectoryEntry::Type::kOther;
}

}  // namespace

bool FileSystemLister::List(const std::string& directory, std::vector<DirectoryEntry>* entries, std::string* error) {
  entries->clear();
  std::error_code ec;
  fs::directory_iterator it(PathFromUtf8(directory), ec);
  // A failure part way through a listing loses the whole directory, not
  // just the entries after it: a half-listed directory would look complete.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    DirectoryEntry entry;
    entry.name = Utf8FromPath(it->path().filename());
    std::error_code statusError;
    entry.link = it->is_symlink(statusError);
    fs::file_status status = it->status(statusError);
    entry.type = statusError ? DirectoryEntry::Type::kOther : TypeOf(status);
    entries->push_back(std::move(entry));
  }
  if (ec) {
    entries->clear();
    *error = ec.message();
    return false;
  }
  return true;
}

}  // namespace quarvel
