// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/file_lock.h"

namespace quarvel::platform {

namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

bool LockByteZero(HANDLE handle, DWORD flags) {
  OVERLAPPED at = {};  // offset 0
  return LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void UnlockByteZero(HANDLE handle) {
  OVERLAPPED at = {};
  UnlockFileEx(handle, 0, 1, 0, &at);
}

}  // namespace

LockOutcome FileLock::TryLock(FileHandle file, LockKind kind) {
  Release();
  LockOutcome outcome;
  if (file == kNoFile) return outcome;
  HANDLE handle = ToHandle(file);
  const DWORD flags = kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (LockByteZero(handle, flags)) {
    outcome.state = LockState::kGranted;
    // A lock held on Windows keeps writers out: a reader only looks.
    if (kind == LockKind::kShared) {
      UnlockByteZero(handle);
    } else {
      file_ = file;
    }
  } else if (GetLastError() == ERROR_LOCK_VIOLATION) {
    // Windows does not say who holds it.
    outcome.state = LockState::kBusy;
  }
  return outcome;
}

void FileLock::Release() {
  if (file_ == kNoFile) return;
  UnlockByteZero(ToHandle(file_));
  file_ = kNoFile;
}

}  // namespace quarvel::platform
