// SPDX-License-Identifier: MIT
// The fix of one JAM area (--fix), from the lock to the new files in place.
//
// 1. JAM's lock on byte 0 of .JHR is taken exclusively, waiting as a JAM
//    writer waits; a writer that holds it longer gets the area passed over
//    (area-busy), nothing changed. It is held until the new files are in
//    place.
// 2. The area is mended (AreaMender) into new files beside the old ones
//    (NAME.JHR.quarvel-new and so on), each written whole and synced.
// 3. The new files are checked, by the standard and the deep check, beside
//    the old .JDT: they must hold no error, and every message the mending
//    kept must be in them as planned (ProveMended). Else nothing is
//    replaced: "Fix of AREA abandoned: REASON", and the new files go.
// 4. The old .JHR, .JDX and .JLR are copied to the backup folder and synced.
// 5. The journal is written and synced; then each old file is overwritten
//    in place with its new one (the parts that differ, and cut to its
//    length) and synced, .JHR last; then the journal goes, then the new
//    files.
// Steps 1 to 4 change nothing of the base and may be made ahead of the
// area's turn in a run (PrepareFix); step 5 is the swap (CommitFix). A fix
// made ready but never committed takes its new files and its backup away
// again and lets the lock go.
// The old files are overwritten rather than renamed away: a JAM writer that
// opened the base and waits for the lock then writes into the mended files,
// not into an old one that no longer is the base. A kill at any moment
// leaves the journal or none: without one the old files are untouched (or
// all new), with one the next fix of the area finishes from the new files.
#ifndef QUARVEL_REPAIR_AREA_FIX_H_
#define QUARVEL_REPAIR_AREA_FIX_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "jam/area_check.h"
#include "jam/check_reporter.h"

namespace quarvel::repair {

class BackupClaims;
class FileRemover;

struct FixOptions {
  // Everything but step 4 and 5: the changes are told, nothing replaced.
  bool dryRun = false;
  // The folder that gets a folder per run with the old files; without it,
  // "quarvel-backup" beside the base.
  std::optional<std::string> backupDir;
  // The name of this run's folder in it (the run's start time).
  std::string runFolder;
  // How long a writer's lock is waited for.
  unsigned waitSeconds = 30;
  // The area as the messages name it.
  std::string areaName;
  // The memory the check of the new files may use: the run's own, whose
  // tables have the size of its largest area already (none: its own).
  CheckScratch* scratch = nullptr;
  // The backup files the run's fixes have claimed, shared by fixes made at
  // once (none: this fix's own).
  BackupClaims* backupClaims = nullptr;
  // Who removes the new files once they are in place (none: they are
  // removed at once).
  FileRemover* remover = nullptr;
};

enum class FixOutcome {
  kFixed,         // the new files are in place
  kWouldFix,      // a dry run: they would have been
  kNothingToFix,  // the mending changes nothing
  kAbandoned,     // fix-abandoned was told; nothing replaced
  kBusy,          // area-busy was told; nothing changed
};

struct FixResult {
  FixOutcome outcome = FixOutcome::kNothingToFix;
  std::string backupPath;  // where the old files went (kFixed)
};

class Fix;

// A fix made ready up to its swap, or ended before it. It holds the lock
// from the moment the area is read until it is committed or dropped.
class PreparedFix {
 public:
  explicit PreparedFix(std::unique_ptr<Fix> fix);
  PreparedFix(PreparedFix&&) noexcept;
  PreparedFix& operator=(PreparedFix&&) noexcept;
  // Dropped uncommitted: the new files and the backup go, the base stays
  // as it was.
  ~PreparedFix();

  // Whether the swap is still to come; otherwise the outcome is known.
  bool ready() const;

 private:
  friend FixResult CommitFix(PreparedFix& prepared, CheckReporter& reporter);
  std::unique_ptr<Fix> fix_;
};

// Steps 1 to 4 of the fix of the area at `basePath`: every change found,
// and an end before the swap (area-busy, fix-abandoned, a dry run's word),
// go to `reporter` as findings.
PreparedFix PrepareFix(const std::string& basePath, const FixOptions& options, CheckReporter& reporter);

// The swap of a fix made ready, or the outcome of one that ended before it;
// what it does goes to `reporter`.
FixResult CommitFix(PreparedFix& prepared, CheckReporter& reporter);

// Mends the area at `basePath`: PrepareFix and CommitFix in one. Every
// change and the outcome go to `reporter` as findings.
FixResult FixArea(const std::string& basePath, const FixOptions& options, CheckReporter& reporter);

// The most memory a fix of an area with a .JHR of `jhrBytes` takes beyond
// that of its check.
std::size_t EstimatedMendBytes(long long jhrBytes);

// Finishes a fix of the area that was stopped half way, as its journal
// says, under the exclusive lock; removes new files a fix stopped before
// its journal left behind. Returns whether there was anything to do (told
// to `reporter`).
bool FinishInterruptedFix(const std::string& basePath, const FixOptions& options, CheckReporter& reporter);

// The environment variable that stops a fix at one of its steps, as a
// crash would, for the tests of the journal: its value is the step's number.
constexpr char kStopAtStepVariable[] = "QUARVEL_TEST_FIX_STOP_AT";
// The same for a pause of two seconds at the step, the lock held, for the
// tests of a writer waiting for the fix.
constexpr char kPauseAtStepVariable[] = "QUARVEL_TEST_FIX_PAUSE_AT";

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_AREA_FIX_H_
