// SPDX-License-Identifier: MIT
// A file written beside another and then put in its place in one step, as a
// report is written: the new name is fresh and in the same directory, the
// replacement is whole, a directory in the target's place is refused, and
// the temporary file can be removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "jam_writer/jam_base_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileReplaceTest, NewFileBesideReplacesTheOldOneWhole) {
  TempDir dir;
  std::string target = dir.File("report.json");
  ASSERT_TRUE(WriteBytes(target, Bytes{'o', 'l', 'd'}));
  std::string first, second, error;
  platform::FileHandle a = platform::CreateFileBeside(target, &first, &error);
  ASSERT_NE(a, platform::kNoFile) << error;
  platform::FileHandle b = platform::CreateFileBeside(target, &second, &error);
  ASSERT_NE(b, platform::kNoFile) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(target).parent_path());
  EXPECT_EQ(ReadFileText(target), "old");  // nothing that exists is touched
  EXPECT_TRUE(platform::WriteFile(a, "new text", 8));
  platform::CloseFile(a);
  platform::CloseFile(b);
  ASSERT_TRUE(platform::ReplaceFile(first, target, &error)) << error;
  EXPECT_EQ(ReadFileText(target), "new text");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(platform::RemoveFile(second));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(platform::RemoveFile(second));
}

TEST(FileReplaceTest, ADirectoryInTheTargetsPlaceIsRefusedWithItsReason) {
  TempDir dir;
  fs::create_directory(dir.File("report.json"));
  std::string temp, error;
  EXPECT_EQ(platform::CreateFileBeside(dir.File("report.json"), &temp, &error), platform::kNoFile);
  EXPECT_EQ(error, "Is a directory");
  error.clear();
  EXPECT_EQ(platform::CreateFileBeside(dir.File("missing/report.json"), &temp, &error), platform::kNoFile);
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace quarvel::testing
