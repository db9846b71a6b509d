// SPDX-License-Identifier: MIT
// JAM's lock: byte 0 of an area's .JHR. A writer locks it exclusively while
// it changes the area; a reader that wants a consistent picture waits until
// no writer holds it. These are advisory byte-range locks on POSIX (fcntl)
// and mandatory ones on Windows (LockFileEx), so the two systems differ in
// what a shared lock does:
//
// - POSIX: a shared (read) lock on byte 0 is taken and held until it is
//   released, so a writer that locks as JAM asks waits for the check. Where
//   the system has open-file-description locks (Linux), those are used: they
//   belong to the one open file, so closing another descriptor of the same
//   file, or a second lock of the same process, never drops or changes it.
//   They conflict with the process locks other programs take (CrashMail's
//   F_SETLK F_WRLCK) as process locks do.
// - Windows: a lock held there keeps every other process from writing the
//   byte, and a writer that writes without locking first would get an error.
//   So a shared lock is only a probe: a shared LockFileEx that fails at once
//   when a writer holds the byte, and is released at once when it was
//   granted. Nothing stays held. An exclusive lock is held.
//
// Taking or probing a lock never changes a byte of the file.
#ifndef QUARVEL_PLATFORM_FILE_LOCK_H_
#define QUARVEL_PLATFORM_FILE_LOCK_H_

#include "platform/file.h"

namespace quarvel::platform {

enum class LockKind {
  kShared,     // a reader's; the file needs read access
  kExclusive,  // a writer's; the file needs write access
};

enum class LockState {
  kGranted,      // no conflicting lock: the lock is held (see above for a
                 // shared one on Windows)
  kBusy,         // another holds a conflicting lock
  kUnsupported,  // the system cannot lock this file (a file system without
                 // locks, say): nobody can be told apart from nobody
};

struct LockOutcome {
  LockState state = LockState::kUnsupported;
  // The process that holds the conflicting lock, where the system says
  // (POSIX, for a process lock); 0 when it is not known.
  long long holderPid = 0;
};

// How often a waiting lock is tried again.
constexpr int kLockRetryMilliseconds = 50;

// Byte 0 of one open file, locked while the object holds it; released by
// Release or when the object goes. The file handle is not owned: it must
// stay open while the lock is held.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Tries once, without waiting. A lock this object already holds is
  // released first.
  LockOutcome TryLock(FileHandle file, LockKind kind);

  // Tries, and while another holds a conflicting lock tries again every
  // kLockRetryMilliseconds until `waitSeconds` have passed (0: once only)
  // or `interrupted` returns a signal number (by default the run's own,
  // platform/interrupt.h): an interrupted run does not wait on. The outcome
  // of the last try; its holder is the last one seen.
  LockOutcome Lock(FileHandle file, LockKind kind, unsigned waitSeconds, int (*interrupted)() = nullptr);

  // Gives the lock up; nothing when none is held.
  void Release();

  // Whether a lock is held now (never for a shared one on Windows).
  bool held() const { return file_ != kNoFile; }

 private:
  FileHandle file_ = kNoFile;  // the file whose byte 0 is held
};

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_FILE_LOCK_H_
