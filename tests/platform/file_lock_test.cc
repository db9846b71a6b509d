// SPDX-License-Identifier: MIT
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "jam_writer/jam_base_builder.h"
#include "support/file_snapshot.h"
#include "support/host.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

using platform::FileLock;
using platform::LockKind;
using platform::LockState;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("area.JHR");
    ASSERT_TRUE(WriteBytes(path_, Bytes(2048, 0x4A)));
    reader_ = platform::OpenForReading(path_);
    ASSERT_NE(reader_, platform::kNoFile);
  }
  void TearDown() override { platform::CloseFile(reader_); }

  TempDir dir_;
  std::string path_;
  platform::FileHandle reader_ = platform::kNoFile;
};

TEST_F(FileLockTest, SharedLockOfAnUnlockedFileIsGranted) {
  FileLock lock;
  platform::LockOutcome outcome = lock.TryLock(reader_, LockKind::kShared);
  EXPECT_EQ(outcome.state, LockState::kGranted);
  EXPECT_EQ(outcome.holderPid, 0);
  // Windows only looks: a lock held there would keep every writer out.
  EXPECT_EQ(lock.held(), !HostIsWindows());
  lock.Release();
  EXPECT_FALSE(lock.held());
}

TEST_F(FileLockTest, TwoReadersAreGrantedTogether) {
  platform::FileHandle second = platform::OpenForReading(path_);
  ASSERT_NE(second, platform::kNoFile);
  FileLock first;
  FileLock other;
  EXPECT_EQ(first.TryLock(reader_, LockKind::kShared).state, LockState::kGranted);
  EXPECT_EQ(other.TryLock(second, LockKind::kShared).state, LockState::kGranted);
  other.Release();
  platform::CloseFile(second);
}

// A tosser holding JAM's lock keeps a reader out, and says who it is where
// the system tells: on POSIX the process lock names its process (here this
// one: a lock of an open file conflicts even with its own process's locks).
TEST_F(FileLockTest, WriterHoldingTheLockKeepsReadersOut) {
  auto writer = std::make_unique<HeldFile>(path_, Hold::kWritingLocked);
  ASSERT_TRUE(writer->held());
  FileLock lock;
  platform::LockOutcome outcome = lock.TryLock(reader_, LockKind::kShared);
  EXPECT_EQ(outcome.state, LockState::kBusy);
  EXPECT_FALSE(lock.held());
  if (HostIsWindows()) {
    EXPECT_EQ(outcome.holderPid, 0);
  } else {
    EXPECT_EQ(outcome.holderPid, CurrentProcessId());
  }
  // Waiting 0 seconds is one try.
  EXPECT_EQ(lock.Lock(reader_, LockKind::kShared, 0).state, LockState::kBusy);
  writer.reset();
  EXPECT_EQ(lock.TryLock(reader_, LockKind::kShared).state, LockState::kGranted);
}

TEST_F(FileLockTest, WaitingReaderGetsTheLockWhenTheWriterLetsGo) {
  auto writer = std::make_unique<HeldFile>(path_, Hold::kWritingLocked);
  ASSERT_TRUE(writer->held());
  std::atomic<bool> released{false};
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.reset();
    released = true;
  });
  FileLock lock;
  platform::LockOutcome outcome = lock.Lock(reader_, LockKind::kShared, 60);
  bool wasReleased = released;
  letGo.join();
  EXPECT_EQ(outcome.state, LockState::kGranted);
  EXPECT_TRUE(wasReleased);
}

TEST_F(FileLockTest, WaitEndsBusyWhileTheWriterHoldsOn) {
  HeldFile writer(path_, Hold::kWritingLocked);
  ASSERT_TRUE(writer.held());
  FileLock lock;
  EXPECT_EQ(lock.Lock(reader_, LockKind::kShared, 1).state, LockState::kBusy);
  EXPECT_FALSE(lock.held());
}

// The exclusive kind, as a writer of our own (the repair) takes it.
TEST_F(FileLockTest, ExclusiveLockKeepsOthersOutUntilReleased) {
  HeldFile writable(path_, Hold::kWritingSharingAll);
  ASSERT_TRUE(writable.held());
  FileLock writer;
  ASSERT_EQ(writer.TryLock(writable.handle(), LockKind::kExclusive).state, LockState::kGranted);
  EXPECT_TRUE(writer.held());
  FileLock reader;
  EXPECT_EQ(reader.TryLock(reader_, LockKind::kShared).state, LockState::kBusy);
  // A second writer as well.
  HeldFile otherWritable(path_, Hold::kWritingSharingAll);
  ASSERT_TRUE(otherWritable.held());
  FileLock otherWriter;
  EXPECT_EQ(otherWriter.TryLock(otherWritable.handle(), LockKind::kExclusive).state, LockState::kBusy);
  writer.Release();
  EXPECT_EQ(reader.TryLock(reader_, LockKind::kShared).state, LockState::kGranted);
}

// A reader's lock on POSIX keeps a writer that locks out until the reader
// is done; on Windows nothing is held, so the writer is never kept out.
TEST_F(FileLockTest, ReaderKeepsAWriterOutOnlyWhereItHoldsTheLock) {
  FileLock reader;
  ASSERT_EQ(reader.TryLock(reader_, LockKind::kShared).state, LockState::kGranted);
  HeldFile writable(path_, Hold::kWritingSharingAll);
  ASSERT_TRUE(writable.held());
  FileLock writer;
  EXPECT_EQ(writer.TryLock(writable.handle(), LockKind::kExclusive).state,
            HostIsWindows() ? LockState::kGranted : LockState::kBusy);
  writer.Release();
  reader.Release();
  EXPECT_EQ(writer.TryLock(writable.handle(), LockKind::kExclusive).state, LockState::kGranted);
}

// Closing another descriptor of the same file keeps the lock (a lock of the
// open file, not of the process).
TEST_F(FileLockTest, ClosingAnotherOpenOfTheFileKeepsTheLock) {
  if (HostIsWindows()) GTEST_SKIP() << "a shared lock is not held on Windows";
  FileLock reader;
  ASSERT_EQ(reader.TryLock(reader_, LockKind::kShared).state, LockState::kGranted);
  platform::CloseFile(platform::OpenForReading(path_));
  HeldFile writable(path_, Hold::kWritingSharingAll);
  ASSERT_TRUE(writable.held());
  FileLock writer;
  EXPECT_EQ(writer.TryLock(writable.handle(), LockKind::kExclusive).state, LockState::kBusy);
}

TEST_F(FileLockTest, LockingChangesNoByte) {
  FileSnapshot before = TakeSnapshot(path_);
  {
    FileLock lock;
    lock.TryLock(reader_, LockKind::kShared);
    HeldFile writable(path_, Hold::kWritingSharingAll);
    FileLock writer;
    writer.Lock(writable.handle(), LockKind::kExclusive, 1);
  }
  EXPECT_TRUE(TakeSnapshot(path_) == before);
}

TEST_F(FileLockTest, NoFileIsNoLock) {
  FileLock lock;
  EXPECT_EQ(lock.TryLock(platform::kNoFile, LockKind::kShared).state, LockState::kUnsupported);
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace quarvel::testing
