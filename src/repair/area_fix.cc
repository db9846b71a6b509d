// SPDX-License-Identifier: MIT
#include "repair/area_fix.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "jam/area_check.h"
#include "jam/finding.h"
#include "jam/jam_format.h"
#include "platform/durable_file.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/system.h"
#include "repair/area_mender.h"
#include "repair/backup_claims.h"
#include "repair/file_remover.h"
#include "repair/file_sink.h"
#include "repair/fix_journal.h"
#include "repair/mend_proof.h"
#include "util/format.h"

namespace quarvel::repair {

namespace {

// Bytes copied from file to file in one piece.
constexpr std::size_t kCopyBytes = 1 << 20;
// The piece an old file is compared with its new one in, and written in
// where they differ: a page of the file cache.
constexpr std::size_t kCompareBytes = 4096;

// The steps of a fix a test may stop it at.
enum Step {
  kNewFilesWritten = 1,
  kNewFilesChecked,
  kBackupMade,
  kJournalWritten,
  kIndexReplaced,
  kLastreadReplaced,
  kHeadersReplaced,
  kNewFilesRemoved,
  kJournalRemoved,
};

// A test that stops the fix at `step` (kStopAtStepVariable) gets the
// process ended here as a crash would end it; one that pauses it there
// (kPauseAtStepVariable) gets two seconds with the lock held.
void StopHereForTest(Step step) {
  static const char* stopAt = std::getenv(kStopAtStepVariable);
  static const char* pauseAt = std::getenv(kPauseAtStepVariable);
  if (stopAt != nullptr && std::atoi(stopAt) == static_cast<int>(step)) platform::EndProcessAbruptly();
  if (pauseAt != nullptr && std::atoi(pauseAt) == static_cast<int>(step)) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

class Closer {
 public:
  explicit Closer(platform::FileHandle& file) : file_(file) {}
  ~Closer() {
    if (file_ != platform::kNoFile) platform::CloseFile(file_);
  }

 private:
  platform::FileHandle& file_;
};

std::string BaseName(const std::string& path) { return path.substr(platform::DirectoryOf(path).size()); }

std::string NewFileName(const std::string& oldFile) { return oldFile + ".quarvel-new"; }

// Copies the whole of `from` to the empty file `to` and syncs it.
bool CopyInto(platform::FileHandle from, platform::FileHandle to, std::uint64_t length, std::string* error) {
  std::vector<std::uint8_t> buffer(kCopyBytes);
  for (std::uint64_t at = 0; at < length;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBytes, length - at));
    if (platform::ReadFileAt(from, at, buffer.data(), piece) != static_cast<long long>(piece)) {
      *error = "a file cannot be read back";
      return false;
    }
    if (!platform::WriteFileAt(to, at, buffer.data(), piece, error)) return false;
    at += piece;
  }
  return platform::SyncFile(to, error);
}

// Makes `to` hold the `length` bytes of `from`: the pages that differ are
// written, the file is cut to the length and synced. A mending mostly
// changes a few fields (the fixed header's counters, some headers' links),
// so most pages of an old file stay as they are, and the copy in place
// writes little. Made twice (a fix finished from its journal), it writes
// nothing the second time; it syncs all the same, since the bytes found
// there may be those of a fix that was stopped before it synced them.
bool OverwriteChanged(platform::FileHandle from, platform::FileHandle to, std::uint64_t length, std::string* error) {
  std::vector<std::uint8_t> wanted(kCopyBytes);
  std::vector<std::uint8_t> there(kCopyBytes);
  for (std::uint64_t at = 0; at < length;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBytes, length - at));
    if (platform::ReadFileAt(from, at, wanted.data(), piece) != static_cast<long long>(piece)) {
      *error = "a file cannot be read back";
      return false;
    }
    // Past the old file's end (a read that ends short) everything differs.
    long long read = platform::ReadFileAt(to, at, there.data(), piece);
    std::size_t comparable = read > 0 ? static_cast<std::size_t>(read) : 0;
    // Runs of differing pages are written in one go; the page past the
    // piece's end ends the last run.
    std::size_t runStart = piece;
    for (std::size_t page = 0;; page += kCompareBytes) {
      const bool inPiece = page < piece;
      const std::size_t pageEnd = inPiece ? std::min(page + kCompareBytes, piece) : piece;
      const bool differs = inPiece && (pageEnd > comparable ||
                                       std::memcmp(wanted.data() + page, there.data() + page, pageEnd - page) != 0);
      if (differs && runStart == piece) runStart = page;
      if (!differs && runStart != piece) {
        const std::size_t runEnd = inPiece ? page : piece;
        if (!platform::WriteFileAt(to, at + runStart, wanted.data() + runStart, runEnd - runStart, error)) return false;
        runStart = piece;
      }
      if (!inPiece) break;
    }
    at += piece;
  }
  if (platform::FileLength(to) != static_cast<long long>(length) && !platform::SetFileLength(to, length, error)) {
    return false;
  }
  return platform::SyncFile(to, error);
}

