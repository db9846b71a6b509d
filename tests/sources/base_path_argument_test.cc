// SPDX-License-Identifier: MIT
// Base paths given as arguments, with and without an extension, and the
// default files of the source options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "support/drain_areas.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Checks how a base path argument becomes an area entry, and how a default source file is picked.
// The first three tests create files in a temporary directory, pass arguments to
// AddBasePathArgument and compare what DrainAreas returns: the tag, the base path and the format.
// The files have to exist before the call, because the result depends on which names are found on
// disk. The last test gives DefaultSourceFile a variable's value and a list of candidates.
TEST(BasePathArgumentTest, ExtensionOfAnExistingFileIsTakenOffTheBasePath) {
  TempDir dir;
  // The files are empty because these cases turn on names alone. Writing dir.jhr/x makes dir.jhr a
  // directory, which gives a name with the right extension that is no file.
  for (const char* name : {"clean.JHR", "clean.JDX", "clean.JDT", "lower.jhr", "dir.jhr/x"}) {
    ASSERT_TRUE(WriteTextFile(dir.File(name), ""));
  }
  struct Case {
    std::string argument;
    TakenArea area;
  };
  const std::string d = dir.path() + "/";
  // Each expected area holds the tag, then the base path. The tag keeps the extension even where
  // the path loses it: clean.JHR with a trailing backslash gives the tag clean.JHR and the path
  // clean.
  const Case cases[] = {
      {d + "clean", {d + "clean", d + "clean"}},
      {d + "clean.JHR", {d + "clean.JHR", d + "clean"}},
      {d + "clean.jhr", {d + "clean.jhr", d + "clean"}},  // found as the platform finds names
      {d + "clean.JDX", {d + "clean.JDX", d + "clean"}},
      {d + "clean.jDt", {d + "clean.jDt", d + "clean"}},
      {d + "lower.jhr", {d + "lower.jhr", d + "lower"}},
      {d + "clean.JHR\\", {d + "clean.JHR", d + "clean"}},  // the trailing backslash goes first
      {d + "clean\\", {d + "clean", d + "clean"}},
      {d + "missing.jhr", {d + "missing.jhr", d + "missing.jhr"}},  // no such file: taken whole
      {d + "dir.jhr", {d + "dir.jhr", d + "dir.jhr"}},               // a directory is no header file
      {d + "clean.JLR", {d + "clean.JLR", d + "clean.JLR"}},
      {".jhr", {".jhr", ".jhr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    AreaList list;
    AddBasePathArgument(list, c.argument);
    EXPECT_EQ(DrainAreas(list), std::vector<TakenArea>{c.area});
  }
}

TEST(BasePathArgumentTest, FormatIsJamWhenTheHeaderFileExistsElseSquishWhenTheDataFileDoes) {
  TempDir dir;
  // The name "both" has a header file and a Squish data file, to show which is preferred. The name
  // "named" has a Squish index beside a JAM header, so the extension given and the files on disk
  // point to different formats.
  for (const char* name : {"jam.JHR", "jam.JDX", "sq.SQD", "sq.SQI", "lower.sqd", "both.JHR", "both.SQD",
                           "onlyindex.SQI", "named.sqi", "named.JHR"}) {
    ASSERT_TRUE(WriteTextFile(dir.File(name), ""));
  }
  constexpr AreaFormat kJam = AreaFormat::kJam;
  constexpr AreaFormat kSquish = AreaFormat::kSquish;
  struct Case {
    std::string argument;
    // Empty leaves the choice to the extension and the files; a value overrides both.
    std::optional<AreaFormat> format;  // --format
    TakenArea area;
  };
  const std::string d = dir.path() + "/";
  // For named.sqi the existing file lets the extension come off and settles on Squish, although
  // named.JHR is there too. With kJam given, the path is still shortened to named and only the
  // format changes.
  const Case cases[] = {
      {d + "jam", std::nullopt, {d + "jam", d + "jam", kJam}},
      {d + "sq", std::nullopt, {d + "sq", d + "sq", kSquish}},
      {d + "lower", std::nullopt, {d + "lower", d + "lower", kSquish}},  // found as the platform finds names
      {d + "both", std::nullopt, {d + "both", d + "both", kJam}},        // JAM first
      {d + "onlyindex", std::nullopt, {d + "onlyindex", d + "onlyindex", kJam}},  // no .SQD: JAM, as ever
      {d + "missing", std::nullopt, {d + "missing", d + "missing", kJam}},
      {d + "sq.SQD", std::nullopt, {d + "sq.SQD", d + "sq", kSquish}},
      {d + "sq.sqi", std::nullopt, {d + "sq.sqi", d + "sq", kSquish}},
      {d + "named.sqi", std::nullopt, {d + "named.sqi", d + "named", kSquish}},  // the extension says it
      {d + "named.jhr", std::nullopt, {d + "named.jhr", d + "named", kJam}},
      {d + "missing.sqd", std::nullopt, {d + "missing.sqd", d + "missing.sqd", kJam}},  // taken whole
      {d + "jam", kSquish, {d + "jam", d + "jam", kSquish}},  // --format wins over the files
      {d + "sq", kJam, {d + "sq", d + "sq", kJam}},
      {d + "named.sqi", kJam, {d + "named.sqi", d + "named", kJam}},
      {d + "missing", kSquish, {d + "missing", d + "missing", kSquish}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    AreaList list;
    AddBasePathArgument(list, c.argument, c.format);
    EXPECT_EQ(DrainAreas(list), std::vector<TakenArea>{c.area});
  }
}

TEST(BasePathArgumentTest, RelativeArgumentKeepsItsTagAsGiven) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir.File("msg/net.jhr"), ""));
  // The relative names below are looked up from the current directory, so it must be changed
  // before they are added.
  CurrentDirectory inDir(dir.path());
  AreaList list;
  AddBasePathArgument(list, "msg/net.jhr");
  AddBasePathArgument(list, "msg/net");
  // Both arguments lead to the same base path, yet each keeps its own tag and its own entry; they
  // are not merged.
  const std::vector<TakenArea> expected = {{"msg/net.jhr", "msg/net"}, {"msg/net", "msg/net"}};
  EXPECT_EQ(DrainAreas(list), expected);
}

TEST(DefaultSourceFileTest, VariableThenTheFirstExistingCandidateThenTheFirst) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir.File("second"), ""));
  ASSERT_TRUE(WriteTextFile(dir.File("third"), ""));
  // The first candidate is never created and the other two are, so getting the second shows that
  // the search skips a missing file and stops at the first one found.
  const std::vector<std::string> candidates = {dir.File("first"), dir.File("second"), dir.File("third")};
  EXPECT_EQ(DefaultSourceFile(std::string("/from/variable"), candidates), "/from/variable");
  EXPECT_EQ(DefaultSourceFile(std::string(""), candidates), dir.File("second"));  // set but empty: not used
  EXPECT_EQ(DefaultSourceFile(std::nullopt, candidates), dir.File("second"));
  // When no candidate exists the first name still comes back, so the result is not empty.
  EXPECT_EQ(DefaultSourceFile(std::nullopt, {dir.File("none1"), dir.File("none2")}), dir.File("none1"));
  // A directory is no file to read.
  ASSERT_TRUE(WriteTextFile(dir.File("adir/x"), ""));
  EXPECT_EQ(DefaultSourceFile(std::nullopt, {dir.File("adir"), dir.File("third")}), dir.File("third"));
}

}  // namespace
}  // namespace quarvel::testing
