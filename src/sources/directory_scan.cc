// SPDX-License-Identifier: MIT
// --scan=DIR: every JAM and Squish base in a directory tree.
//
// Rules of the walk:
// - Each regular file whose name ends in ".jhr" (a JAM base) or ".sqd" (a
//   Squish base) in any letter case (and is longer than the extension) is an
//   area: its base path is the name without
//   the extension, with DIR in front as given; its tag is the path relative
//   to DIR without the extension, parts joined by "/". A link to a regular
//   file counts as that file.
// - Subdirectories are walked, hidden ones too. A symbolic link to a
//   directory is not followed, so a link back up the tree makes no loop and
//   no base is found twice through two names. DIR itself may be such a link.
// - A subdirectory that cannot be listed is a message, and the walk goes on
//   without it. DIR itself that cannot be listed: the source cannot be opened.
// - The areas are sorted by base path in byte order, so that every run
//   checks them in the same order whatever order the directories hold their
//   entries in. Two names that differ only in the extension's letter case
//   ("A.JHR" and "A.jhr") are one base path and so one area; a JAM and a
//   Squish base of one base path are two areas, the JAM one first.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sources/area_sources.h"
#include "sources/text_file.h"

namespace quarvel {

namespace {

// The file that makes a base of each format: its header or data file.
struct BaseFile {
  std::string_view extension;
  AreaFormat format;
};
constexpr BaseFile kBaseFiles[] = {{".jhr", AreaFormat::kJam}, {".sqd", AreaFormat::kSquish}};

// The base file `name` is, if any.
const BaseFile* BaseFileOf(const std::string& name) {
  for (const BaseFile& file : kBaseFiles) {
    if (name.size() > file.extension.size() &&
        EqualsIgnoringCase(std::string_view(name).substr(name.size() - file.extension.size()), file.extension)) {
      return &file;
    }
  }
  return nullptr;
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

struct FoundBase {
  std::string path;
  std::string tag;
  AreaFormat format;
};

}  // namespace

ReadOutcome ScanForJamBases(AreaList& list, const std::string& directory, DirectoryLister& lister,
                            SourceReporter& reporter) {
  ReadOutcome outcome;
  std::vector<DirectoryEntry> entries;
  std::string error;
  if (directory.empty() || !lister.List(directory, &entries, &error)) return outcome;
  outcome.opened = true;
  reporter.Message("Scanning " + directory + " for JAM bases..");

  struct Pending {
    std::string path;      // as the lister is given it, with a separator at the end
    std::string relative;  // below `directory`, "" for the top
  };
  std::vector<FoundBase> found;
  std::vector<Pending> pending;
  // Takes the bases among `entries`, the listing of `dir`, and notes its
  // subdirectories for later.
  auto take = [&](const Pending& dir) {
    for (const DirectoryEntry& entry : entries) {
      if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
      if (entry.type == DirectoryEntry::Type::kDirectory) {
        if (!entry.link) pending.push_back({dir.path + entry.name + "/", dir.relative + entry.name + "/"});
      } else if (entry.type == DirectoryEntry::Type::kRegularFile) {
        const BaseFile* file = BaseFileOf(entry.name);
        if (file == nullptr) continue;
        std::string stem = entry.name.substr(0, entry.name.size() - file->extension.size());
        found.push_back({dir.path + stem, dir.relative + stem, file->format});
      }
    }
  };
  // DIR as given may end in a separator already ("msg/", "c:\msg\"); the
  // names found below it are joined with "/", whatever they hold.
  take(Pending{EndsWithSeparator(directory) ? directory : directory + "/", ""});
  while (!pending.empty()) {
    Pending dir = std::move(pending.back());
    pending.pop_back();
    std::string name = dir.path.substr(0, dir.path.size() - 1);
    if (!lister.List(name, &entries, &error)) {
      reporter.Problem("Can't read directory " + name + " (" + error + "), passed over");
      continue;
    }
    take(dir);
  }

  std::sort(found.begin(), found.end(), [](const FoundBase& a, const FoundBase& b) {
    return a.path != b.path ? a.path < b.path : a.format < b.format;
  });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const FoundBase& a, const FoundBase& b) {
                            return a.path == b.path && a.format == b.format;
                          }),
              found.end());
  for (const FoundBase& base : found) AddArea(list, base.tag, base.path, base.format);
  outcome.status = Status::Ok();
  return outcome;
}

}  // namespace quarvel