// Copies the file `from` to the new file `to` and syncs it.
bool CopyFile(const std::string& from, const std::string& to, std::string* error) {
  platform::FileHandle in = platform::OpenForReading(from);
  if (in == platform::kNoFile) {
    *error = "cannot read " + from;
    return false;
  }
  Closer closeIn(in);
  long long length = platform::FileLength(in);
  platform::FileHandle out = platform::CreateForWriting(to, error);
  if (out == platform::kNoFile || length < 0) return false;
  Closer closeOut(out);
  return CopyInto(in, out, static_cast<std::uint64_t>(length), error);
}

// The new files of a fix and the old ones they replace.
struct Replacement {
  std::string newFile;
  std::string oldFile;
  std::uint64_t length = 0;
  Step replaced = kIndexReplaced;  // the step its copy in place ends
};

void RemoveNewFiles(const std::vector<Replacement>& files, FileRemover* remover) {
  for (const Replacement& file : files) {
    if (remover != nullptr) {
      remover->Remove(file.newFile);
    } else {
      platform::RemoveFile(file.newFile);
    }
  }
}

// Overwrites each old file with its new one, .JHR (through `jhr`, which
// holds the lock) last. The journal names them in this order.
bool PutInPlace(const std::vector<Replacement>& files, platform::FileHandle jhr, const std::string& jhrName,
                std::string* error) {
  for (const Replacement& file : files) {
    platform::FileHandle from = platform::OpenForReading(file.newFile);
    if (from == platform::kNoFile) {
      *error = "cannot read " + file.newFile;
      return false;
    }
    Closer closeFrom(from);
    const bool isJhr = file.oldFile == jhrName;
    platform::FileHandle to = isJhr ? jhr : platform::OpenForUpdate(file.oldFile, error);
    if (to == platform::kNoFile) return false;
    bool ok = OverwriteChanged(from, to, file.length, error);
    if (!isJhr) platform::CloseFile(to);
    if (!ok) return false;
    StopHereForTest(file.replaced);
  }
  return true;
}

// Opens .JHR for writing and takes JAM's lock on it exclusively.
bool OpenLocked(const std::string& jhrName, unsigned waitSeconds, platform::FileHandle* jhr, platform::FileLock* lock,
                platform::LockOutcome* outcome, std::string* error) {
  *jhr = platform::OpenForUpdate(jhrName, error);
  if (*jhr == platform::kNoFile) return false;
  *outcome = lock->Lock(*jhr, platform::LockKind::kExclusive, waitSeconds);
  return outcome->state != platform::LockState::kBusy;
}

}  // namespace

class Fix {
 public:
  Fix(const std::string& basePath, const FixOptions& options) : basePath_(basePath), options_(options) {
    area_ = options.areaName.empty() ? basePath : options.areaName;
    jhrName_ = platform::ResolveNameCase(basePath + ".JHR");
    jdxName_ = platform::ResolveNameCase(basePath + ".JDX");
    jdtName_ = platform::ResolveNameCase(basePath + ".JDT");
    jlrName_ = platform::ResolveNameCase(basePath + ".JLR");
  }
  // A fix made ready and not committed leaves the base as it was.
  ~Fix() {
    if (ready_) {
      RemoveNewFiles(replacements_, nullptr);
      RemoveBackup();
    }
    lock_.Release();
    if (jhr_ != platform::kNoFile) platform::CloseFile(jhr_);
  }
  Fix(const Fix&) = delete;
  Fix& operator=(const Fix&) = delete;

