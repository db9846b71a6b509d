// SPDX-License-Identifier: MIT
#include "support/host.h"

#include <windows.h>

#include <cstdint>

#include "platform/utf16_win32.h"

namespace quarvel::testing {

namespace {

// Answers the tests' questions about the system through the Win32 API, with UTF-8 paths widened by
// platform::WidePath before each open. The HeldFile constructor maps a Hold to an access, a share
// mode and a disposition for a single CreateFileW call, and that share mode decides what CanOpen
// finds afterwards. HeldFile keeps the handle as an integer, and ToHandle turns it back for Append
// and the destructor.
HANDLE ToHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::int64_t Nanoseconds(LARGE_INTEGER time) { return static_cast<std::int64_t>(time.QuadPart) * 100; }

bool CanOpen(const std::string& path, DWORD access) {
  // Sharing everything keeps the probe from being refused over a holder's own access, so a sharing
  // failure comes from what the holder denies. Against kWritingSharingReads, GENERIC_READ succeeds
  // and FILE_APPEND_DATA fails.
  HANDLE handle = CreateFileW(platform::WidePath(path).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace

bool HostIsWindows() { return true; }

bool RunningAsRoot() { return false; }

long long CurrentProcessId() { return static_cast<long long>(GetCurrentProcessId()); }

// Every handle value that names an open handle: GetProcessHandleCount
// says 0 under Wine. Handle values are multiples of four, and a test
// process holds far fewer than the values looked at.
std::size_t OpenHandleCount() {
  std::size_t count = 0;
  DWORD flags = 0;
  // Looks at the 16383 values from 4 to 65532; the call fails for a value that names no open
  // handle.
  for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

std::string SelfPath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // Cuts the buffer to the characters written; a failed call returns 0 and so gives an empty path.
  path.resize(length);
  return platform::Utf8FromWide(path);
}

FileStatus StatusOf(const std::string& path) {
  FileStatus status;
  // Attributes only, and the entry itself: a link is not followed, a
  // directory can be opened too.
  HANDLE handle = CreateFileW(platform::WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return status;
  FILE_BASIC_INFO basic;
  // When this query fails the entry is reported as not existing, and the handle is still closed
  // below.
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    status.exists = true;
    status.mode = basic.FileAttributes;
    status.isDirectory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link to a file is a reparse point and so not regular. A link to a directory carries the
    // directory attribute too, so it has isDirectory set, unlike on POSIX, where lstat reports
    // only the link.
    status.isRegular = !status.isDirectory && (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       GetFileType(handle) == FILE_TYPE_DISK;
    status.mtimeNanoseconds = Nanoseconds(basic.LastWriteTime);
    status.ctimeNanoseconds = Nanoseconds(basic.ChangeTime);
  }
  CloseHandle(handle);
  return status;
}

bool MakeFifo(const std::string&) { return false; }

HeldFile::HeldFile(const std::string& path, Hold hold) {
  DWORD access = 0;
  DWORD share = 0;
  DWORD disposition = OPEN_EXISTING;
  switch (hold) {
    case Hold::kLikeARun:
      // Append access without FILE_WRITE_DATA makes each write land at the end of the file, so
      // Append needs no seek.
      access = FILE_APPEND_DATA;
      share = FILE_SHARE_READ;
      // Opens the log when it exists and creates it otherwise; the other holds keep OPEN_EXISTING
      // and fail on a missing file.
      disposition = OPEN_ALWAYS;
      break;
    case Hold::kWritingSharingAll:
      access = FILE_APPEND_DATA;
      share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      break;
    case Hold::kWritingSharingReads:
      access = FILE_APPEND_DATA;
      share = FILE_SHARE_READ;
      break;
    case Hold::kReadingSharingAll:
      access = GENERIC_READ;
      share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      break;
    case Hold::kReadingSharingReads:
      access = GENERIC_READ;
      share = FILE_SHARE_READ;
      break;
    case Hold::kExclusive:
      access = GENERIC_READ | GENERIC_WRITE;
      share = 0;
      break;
    case Hold::kWritingLocked:
      // LockFileEx needs a handle with generic read or write access, which FILE_APPEND_DATA alone
      // does not give.
      access = GENERIC_READ | FILE_APPEND_DATA;
      share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      break;
  }
  HANDLE handle = CreateFileW(platform::WidePath(path).c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE && hold == Hold::kWritingLocked) {
    // The zeroed OVERLAPPED sets the lock's start at offset 0, and the length arguments 1 and 0
    // make it one byte long.
    OVERLAPPED byteZero = {};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &byteZero)) {
      CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
    }
  }
  handle_ = handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

HeldFile::~HeldFile() {
  if (handle_ != -1) CloseHandle(ToHandle(handle_));
}

bool HeldFile::Append(const std::vector<std::uint8_t>& bytes) {
  if (handle_ == -1) return false;
  DWORD wrote = 0;
  // A write that succeeds but stores fewer bytes than asked also counts as a failure.
  return ::WriteFile(ToHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
         wrote == bytes.size();
}

bool CanOpenToRead(const std::string& path) { return CanOpen(path, GENERIC_READ); }

bool CanOpenToWrite(const std::string& path) { return CanOpen(path, FILE_APPEND_DATA); }

}  // namespace quarvel::testing
