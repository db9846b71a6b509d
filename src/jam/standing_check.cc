// SPDX-License-Identifier: MIT
#include "jam/standing_check.h"

#include <cstdint>

#include "jam/jam_records.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "util/fatal_stop.h"

namespace quarvel {

namespace {

// JAM: a writer that adds, changes or removes a message grows or shrinks
// the files, and one that keeps the fixed header raises ModCounter and
// changes ActiveMsgs.
class JamFormat : public StandingFormat {
 public:
  std::string LockFileName(const std::string& basePath) const override { return basePath + ".JHR"; }
  std::vector<std::string> NotedFiles(const std::string& basePath) const override {
    return {platform::ResolveNameCase(basePath + ".JHR"), platform::ResolveNameCase(basePath + ".JDX"),
            platform::ResolveNameCase(basePath + ".JDT")};
  }
  std::vector<std::uint32_t> NotedFields(platform::FileHandle jhr) const override {
    JamFixedHeader fixed;
    if (platform::ReadFileAt(jhr, 0, fixed.bytes, kFixedHeaderSize) != static_cast<long long>(kFixedHeaderSize)) {
      return {};
    }
    return {fixed.ModCounter(), fixed.ActiveMsgs()};
  }
  AreaResult Check(const std::string& basePath, platform::FileHandle jhr, const CheckOptions& options,
                   CheckReporter& reporter, CheckScratch* scratch) const override {
    if (jhr == platform::kNoFile) return CheckArea(basePath, options, reporter, scratch);
    return CheckArea(basePath, jhr, options, reporter, scratch);
  }
  AreaResult Unread(const std::string& basePath) const override {
    AreaResult result;
    result.jhrName = basePath + ".JHR";
    result.jdxName = basePath + ".JDX";
    result.jdtName = basePath + ".JDT";
    return result;
  }
  std::size_t EstimatedBytes(const std::string& basePath, const CheckOptions& options) const override {
    return EstimatedCheckBytes(platform::FileSizeByName(basePath + ".JHR"), options.deep);
  }
};

// What a writer changes, as the format says: the files' sizes and the
// header's fields.
struct AreaState {
  std::vector<long long> sizes;
  std::vector<std::uint32_t> fields;
  bool operator==(const AreaState&) const = default;
};

// By name, so that a file put in the place of another (a packer's new
// file) counts as a change too.
AreaState NoteState(const StandingFormat& format, const std::vector<std::string>& files,
                    platform::FileHandle lockFile) {
  AreaState state;
  state.sizes.reserve(files.size());
  for (const std::string& file : files) state.sizes.push_back(platform::FileSizeByName(file));
  state.fields = format.NotedFields(lockFile);
  return state;
}

const std::string& AreaName(const std::string& basePath, const CheckOptions& options) {
  return options.areaName.empty() ? basePath : options.areaName;
}

// The record of a check that ends in one notice, before any file is read.
AreaResult RecordNotice(const StandingFormat& format, const std::string& basePath, const Finding& notice,
                        CheckReporter& record) {
  AreaResult result = format.Unread(basePath);
  ScanProgress progress;
  record.ScanStarted(progress);
  record.Found(notice);
  record.ScanEnded();
  return result;
}

// The area a writer held locked, passed over with its notice; or, when the
// wait for the lock ended because the run was interrupted, the
// interruption, with no word about the writer.
AreaResult PassOverBusy(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                        const platform::LockOutcome& outcome, CheckReporter& record) {
  if (options.interruption != nullptr) {
    if (int signal = options.interruption()) {
      AreaResult result = format.Unread(basePath);
      result.status = fatal_stops::Interrupted(signal);
      return result;
    }
  }
  return RecordNotice(format, basePath, findings::AreaBusy(AreaName(basePath, options), outcome.holderPid), record);
}

// Opens the lock file and takes the lock on it for reading, as `options`
// says to wait. Returns false with the lock's outcome when a writer still
// holds it.
bool OpenLocked(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                platform::FileHandle* lockFile, platform::FileLock* lock, platform::LockOutcome* outcome) {
  *lockFile = platform::OpenForReading(format.LockFileName(basePath));
  if (*lockFile == platform::kNoFile) return true;  // the check says it cannot open it
  *outcome = lock->Lock(*lockFile, platform::LockKind::kShared, options.waitSeconds, options.interruption);
  if (outcome->state != platform::LockState::kBusy) return true;
  platform::CloseFile(*lockFile);
  *lockFile = platform::kNoFile;
  return false;
}

}  // namespace

const StandingFormat& JamStandingFormat() {
  static const JamFormat format;
  return format;
}

AreaResult StandingCheck(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                         RecordedCheck& record, CheckScratch* scratch) {
  for (unsigned checks = 1;; ++checks) {
    record.Clear();
    platform::FileHandle lockFile = platform::kNoFile;
    platform::FileLock lock;
    platform::LockOutcome outcome;
    if (!OpenLocked(format, basePath, options, &lockFile, &lock, &outcome)) {
      return PassOverBusy(format, basePath, options, outcome, record);
    }
    if (lockFile == platform::kNoFile) return format.Check(basePath, lockFile, options, record, scratch);

    const std::vector<std::string> files = format.NotedFiles(basePath);
    AreaState before = NoteState(format, files, lockFile);
    AreaResult result = format.Check(basePath, lockFile, options, record, scratch);
    AreaState after = NoteState(format, files, lockFile);
    lock.Release();
    platform::CloseFile(lockFile);
    // An interrupted check is not tried again, changes or not.
    if (before == after || result.status.code() == StatusCode::kInterrupted) return result;
    if (checks == kMostChecksOfAChangingArea) {
      record.Clear();
      return RecordNotice(format, basePath, findings::AreaChanged(AreaName(basePath, options), checks), record);
    }
  }
}

AreaResult StandingCheck(const std::string& basePath, const CheckOptions& options, RecordedCheck& record,
                         CheckScratch* scratch) {
  return StandingCheck(JamStandingFormat(), basePath, options, record, scratch);
}

AreaResult CheckAreaInTurn(const StandingFormat& format, const std::string& basePath, const CheckOptions& options,
                           CheckReporter& reporter, CheckScratch* scratch, std::size_t recordBytes) {
  RecordedCheck record(recordBytes);
  AreaResult result = StandingCheck(format, basePath, options, record, scratch);
  if (!record.overflowed()) {
    record.Replay(reporter);
    return result;
  }
  record.Clear();
  platform::FileHandle lockFile = platform::kNoFile;
  platform::FileLock lock;
  platform::LockOutcome outcome;
  if (!OpenLocked(format, basePath, options, &lockFile, &lock, &outcome)) {
    return PassOverBusy(format, basePath, options, outcome, reporter);
  }
  result = format.Check(basePath, lockFile, options, reporter, scratch);
  if (lockFile != platform::kNoFile) {
    lock.Release();
    platform::CloseFile(lockFile);
  }
  return result;
}

AreaResult CheckAreaInTurn(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           CheckScratch* scratch, std::size_t recordBytes) {
  return CheckAreaInTurn(JamStandingFormat(), basePath, options, reporter, scratch, recordBytes);
}

}  // namespace quarvel
