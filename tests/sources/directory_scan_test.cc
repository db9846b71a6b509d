// SPDX-License-Identifier: MIT
// --scan=DIR over real trees written in the test, and over a lister that
// fails for chosen directories (a directory the process may not read cannot
// be made for a test that runs as root; the end-to-end test runs the program
// as another user for that).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "sources/directory_lister.h"
#include "support/drain_areas.h"
#include "support/host.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

// Builds directory trees, runs ScanForJamBases over them and compares the tags, base paths and
// messages it yields. Most tests use the one-argument Scan, which supplies a FileSystemLister; the
// failure tests pass a FailingLister to the other overload and can look afterwards at which
// directories the walk asked for. Files are created empty, as an area is recognised here by its
// file name alone. Expected lists are in sorted order, whatever order the files were created in.
struct ScanResult {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

// The lister is the caller's, so what it recorded can still be read after the scan. The list and
// reporter are new on each call, which lets one test scan several times.
ScanResult Scan(const std::string& dir, DirectoryLister& lister) {
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ScanForJamBases(list, dir, lister, reporter);
  EXPECT_TRUE(outcome.status.ok());
  return {outcome.opened, DrainAreas(list), reporter.messages};
}

ScanResult Scan(const std::string& dir) {
  FileSystemLister lister;
  return Scan(dir, lister);
}

// The name may hold subdirectories that no test creates beforehand, as in "echo/deep/er/x.Jhr". A
// failed ASSERT here leaves only this helper; the calling test goes on.
void Touch(const TempDir& dir, const std::string& name) { ASSERT_TRUE(WriteTextFile(dir.File(name), "")); }

TEST(DirectoryScanTest, EveryHeaderFileInAnyCaseIsAnAreaSortedByPath) {
  TempDir dir;
  // The last three names are no areas: "net.jhr.bak" ends in something else, "jhr" has no dot, and
  // ".jhr" has nothing before the extension. The .jdx and .jdt files beside zeta.jhr add no second
  // area.
  for (const char* name : {"zeta.jhr", "zeta.jdx", "zeta.jdt", "Alpha.JHR", "mixed.JhR", "echo/b.jhr", "echo/a.jhr",
                           "echo/a.jdt", "echo/deep/er/x.Jhr", ".hidden/h.jhr", "a.b.jhr", "notes.txt", "squish.sqd",
                           "net.jhr.bak", "jhr", ".jhr"}) {
    Touch(dir, name);
  }
  // Names that differ only in case are two bases where the file system
  // keeps them apart; on Windows they are one name.
  const bool caseApart = !HostIsWindows();
  if (caseApart) Touch(dir, "echo/A.JHR");
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("empty")));
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder.jhr")));  // a directory is no base
  ScanResult result = Scan(dir.path());
  ASSERT_TRUE(result.opened);
  const std::string d = dir.path() + "/";
  // The order is by byte value: '.' comes before capitals and capitals before small letters, so
  // ".hidden/h" is first and "Alpha" stands ahead of "a.b".
  std::vector<TakenArea> expected = {
      {".hidden/h", d + ".hidden/h"}, {"Alpha", d + "Alpha"},       {"a.b", d + "a.b"},
      {"echo/a", d + "echo/a"},       {"echo/b", d + "echo/b"},
      {"echo/deep/er/x", d + "echo/deep/er/x"}, {"mixed", d + "mixed"}, {"squish", d + "squish", AreaFormat::kSquish},
      {"zeta", d + "zeta"}};
  // Index 3 is the place after ".hidden/h", "Alpha" and "a.b", which puts "echo/A" directly before
  // "echo/a".
  if (caseApart) expected.insert(expected.begin() + 3, {"echo/A", d + "echo/A"});
  EXPECT_EQ(result.areas, expected);
  EXPECT_EQ(result.messages, std::vector<std::string>{"Scanning " + dir.path() + " for JAM bases.."});
}

TEST(DirectoryScanTest, AJamAndASquishBaseOfOneBasePathAreTwoAreasJamFirst) {
  TempDir dir;
  for (const char* name : {"net.sqd", "net.SQI", "net.jhr", "echo.SQD", "echo.sqd", "only.sqi", "only.sql"}) {
    Touch(dir, name);
  }
  ScanResult result = Scan(dir.path());
  const std::string d = dir.path() + "/";
  // echo.SQD and echo.sqd are one base path (and on Windows one file).
  const std::vector<TakenArea> expected = {{"echo", d + "echo", AreaFormat::kSquish},
                                     {"net", d + "net", AreaFormat::kJam},
                                     {"net", d + "net", AreaFormat::kSquish}};
  EXPECT_EQ(result.areas, expected);
}

// The base path is what counts as the same area: "net.jhr" and "net.JHR" both give "net" and are
// merged, whereas a.jhr and A.JHR give different paths. The slash passed at the end of the
// directory must not be doubled in the result.
TEST(DirectoryScanTest, TwoCasesOfOneHeaderNameAreOneArea) {
  TempDir dir;
  Touch(dir, "net.jhr");
  Touch(dir, "net.JHR");
  ScanResult result = Scan(dir.path() + "/");
  EXPECT_EQ(result.areas, (std::vector<TakenArea>{{"net", dir.path() + "/net"}}));
}