  void Prepare(CheckReporter& reporter);
  FixResult Commit(CheckReporter& reporter);
  bool Finish(CheckReporter& reporter);
  bool ready() const { return ready_; }

 private:
  void Abandon(const std::string& reason, CheckReporter& reporter) {
    RemoveNewFiles(replacements_, nullptr);
    replacements_.clear();
    RemoveBackup();
    reporter.Found(findings::FixAbandoned(area_, reason));
    result_ = FixResult{FixOutcome::kAbandoned, ""};
  }
  bool Lock(CheckReporter& reporter);
  bool ReadLastread(AreaFiles& files, std::string* reason);
  bool WriteNewFiles(AreaMender& mender, std::string* reason);
  bool CheckNewFiles(const AreaMender& mender, std::string* reason);
  bool MakeBackup(std::string* reason);
  BackupClaims& claims();
  bool MakeBackupFolder(const std::string& path, std::string* reason);
  void RemoveBackup();

  std::string basePath_;
  FixOptions options_;
  std::string area_;
  std::string jhrName_, jdxName_, jdtName_, jlrName_;
  platform::FileHandle jhr_ = platform::kNoFile;
  platform::FileLock lock_;
  std::vector<Replacement> replacements_;
  // The backup: its folder, the names of the old files in it, and the
  // claims on them when they are shared.
  std::string backupPath_;
  std::vector<std::string> backupNames_;
  BackupClaims ownClaims_;
  // What MakeBackup made, for a fix given up or dropped to take away again:
  // the copies (whole or cut short by a full disk) and the folders that
  // were not there before, outermost first.
  std::vector<std::string> backupCopies_;
  std::vector<std::string> backupFolders_;
  // Whether the new files are written, checked and backed up, waiting for
  // the swap; otherwise result_ is the outcome.
  bool ready_ = false;
  FixResult result_;
};

bool Fix::Lock(CheckReporter& reporter) {
  platform::LockOutcome outcome;
  std::string error;
  if (!OpenLocked(jhrName_, options_.waitSeconds, &jhr_, &lock_, &outcome, &error)) {
    if (jhr_ == platform::kNoFile) {
      Abandon("cannot open " + jhrName_ + " for writing: " + error, reporter);
    } else {
      // Passed over: nothing of the area stays open.
      platform::CloseFile(jhr_);
      jhr_ = platform::kNoFile;
      reporter.Found(findings::AreaBusy(area_, outcome.holderPid));
      result_ = FixResult{FixOutcome::kBusy, ""};
    }
    return false;
  }
  return true;
}

bool Fix::WriteNewFiles(AreaMender& mender, std::string* reason) {
  std::string error;
  replacements_.push_back(Replacement{NewFileName(jdxName_), jdxName_, 0, kIndexReplaced});
  if (mender.lastread()) replacements_.push_back(Replacement{NewFileName(jlrName_), jlrName_, 0, kLastreadReplaced});
  replacements_.push_back(Replacement{NewFileName(jhrName_), jhrName_, 0, kHeadersReplaced});
  for (Replacement& file : replacements_) {
    platform::FileHandle out = platform::CreateForWriting(file.newFile, &error);
    if (out == platform::kNoFile) {
      *reason = "cannot write " + file.newFile + ": " + error;
      return false;
    }
    Closer closeOut(out);
    FileSink sink(out);
    bool ok = true;
    if (file.oldFile == jhrName_) {
      ok = mender.WriteHeaders(sink, reason);
    } else {
      const std::vector<std::uint8_t>& bytes = file.oldFile == jdxName_ ? mender.index() : *mender.lastread();
      ok = sink.Write(bytes.data(), bytes.size());
    }
    if (ok) ok = sink.Finish();
    if (!ok) {
      if (!sink.error().empty()) *reason = "cannot write " + file.newFile + ": " + sink.error();
      return false;
    }
    long long length = platform::FileLength(out);
    file.length = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  }
  return platform::SyncDirectory(platform::DirectoryOf(jhrName_), reason);
}

