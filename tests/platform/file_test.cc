// SPDX-License-Identifier: MIT
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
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
  // Windows finds the name by itself; both systems give it as the directory spells it.
  EXPECT_EQ(platform::ResolveNameCase(dir_.File("fido.JHR")), dir_.File("fido.jhr"));
  EXPECT_EQ(platform::FileSizeByName(dir_.File("FIDO.JHR")), 10);
  platform::FileHandle file = platform::OpenForReading(dir_.File("Fido.Jhr"));
  ASSERT_NE(file, platform::kNoFile);
  EXPECT_EQ(platform::FileLength(file), 10);
  platform::CloseFile(file);
}

TEST_F(FileTest, ExactMatchWinsThenTheFirstInByteOrder) {
  if (HostIsWindows()) GTEST_SKIP() << "on Windows names that differ only in case are one name";
  Make("a.jhr", 1);
  Make("a.JHr", 2);
  Make("A.jhr", 3);
  EXPECT_EQ(platform::FileSizeByName(dir_.File("a.jhr")), 1);
  EXPECT_EQ(platform::FileSizeByName(dir_.File("A.JHR")), 3);  // "A.jhr" < "a.JHr" < "a.jhr"
  EXPECT_EQ(platform::FileSizeByName(dir_.File("no.jhr")), -1);
}

TEST_F(FileTest, OnlyRegularFilesOpen) {
  std::vector<std::string> paths = {dir_.File("dir.JHR"), dir_.File("missing.JHR")};
  std::filesystem::create_directory(dir_.File("dir.JHR"));
  if (HostIsWindows()) {
    // Devices, by their DOS name and in the device namespace.
    paths.insert(paths.end(), {"NUL", "\\\\.\\NUL"});
  } else {
    ASSERT_TRUE(MakeFifo(dir_.File("fifo.JHR")));
    std::filesystem::create_symlink("/dev/zero", dir_.File("zero.JHR"));
    std::filesystem::create_symlink(dir_.File("loop2.JHR"), dir_.File("loop1.JHR"));
    std::filesystem::create_symlink(dir_.File("loop1.JHR"), dir_.File("loop2.JHR"));
    // A link to nothing is the entry of that name: the file beside it whose
    // name differs only in case is not taken in its place.
    std::filesystem::create_symlink(dir_.File("missing.target"), dir_.File("dangling.JHR"));
    Make("dangling.jhr", 4);
    paths.insert(paths.end(),
                 {dir_.File("fifo.JHR"), dir_.File("zero.JHR"), dir_.File("loop1.JHR"), dir_.File("dangling.JHR")});
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform::OpenForReading(path), platform::kNoFile);
    EXPECT_EQ(platform::FileSizeByName(path), -1);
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

// A positioned read gives the bytes at its offset, short at the end, and
// the next plain read goes on from where the file stood before it.
TEST_F(FileTest, PositionedReadsLeaveThePositionAlone) {
  std::string path = dir_.File("data");
  Bytes bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  ASSERT_TRUE(WriteBytes(path, bytes));
  platform::FileHandle file = platform::OpenForReading(path);
  ASSERT_NE(file, platform::kNoFile);
  std::uint8_t buffer[16];
  ASSERT_EQ(platform::SeekFile(file, 7), 7);
  struct Case {
    std::uint64_t offset;
    long long expected;
  };
  for (const Case& c : {Case{50, 16}, Case{95, 5}, Case{100, 0}, Case{4000, 0}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(platform::ReadFileAt(file, c.offset, buffer, sizeof buffer), c.expected);
    if (c.expected > 0) {
      EXPECT_EQ(buffer[0], c.offset);
    }
    EXPECT_EQ(platform::FilePosition(file), 7);
  }
  EXPECT_EQ(platform::ReadFile(file, buffer, 1), 1);
  EXPECT_EQ(buffer[0], 7);
  platform::CloseFile(file);
}

TEST_F(FileTest, LogIsAppendedAndLockedForOneHolder) {
  std::string path = Make("QUARVEL.LOG", 3);
  platform::FileHandle first = platform::OpenForAppendLocked(path);
  ASSERT_NE(first, platform::kNoFile);
  EXPECT_TRUE(platform::WriteFile(first, "abc", 3));
  // A second open (another run in the same directory) cannot have the lock.
  EXPECT_EQ(platform::OpenForAppendLocked(path), platform::kNoFile);
  if (HostIsWindows()) {
    // Deny-write sharing: a viewer may read the log, nobody may write it.
    EXPECT_TRUE(CanOpenToRead(path));
    EXPECT_FALSE(CanOpenToWrite(path));
  }
  platform::CloseFile(first);
  EXPECT_EQ(platform::FileSizeByName(path), 6);
  platform::FileHandle again = platform::OpenForAppendLocked(path);
  EXPECT_NE(again, platform::kNoFile);
  platform::CloseFile(again);
}

// What another program holding the file does to the two kinds of opens:
// the read-only open of a base and the log's open.
TEST_F(FileTest, OpensBesideAnotherHolder) {
  struct Case {
    const char* name;
    Hold hold;
    bool readable;  // OpenForReading succeeds (the size is known either way)
    bool loggable;  // OpenForAppendLocked succeeds
  };
  const bool windows = HostIsWindows();
  const Case cases[] = {
      {"another run", Hold::kLikeARun, true, false},
      {"a tosser sharing all", Hold::kWritingSharingAll, true, !windows},
      {"a tosser sharing reads", Hold::kWritingSharingReads, true, !windows},
      {"a viewer sharing all", Hold::kReadingSharingAll, true, true},
      {"a viewer keeping writers out", Hold::kReadingSharingReads, true, false},
      {"an exclusive holder", Hold::kExclusive, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Make(std::string("held-") + std::to_string(&c - cases), 20);
    HeldFile held(path, c.hold);
    if (!held.held()) {
      EXPECT_FALSE(windows) << "Windows can hold a file this way";
      continue;  // no such holder on POSIX
    }
    platform::FileHandle read = platform::OpenForReading(path);
    EXPECT_EQ(read != platform::kNoFile, c.readable);
    platform::CloseFile(read);
    EXPECT_EQ(platform::FileSizeByName(path), 20);
    platform::FileHandle log = platform::OpenForAppendLocked(path);
    EXPECT_EQ(log != platform::kNoFile, c.loggable);
    platform::CloseFile(log);
  }
}

}  // namespace
}  // namespace quarvel::testing