TEST(DirectoryScanTest, NamesBelowTheDirectoryAreJoinedWithASlashWhateverTheyEndIn) {
  if (HostIsWindows()) GTEST_SKIP() << "on Windows a backslash separates names and cannot end one";
  TempDir dir;
  Touch(dir, "dos\\/net.jhr");  // a directory named "dos\" (a POSIX name may end in a backslash)
  Touch(dir, "top.jhr");
  // A slash is added after the top directory only if it lacks one, but below it a slash always
  // follows a directory name. Taking the final backslash of "dos\" for a separator would give
  // "dos\net" instead of "dos\/net".
  for (const std::string& top : {dir.path(), dir.path() + "/"}) {
    ScanResult result = Scan(top);
    const std::vector<TakenArea> expected = {{"dos\\/net", dir.File("dos\\/net")}, {"top", dir.File("top")}};
    EXPECT_EQ(result.areas, expected) << top;
  }
}

TEST(DirectoryScanTest, LinksToDirectoriesAreNotFollowedSoALoopEnds) {
  if (HostIsWindows()) GTEST_SKIP() << "symbolic links need rights on Windows (and Wine has none)";
  TempDir dir;
  Touch(dir, "msg/net.jhr");
  Touch(dir, "other/far.jhr");
  // A relative link target is resolved from the directory holding the link, so "msg/up" leads to
  // the parent of msg and back into msg without end.
  fs::create_directory_symlink("..", dir.File("msg/up"));           // a loop back up
  fs::create_directory_symlink(dir.File("msg"), dir.File("msg/self"));
  fs::create_directory_symlink(dir.File("other"), dir.File("msg/other-link"));
  fs::create_symlink(dir.File("other/far.jhr"), dir.File("msg/linked.jhr"));  // a link to a file counts
  fs::create_symlink(dir.File("nowhere.jhr"), dir.File("msg/dangling.jhr"));
  ScanResult result = Scan(dir.File("msg"));
  // far.jhr could be reached only through other-link, so its absence shows that the link was not
  // entered. The linked file keeps the link's own name and path, and the dangling link yields
  // nothing.
  const std::vector<TakenArea> expected = {{"linked", dir.File("msg/linked")}, {"net", dir.File("msg/net")}};
  EXPECT_EQ(result.areas, expected);
  // DIR itself may be a link.
  fs::create_directory_symlink(dir.File("msg"), dir.File("msg-link"));
  ScanResult throughLink = Scan(dir.File("msg-link"));
  EXPECT_EQ(throughLink.areas.size(), 2u);
}

TEST(DirectoryScanTest, DirectoryThatCannotBeListedIsNotOpened) {
  TempDir dir;
  Touch(dir, "file.jhr");
  // The three paths are one that does not exist, one that is a file, and an empty one, which is
  // not read as the current directory.
  for (const std::string& path : {dir.File("missing"), dir.File("file.jhr"), std::string()}) {
    SCOPED_TRACE(path);
    ScanResult result = Scan(path);
    EXPECT_FALSE(result.opened);
    EXPECT_TRUE(result.areas.empty());
    EXPECT_TRUE(result.messages.empty());
  }
}

// Lists the real directories, except those named in `failing`.
class FailingLister : public DirectoryLister {
 public:
  explicit FailingLister(std::set<std::string> failing) : failing_(std::move(failing)) {}
  // The name is recorded before the failure is decided, so `listed` also holds the directories
  // that failed. The match is on the exact text, so a test must spell a path as the walk joins it.
  bool List(const std::string& directory, std::vector<DirectoryEntry>* entries, std::string* error) override {
    listed.push_back(directory);
    if (failing_.count(directory) != 0) {
      entries->clear();
      *error = "Permission denied";
      return false;
    }
    return real_.List(directory, entries, error);
  }
  std::vector<std::string> listed;

 private:
  std::set<std::string> failing_;
  FileSystemLister real_;
};

TEST(DirectoryScanTest, SubdirectoryThatCannotBeListedIsAMessageAndTheWalkGoesOn) {
  TempDir dir;
  Touch(dir, "a/one.jhr");
  Touch(dir, "b/locked/hidden.jhr");
  Touch(dir, "b/two.jhr");
  Touch(dir, "c/three.jhr");
  // b holds two.jhr as well as the subdirectory, and both are lost with it, while a and c on
  // either side are still scanned.
  FailingLister lister({dir.File("b")});
  ScanResult result = Scan(dir.path(), lister);
  ASSERT_TRUE(result.opened);
  const std::vector<TakenArea> expected = {{"a/one", dir.File("a/one")}, {"c/three", dir.File("c/three")}};
  EXPECT_EQ(result.areas, expected);
  const std::vector<std::string> messages = {"Scanning " + dir.path() + " for JAM bases..",
                                             "Can't read directory " + dir.File("b") +
                                                 " (Permission denied), passed over"};
  EXPECT_EQ(result.messages, messages);
  // The failing directory's subdirectories were never asked for.
  for (const std::string& listed : lister.listed) EXPECT_EQ(listed.find("locked"), std::string::npos) << listed;
}

TEST(DirectoryScanTest, TopDirectoryThatCannotBeListedIsNotOpened) {
  TempDir dir;
  Touch(dir, "a.jhr");
  FailingLister lister({dir.path()});
  ScanResult result = Scan(dir.path(), lister);
  EXPECT_FALSE(result.opened);
  // The lister's error text is not reported for the top directory; the caller learns of the
  // failure from opened alone.
  EXPECT_TRUE(result.messages.empty());
}

}  // namespace
}  // namespace quarvel::testing