// Errors in the new files, or messages not as planned, give the fix up.
bool Fix::CheckNewFiles(const AreaMender& mender, std::string* reason) {
  class ErrorCollector : public CheckReporter {
   public:
    void Found(const Finding& finding) override {
      if (finding.severity == Severity::kError && first.empty()) first = finding.lines.front();
      if (finding.severity == Severity::kError) ++errors;
    }
    std::string first;
    unsigned errors = 0;
  } collector;
  AreaFileNames names{NewFileName(jhrName_), NewFileName(jdxName_), jdtName_,
                      mender.lastread() ? NewFileName(jlrName_) : jlrName_, basePath_};
  CheckOptions options;
  options.deep = true;
  options.messageLimit = 0;
  AreaResult result = CheckArea(names, platform::kNoFile, options, collector, options_.scratch);
  if (!result.status.ok()) {
    *reason = "the check of the new files stopped: " + result.status.message();
    return false;
  }
  if (collector.errors != 0) {
    *reason = "the new files still have errors (" + collector.first + ")";
    return false;
  }
  platform::FileHandle newJhr = platform::OpenForReading(names.jhr);
  platform::FileHandle newJdx = platform::OpenForReading(names.jdx);
  Closer closeJhr(newJhr);
  Closer closeJdx(newJdx);
  if (newJhr == platform::kNoFile || newJdx == platform::kNoFile) {
    *reason = "the new files cannot be read back";
    return false;
  }
  return ProveMended(mender, jhr_, newJhr, newJdx, reason);
}

BackupClaims& Fix::claims() { return options_.backupClaims != nullptr ? *options_.backupClaims : ownClaims_; }

bool Fix::MakeBackupFolder(const std::string& path, std::string* reason) {
  bool made = false;
  std::string error;
  if (!claims().MakeFolder(path, &made, &error)) {
    *reason = "cannot make the backup folder " + path + ": " + error;
    return false;
  }
  if (made) backupFolders_.push_back(path);
  return true;
}

// A backup of a fix that was given up, or dropped before its swap, holds
// nothing anybody needs, and a copy a full disk cut short would pass for
// the old file. A folder another fix of the run has claimed files in stays.
void Fix::RemoveBackup() {
  for (const std::string& copy : backupCopies_) platform::RemoveFile(copy);
  claims().Release(backupPath_, backupNames_,
                   std::vector<std::string>(backupFolders_.rbegin(), backupFolders_.rend()));
  backupCopies_.clear();
  backupFolders_.clear();
  backupNames_.clear();
}

bool Fix::MakeBackup(std::string* reason) {
  std::string root = options_.backupDir ? *options_.backupDir : platform::DirectoryOf(jhrName_) + "quarvel-backup";
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  std::string error;
  if (!MakeBackupFolder(root, reason)) return false;
  std::vector<std::string> originals{jhrName_, jdxName_};
  if (platform::FileSizeByName(jlrName_) >= 0) originals.push_back(jlrName_);
  std::vector<std::string> names;
  for (const std::string& original : originals) names.push_back(BaseName(original));
  // The run's folder; where it holds this area's files already (a run of
  // the same second that was stopped, or another area of this run with
  // files of the same names), the next free one after it.
  for (int attempt = 1;; ++attempt) {
    backupPath_ = root + "/" + options_.runFolder;
    if (attempt > 1) backupPath_ += FormatMessage("-%d", attempt);
    if (claims().Claim(backupPath_, names)) break;
  }
  backupNames_ = names;
  if (!MakeBackupFolder(backupPath_, reason)) return false;
  for (const std::string& original : originals) {
    backupCopies_.push_back(backupPath_ + "/" + BaseName(original));
    if (!CopyFile(original, backupCopies_.back(), &error)) {
      *reason = "cannot back up " + original + ": " + error;
      return false;
    }
  }
  if (!platform::SyncDirectory(backupPath_, &error) || !platform::SyncDirectory(root, &error)) {
    *reason = "cannot sync the backup folder: " + error;
    return false;
  }
  return true;
}

