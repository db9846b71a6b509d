// SPDX-License-Identifier: MIT
// The entries of one directory, as the directory scan sees them. The scan is
// handed a lister so that a test can give it directories that fail; the one
// a run uses lists through std::filesystem, which every platform has.
#ifndef QUARVEL_SOURCES_DIRECTORY_LISTER_H_
#define QUARVEL_SOURCES_DIRECTORY_LISTER_H_

#include <string>
#include <vector>

namespace quarvel {

struct DirectoryEntry {
  enum class Type { kRegularFile, kDirectory, kOther };
  std::string name;      // the entry's own name, no directory part
  bool link = false;     // a symbolic link (Type is that of its target)
  Type type = Type::kOther;  // a dangling link or an entry that cannot be examined: kOther
};

class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;
  // Replaces *entries with the entries of `directory` (without "." and
  // ".."), in no particular order. Returns false with the reason in *error
  // when the directory cannot be listed; *entries is then empty.
  virtual bool List(const std::string& directory, std::vector<DirectoryEntry>* entries, std::string* error) = 0;
};

// Lists real directories through std::filesystem.
class FileSystemLister : public DirectoryLister {
 public:
  bool List(const std::string& directory, std::vector<DirectoryEntry>* entries, std::string* error) override;
};

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_DIRECTORY_LISTER_H_
