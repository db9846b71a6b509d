// SPDX-License-Identifier: MIT
// The directory scan on an arbitrary tree, told by the input one entry a
// line: a kind letter, then the entry's path below the scanned directory
// "top", parts split by '/'. Kinds: f regular file, d directory, l link to a
// directory, x directory that cannot be listed, anything else some other
// entry. Parent directories are made on the way; the lister answers from the
// tree alone, so the walk never touches the machine's files.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sources/area_sources.h"
#include "sources/directory_lister.h"
#include "fuzz_support.h"

using namespace quarvel;

namespace {

constexpr std::string_view kTop = "top";

class TreeLister : public DirectoryLister {
 public:
  explicit TreeLister(std::string_view text) {
    dirs_[std::string(kTop)];
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      Add(text.substr(start, end - start));
      start = end + 1;
    }
  }

  bool List(const std::string& directory, std::vector<DirectoryEntry>* entries, std::string* error) override {
    entries->clear();
    if (++calls_ > dirs_.size() + 1) std::abort();  // some directory was listed twice: a loop
    auto found = dirs_.find(directory);
    if (found == dirs_.end() || unlistable_.count(directory) != 0) {
      *error = "cannot be listed";
      return false;
    }
    for (const auto& [name, entry] : found->second) entries->push_back(entry);
    return true;
  }

  std::size_t files() const { return files_; }

 private:
  void Add(std::string_view line) {
    if (line.empty()) return;
    char kind = line[0];
    std::string dir(kTop);
    std::string_view rest = line.substr(1);
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string name(rest.substr(0, slash));
      bool last = slash == std::string_view::npos;
      rest = last ? std::string_view() : rest.substr(slash + 1);
      if (name.empty() || name == "." || name == "..") return;
      DirectoryEntry entry;
      entry.name = name;
      entry.type = DirectoryEntry::Type::kDirectory;
      if (last) {
        if (kind == 'f') {
          entry.type = DirectoryEntry::Type::kRegularFile;
          ++files_;
        } else if (kind == 'l') {
          entry.link = true;
        } else if (kind != 'd' && kind != 'x') {
          entry.type = DirectoryEntry::Type::kOther;
        }
      }
      auto& entries = dirs_[dir];
      if (entries.count(name) != 0) return;  // a name holds one entry
      entries[name] = entry;
      dir += "/" + name;
      if (entry.type != DirectoryEntry::Type::kDirectory || entry.link) return;
      dirs_[dir];
      if (last && kind == 'x') unlistable_.insert(dir);
    }
  }

  std::map<std::string, std::map<std::string, DirectoryEntry>> dirs_;
  std::set<std::string> unlistable_;
  std::size_t files_ = 0;
  std::size_t calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TreeLister lister(std::string_view(reinterpret_cast<const char*>(data), size));
  AreaList list;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ScanForJamBases(list, std::string(kTop), lister, reporter);
  if (!outcome.opened || !outcome.status.ok()) std::abort();  // "top" always lists
  // Every area is one of the files, under "top/", its tag the rest of its
  // path, in strictly rising order of path.
  std::size_t count = 0;
  std::string previous;
  for (const AreaEntry& entry : list) {
    const std::string prefix = std::string(kTop) + "/";
    if (entry.path.compare(0, prefix.size(), prefix) != 0) std::abort();
    if (entry.path.substr(prefix.size()) != entry.tag) std::abort();
    if (count > 0 && !(previous < entry.path)) std::abort();
    previous = entry.path;
    ++count;
  }
  if (count > lister.files()) std::abort();
  fuzz::ReleaseAreaList(list, size + kTop.size() + 1);
  return 0;
}