bool Fix::ReadLastread(AreaFiles& files, std::string* reason) {
  long long jlrSize = platform::FileSizeByName(jlrName_);
  if (jlrSize < 0) return true;
  platform::FileHandle jlr = platform::OpenForReading(jlrName_);
  Closer closeJlr(jlr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(jlrSize));
  if (jlr == platform::kNoFile || platform::ReadFile(jlr, bytes.data(), bytes.size()) != jlrSize) {
    *reason = "cannot read " + jlrName_;
    return false;
  }
  files.jlr = std::move(bytes);
  return true;
}

void Fix::Prepare(CheckReporter& reporter) {
  if (!Lock(reporter)) return;

  AreaFiles files;
  files.jhr = jhr_;
  files.jdx = platform::OpenForReading(jdxName_);
  Closer closeJdx(files.jdx);
  if (files.jdx == platform::kNoFile) return Abandon("cannot open " + jdxName_, reporter);
  files.jhrName = jhrName_;
  files.jdxName = jdxName_;
  files.jlrName = jlrName_;
  long long jdt = platform::FileSizeByName(jdtName_);
  files.jdtFound = jdt >= 0;
  files.jdtSize = jdt >= 0 ? static_cast<std::uint64_t>(jdt) : 0;
  std::string reason;
  if (!ReadLastread(files, &reason)) return Abandon(reason, reporter);

  AreaMender mender;
  if (!mender.Plan(files, &reason)) return Abandon(reason, reporter);
  if (!mender.changed()) {
    reporter.Found(findings::FixAbandoned(area_, "the errors are none the fix can mend"));
    result_ = FixResult{FixOutcome::kNothingToFix, ""};
    return;
  }
  if (!WriteNewFiles(mender, &reason)) return Abandon(reason, reporter);
  StopHereForTest(kNewFilesWritten);
  if (!CheckNewFiles(mender, &reason)) return Abandon(reason, reporter);
  StopHereForTest(kNewFilesChecked);

  for (const Finding& change : mender.changes()) reporter.Found(options_.dryRun ? findings::AsDryRun(change) : change);
  if (options_.dryRun) {
    RemoveNewFiles(replacements_, nullptr);
    replacements_.clear();
    reporter.Found(findings::FixDryRun(area_, static_cast<std::uint32_t>(mender.changes().size())));
    result_ = FixResult{FixOutcome::kWouldFix, ""};
    return;
  }

  if (!MakeBackup(&reason)) return Abandon(reason, reporter);
  StopHereForTest(kBackupMade);
  ready_ = true;
}

FixResult Fix::Commit(CheckReporter& reporter) {
  if (!ready_) return result_;
  ready_ = false;
  FixJournal journal;
  journal.backupDir = backupPath_;
  for (const Replacement& file : replacements_) journal.files.push_back({file.length, file.newFile, file.oldFile});
  std::string error;
  const std::string journalName = JournalName(basePath_);
  if (!WriteJournal(journalName, journal, &error)) {
    platform::RemoveFile(journalName);
    Abandon("cannot write the journal " + journalName + ": " + error, reporter);
    return result_;
  }
  StopHereForTest(kJournalWritten);
  if (!PutInPlace(replacements_, jhr_, jhrName_, &error)) {
    // The journal stays: the next fix of the area finishes from the new
    // files, which are whole and checked.
    reporter.Found(findings::FixAbandoned(area_, "replacing the old files failed (" + error +
                                                     "); the next fix of the area finishes it from " + journalName));
    result_ = FixResult{FixOutcome::kAbandoned, ""};
    return result_;
  }
  // Once the journal is gone a new file left behind is only a leftover the
  // next fix of the area removes, so the new files go after it.
  platform::RemoveFile(journalName);
  platform::SyncDirectory(platform::DirectoryOf(jhrName_), &error);
  StopHereForTest(kJournalRemoved);
  RemoveNewFiles(replacements_, options_.remover);
  StopHereForTest(kNewFilesRemoved);
  reporter.Found(findings::FixDone(area_, backupPath_));
  result_ = FixResult{FixOutcome::kFixed, backupPath_};
  return result_;
}

