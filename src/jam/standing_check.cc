// SPDX-License-Identifier: MIT
#include "jam/standing_check.h"

#include <cstdint>

#include "jam/jam_records.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "util/fatal_stop.h"

namespace quarvel {

namespace {

// What a writer changes when it adds, changes or removes a message: the
// files grow or shrink, and a writer that keeps the fixed header raises
// ModCounter and changes ActiveMsgs.
struct AreaState {
  long long jhrSize = -1;
  long long jdxSize = -1;
  long long jdtSize = -1;
  bool fixedRead = false;
  std::uint32_t modCounter = 0;
  std::uint32_t activeMsgs = 0;
  bool operator==(const AreaState&) const = default;
};

// The area's files by the names they have on disk, found once per check.
struct AreaFiles {
  std::string jhr;
  std::string jdx;
  std::string jdt;
};

// By name, so that a file put in the place of another (a packer's new .JHR)
// counts as a change too.
AreaState NoteState(const AreaFiles& files, platform::FileHandle jhr) {
  AreaState state;
  state.jhrSize = platform::FileSizeByName(files.jhr);
  state.jdxSize = platform::FileSizeByName(files.jdx);
  state.jdtSize = platform::FileSizeByName(files.jdt);
  JamFixedHeader fixed;
  if (platform::ReadFileAt(jhr, 0, fixed.bytes, kFixedHeaderSize) == static_cast<long long>(kFixedHeaderSize)) {
    state.fixedRead = true;
    state.modCounter = fixed.ModCounter();
    state.activeMsgs = fixed.ActiveMsgs();
  }
  return state;
}

const std::string& AreaName(const std::string& basePath, const CheckOptions& options) {
  return options.areaName.empty() ? basePath : options.areaName;
}

// The record of a check that ends in one notice, before any file is read.
AreaResult RecordNotice(const std::string& basePath, const Finding& notice, CheckReporter& record) {
  AreaResult result;
  result.jhrName = basePath + ".JHR";
  result.jdxName = basePath + ".JDX";
  result.jdtName = basePath + ".JDT";
  ScanProgress progress;
  record.ScanStarted(progress);
  record.Found(notice);
  record.ScanEnded();
  return result;
}

// The area a writer held locked, passed over with its notice; or, when the
// wait for the lock ended because the run was interrupted, the
// interruption, with no word about the writer.
AreaResult PassOverBusy(const std::string& basePath, const CheckOptions& options,
                        const platform::LockOutcome& outcome, CheckReporter& record) {
  if (options.interruption != nullptr) {
    if (int signal = options.interruption()) {
      AreaResult result;
      result.jhrName = basePath + ".JHR";
      result.jdxName = basePath + ".JDX";
      result.jdtName = basePath + ".JDT";
      result.status = fatal_stops::Interrupted(signal);
      return result;
    }
  }
  return RecordNotice(basePath, findings::AreaBusy(AreaName(basePath, options), outcome.holderPid), record);
}

// Opens .JHR and takes JAM's lock on it for reading, as `options` says to
// wait. Returns false with the lock's outcome when a writer still holds it.
bool OpenLocked(const std::string& basePath, const CheckOptions& options, platform::FileHandle* jhr,
                platform::FileLock* lock, platform::LockOutcome* outcome) {
  *jhr = platform::OpenForReading(basePath + ".JHR");
  if (*jhr == platform::kNoFile) return true;  // the check says it cannot open it
  *outcome = lock->Lock(*jhr, platform::LockKind::kShared, options.waitSeconds, options.interruption);
  if (outcome->state != platform::LockState::kBusy) return true;
  platform::CloseFile(*jhr);
  *jhr = platform::kNoFile;
  return false;
}

}  // namespace

AreaResult StandingCheck(const std::string& basePath, const CheckOptions& options, RecordedCheck& record,
                         CheckScratch* scratch) {
  for (unsigned checks = 1;; ++checks) {
    record.Clear();
    platform::FileHandle jhr = platform::kNoFile;
    platform::FileLock lock;
    platform::LockOutcome outcome;
    if (!OpenLocked(basePath, options, &jhr, &lock, &outcome)) {
      return PassOverBusy(basePath, options, outcome, record);
    }
    if (jhr == platform::kNoFile) return CheckArea(basePath, options, record, scratch);

    AreaFiles files{platform::ResolveNameCase(basePath + ".JHR"), platform::ResolveNameCase(basePath + ".JDX"),
                    platform::ResolveNameCase(basePath + ".JDT")};
    AreaState before = NoteState(files, jhr);
    AreaResult result = CheckArea(basePath, jhr, options, record, scratch);
    AreaState after = NoteState(files, jhr);
    lock.Release();
    platform::CloseFile(jhr);
    // An interrupted check is not tried again, changes or not.
    if (before == after || result.status.code() == StatusCode::kInterrupted) return result;
    if (checks == kMostChecksOfAChangingArea) {
      record.Clear();
      return RecordNotice(basePath, findings::AreaChanged(AreaName(basePath, options), checks), record);
    }
  }
}

AreaResult CheckAreaInTurn(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           CheckScratch* scratch, std::size_t recordBytes) {
  RecordedCheck record(recordBytes);
  AreaResult result = StandingCheck(basePath, options, record, scratch);
  if (!record.overflowed()) {
    record.Replay(reporter);
    return result;
  }
  record.Clear();
  platform::FileHandle jhr = platform::kNoFile;
  platform::FileLock lock;
  platform::LockOutcome outcome;
  if (!OpenLocked(basePath, options, &jhr, &lock, &outcome)) {
    return PassOverBusy(basePath, options, outcome, reporter);
  }
  if (jhr == platform::kNoFile) return CheckArea(basePath, options, reporter, scratch);
  result = CheckArea(basePath, jhr, options, reporter, scratch);
  lock.Release();
  platform::CloseFile(jhr);
  return result;
}

}  // namespace quarvel
