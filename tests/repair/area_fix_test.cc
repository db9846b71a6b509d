// SPDX-License-Identifier: MIT
// The fix of an area in the process, beside the runs of the program: an
// area a writer holds locked is passed over with nothing of it left open,
// so that a fix run over many busy areas does not run out of files.
#include "repair/area_fix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "platform/durable_file.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "support/host.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

class BusyReporter : public CheckReporter {
 public:
  void Found(const Finding& finding) override { codes.push_back(finding.code); }
  std::vector<FindingCode> codes;
};

TEST(AreaFixTest, AreaPassedOverForAWritersLockIsLeftWithNoFileOpen) {
  TempDir dir;
  const std::string base = dir.File("area");
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2).ActiveMsgs(5);
  ASSERT_TRUE(builder.WriteTo(base));
  // A new file a fix stopped half way left behind, so that finishing that
  // fix meets the lock too.
  ASSERT_TRUE(WriteBytes(base + ".JHR.quarvel-new", Bytes{1, 2, 3}));
  // The writer takes JAM's lock as the program does, on its own open of the
  // file: a process lock of POSIX would be dropped by the fix's closing of
  // its own open in this same process.
  std::string error;
  platform::FileHandle writer = platform::OpenForUpdate(base + ".JHR", &error);
  ASSERT_NE(writer, platform::kNoFile) << error;
  platform::FileLock writersLock;
  ASSERT_EQ(writersLock.Lock(writer, platform::LockKind::kExclusive, 0).state, platform::LockState::kGranted);

  repair::FixOptions options;
  options.waitSeconds = 0;
  options.runFolder = "run";
  // The system may keep a few handles of its own from the first wait for a
  // lock on (Wine does): the count is taken after a first round.
  std::size_t after = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    BusyReporter reporter;
    EXPECT_TRUE(repair::FinishInterruptedFix(base, options, reporter));
    EXPECT_EQ(repair::FixArea(base, options, reporter).outcome, repair::FixOutcome::kBusy);
    EXPECT_EQ(reporter.codes, (std::vector<FindingCode>{FindingCode::kAreaBusy, FindingCode::kAreaBusy}));
    if (round == 0) after = OpenHandleCount();
    EXPECT_EQ(OpenHandleCount(), after);
  }
  writersLock.Release();
  platform::CloseFile(writer);
}

}  // namespace
}  // namespace quarvel::testing