bool Fix::Finish(CheckReporter& reporter) {
  const std::string journalName = JournalName(basePath_);
  FixJournal journal;
  JournalState state = ReadJournal(journalName, &journal);
  const std::vector<std::string> leftovers{NewFileName(jhrName_), NewFileName(jdxName_), NewFileName(jlrName_)};
  bool anyLeftover = false;
  for (const std::string& file : leftovers) anyLeftover = anyLeftover || platform::PathExists(file);
  if (state == JournalState::kNone && !anyLeftover) return false;
  if (!Lock(reporter)) return true;
  std::string error;
  if (state == JournalState::kWhole) {
    // Every new file still there was not yet removed: all of them are put
    // in place again (those already copied get the same bytes once more).
    // None left means the copies were all made.
    std::vector<Replacement> files;
    bool all = true;
    for (const JournalFile& file : journal.files) {
      all = all && platform::FileSizeByName(file.newFile) == static_cast<long long>(file.length);
      files.push_back(Replacement{file.newFile, file.oldFile, file.length, kIndexReplaced});
    }
    if (all && !PutInPlace(files, jhr_, jhrName_, &error)) {
      reporter.Found(findings::FixAbandoned(area_, "finishing the fix from " + journalName + " failed: " + error));
      return true;
    }
    reporter.Found(findings::FixFinished(area_, journal.backupDir));
  }
  platform::RemoveFile(journalName);
  platform::SyncDirectory(platform::DirectoryOf(jhrName_), &error);
  for (const std::string& file : leftovers) platform::RemoveFile(file);
  return true;
}

PreparedFix::PreparedFix(std::unique_ptr<Fix> fix) : fix_(std::move(fix)) {}
PreparedFix::PreparedFix(PreparedFix&&) noexcept = default;
PreparedFix& PreparedFix::operator=(PreparedFix&&) noexcept = default;
PreparedFix::~PreparedFix() = default;

bool PreparedFix::ready() const { return fix_ != nullptr && fix_->ready(); }

PreparedFix PrepareFix(const std::string& basePath, const FixOptions& options, CheckReporter& reporter) {
  auto fix = std::make_unique<Fix>(basePath, options);
  fix->Prepare(reporter);
  return PreparedFix(std::move(fix));
}

FixResult CommitFix(PreparedFix& prepared, CheckReporter& reporter) {
  if (prepared.fix_ == nullptr) return FixResult{};
  return prepared.fix_->Commit(reporter);
}

FixResult FixArea(const std::string& basePath, const FixOptions& options, CheckReporter& reporter) {
  PreparedFix prepared = PrepareFix(basePath, options, reporter);
  return CommitFix(prepared, reporter);
}

bool FinishInterruptedFix(const std::string& basePath, const FixOptions& options, CheckReporter& reporter) {
  Fix fix(basePath, options);
  return fix.Finish(reporter);
}

std::size_t EstimatedMendBytes(long long jhrBytes) {
  // Per header: what the walk found (its offsets, lengths and CRCs), its
  // number and links, the references to its texts, two index records, each
  // table counted at twice its bytes while it grows; and the buffers.
  constexpr std::size_t kPerHeader = 2 * (48 + 16 + 16 + 16);
  constexpr std::size_t kBuffers = 4u << 20;
  const std::uint64_t headers = jhrBytes > 0 ? static_cast<std::uint64_t>(jhrBytes) / kMessageHeaderSize + 1 : 1;
  return static_cast<std::size_t>(std::min<std::uint64_t>(kBuffers + headers * kPerHeader, SIZE_MAX));
}

}  // namespace quarvel::repair
