#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/jam_base_builder.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

class FileTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, std::size_t size) {
    std::string path = dir_.File(name);
    EXPECT_TRUE(WriteBytes(path, Bytes(size, 'x')));
    return path;
  }
  TempDir dir_;
};

TEST_F(FileTest, NameThatDiffersOnlyInCaseIsFound) {
  Make("fido.jhr", 10);
  EXPECT_EQ(platform::ResolveNameCase(dir_.File("fido.JHR")), dir_.File("fido.jhr"));
  EXPECT_EQ(platform::FileSizeByName(dir_.File("FIDO.JHR")), 10);
  platform::FileHandle file = platform::OpenForReading(dir_.File("Fido.Jhr"));
  ASSERT_NE(file, platform::kNoFile);
  EXPECT_EQ(platform::FileLength(file), 10);
  platform::CloseFile(file);
}

TEST_F(FileTest, ExactMatchWinsThenTheFirstInByteOrder) {
  Make("a.jhr", 1);
  Make("a.JHr", 2);
  Make("A.jhr", 3);
  EXPECT_EQ(platform::FileSizeByName(dir_.File("a.jhr")), 1);
  EXPECT_EQ(platform::FileSizeByName(dir_.File("A.JHR")), 3);  // "A.jhr" < "a.JHr" < "a.jhr"
  EXPECT_EQ(platform::FileSizeByName(dir_.File("no.jhr")), -1);
}

TEST_F(FileTest, OnlyRegularFilesOpen) {
  std::filesystem::create_directory(dir_.File("dir.JHR"));
  ASSERT_EQ(mkfifo(dir_.File("fifo.JHR").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir_.File("zero.JHR"));
  std::filesystem::create_symlink(dir_.File("loop2.JHR"), dir_.File("loop1.JHR"));
  std::filesystem::create_symlink(dir_.File("loop1.JHR"), dir_.File("loop2.JHR"));
  for (const char* name : {"dir.JHR", "fifo.JHR", "zero.JHR", "loop1.JHR", "missing.JHR"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::OpenForReading(dir_.File(name)), platform::kNoFile);
    EXPECT_EQ(platform::FileSizeByName(dir_.File(name)), -1);
  }
  EXPECT_EQ(platform::OpenForReading(""), platform::kNoFile);
}

TEST_F(FileTest, ReadsSeeksAndShortReadsAtTheEnd) {
  std::string path = dir_.File("data");
  Bytes bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  ASSERT_TRUE(WriteBytes(path, bytes));
  platform::FileHandle file = platform::OpenForReading(path);
  std::uint8_t buffer[64];
  EXPECT_EQ(platform::SeekFile(file, 90), 90);
  EXPECT_EQ(platform::FilePosition(file), 90);
  EXPECT_EQ(platform::ReadFile(file, buffer, sizeof buffer), 10);
  EXPECT_EQ(buffer[0], 90);
  EXPECT_EQ(platform::SeekFile(file, 5000), 5000);  // past the end: reads give nothing
  EXPECT_EQ(platform::ReadFile(file, buffer, sizeof buffer), 0);
  platform::CloseFile(file);
  EXPECT_EQ(platform::ReadFile(platform::kNoFile, buffer, 1), -1);
}

TEST_F(FileTest, LogIsAppendedAndLockedForOneHolder) {
  std::string path = Make("QUARVEL.LOG", 3);
  platform::FileHandle first = platform::OpenForAppendLocked(path);
  ASSERT_NE(first, platform::kNoFile);
  EXPECT_TRUE(platform::WriteFile(first, "abc", 3));
  // A second open (another run in the same directory) cannot have the lock.
  EXPECT_EQ(platform::OpenForAppendLocked(path), platform::kNoFile);
  platform::CloseFile(first);
  EXPECT_EQ(platform::FileSizeByName(path), 6);
  platform::FileHandle again = platform::OpenForAppendLocked(path);
  EXPECT_NE(again, platform::kNoFile);
  platform::CloseFile(again);
}

}  // namespace
}  // namespace quarvel::testing
