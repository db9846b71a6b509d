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

TEST(BasePathArgumentTest, ExtensionOfAnExistingFileIsTakenOffTheBasePath) {
  TempDir dir;
  for (const char* name : {"clean.JHR", "clean.JDX", "clean.JDT", "lower.jhr", "dir.jhr/x"}) {
    ASSERT_TRUE(WriteTextFile(dir.File(name), ""));
  }
  struct Case {
    std::string argument;
    TakenArea area;
  };
  const std::string d = dir.path() + "/";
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

TEST(BasePathArgumentTest, RelativeArgumentKeepsItsTagAsGiven) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir.File("msg/net.jhr"), ""));
  CurrentDirectory inDir(dir.path());
  AreaList list;
  AddBasePathArgument(list, "msg/net.jhr");
  AddBasePathArgument(list, "msg/net");
  const std::vector<TakenArea> expected = {{"msg/net.jhr", "msg/net"}, {"msg/net", "msg/net"}};
  EXPECT_EQ(DrainAreas(list), expected);
}

TEST(DefaultSourceFileTest, VariableThenTheFirstExistingCandidateThenTheFirst) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir.File("second"), ""));
  ASSERT_TRUE(WriteTextFile(dir.File("third"), ""));
  const std::vector<std::string> candidates = {dir.File("first"), dir.File("second"), dir.File("third")};
  EXPECT_EQ(DefaultSourceFile(std::string("/from/variable"), candidates), "/from/variable");
  EXPECT_EQ(DefaultSourceFile(std::string(""), candidates), dir.File("second"));  // set but empty: not used
  EXPECT_EQ(DefaultSourceFile(std::nullopt, candidates), dir.File("second"));
  EXPECT_EQ(DefaultSourceFile(std::nullopt, {dir.File("none1"), dir.File("none2")}), dir.File("none1"));
  // A directory is no file to read.
  ASSERT_TRUE(WriteTextFile(dir.File("adir/x"), ""));
  EXPECT_EQ(DefaultSourceFile(std::nullopt, {dir.File("adir"), dir.File("third")}), dir.File("third"));
}

}  // namespace
}  // namespace quarvel::testing
