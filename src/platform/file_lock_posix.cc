// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"

namespace quarvel::platform {

namespace {

// Open-file-description locks where the system has them, else the process
// locks of POSIX. Both conflict with the process locks of other programs.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock ByteZero(short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  lock.l_pid = 0;  // open-file-description locks require 0
  return lock;
}

// The process holding a lock that conflicts with `type`, or 0 when none is
// known: a lock of an open file description has no process (-1), and the
// holder may have let go meanwhile.
long long HolderOf(int fd, short type) {
  struct flock lock = ByteZero(type);
  if (fcntl(fd, kGetLock, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0) return 0;
  return static_cast<long long>(lock.l_pid);
}

}  // namespace

LockOutcome FileLock::TryLock(FileHandle file, LockKind kind) {
  Release();
  LockOutcome outcome;
  if (file == kNoFile) return outcome;
  const int fd = static_cast<int>(file);
  const short type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  struct flock lock = ByteZero(type);
  int result;
  do {
    result = fcntl(fd, kSetLock, &lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    file_ = file;
    outcome.state = LockState::kGranted;
  } else if (errno == EAGAIN || errno == EACCES) {
    outcome.state = LockState::kBusy;
    outcome.holderPid = HolderOf(fd, type);
  }
  return outcome;
}

void FileLock::Release() {
  if (file_ == kNoFile) return;
  struct flock lock = ByteZero(F_UNLCK);
  fcntl(static_cast<int>(file_), kSetLock, &lock);
  file_ = kNoFile;
}

}  // namespace quarvel::platform
