// SPDX-License-Identifier: MIT
// Files through the Win32 API: UTF-16 names, sharing that lets a tosser go
// on writing while a base is read, and the log kept from other writers by
// its sharing mode. Handles are not inherited by child processes.
#include <windows.h>

// windows.h names its own ReplaceFile.
#undef ReplaceFile

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "platform/file.h"
#include "platform/utf16_win32.h"

namespace quarvel::platform {

namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// Reads and writes go in pieces that a DWORD can count.
constexpr std::size_t kMostPerCall = 1u << 30;

// True for an open handle of a regular file: on disk and no directory. (The
// standard information is enough; GetFileInformationByHandle would also ask
// for the volume, which costs about half a millisecond under Wine.)
bool IsRegularFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  FILE_STANDARD_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info)) return false;
  return !info.Directory;
}

// Opens an existing entry with `access`, shared for reading, writing and
// deleting, and keeps it only when it is a regular file.
HANDLE OpenRegular(const std::string& path, DWORD access) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  std::wstring name = WidePath(path);
  if (name.empty()) return INVALID_HANDLE_VALUE;
  HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  if (!IsRegularFile(handle)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// The reason for the last failed call, in the words the C library uses for
// the same reason on every system.
std::string LastErrorText() {
  int code = EIO;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: code = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: code = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: code = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: code = ENOSPC; break;
    case ERROR_NOT_SAME_DEVICE: code = EXDEV; break;
    case ERROR_DIRECTORY: code = ENOTDIR; break;
    case ERROR_FILENAME_EXCED_RANGE: code = ENAMETOOLONG; break;
  }
  return std::strerror(code);
}

}  // namespace

// Windows finds a name in any letter case itself; what is asked here is the
// name as the directory holds it, which is what a report names.
std::string ResolveNameCase(const std::string& path) {
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return path;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WidePath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  std::string::size_type slash = path.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return directory + Utf8FromWide(found.cFileName);
}

FileHandle OpenForReading(const std::string& path) {
  HANDLE handle = OpenRegular(path, GENERIC_READ);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : FromHandle(handle);
}

long long ReadFile(FileHandle file, void* buffer, std::size_t count) {
  if (file == kNoFile) return -1;
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD want = static_cast<DWORD>(count - done < kMostPerCall ? count - done : kMostPerCall);
    DWORD got = 0;
    if (!::ReadFile(ToHandle(file), out + done, want, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long long>(done);
}

long long ReadFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t count) {
  if (file == kNoFile || offset > static_cast<std::uint64_t>(INT64_MAX) - count) return -1;
  HANDLE handle = ToHandle(file);
  // Positioned, read and put back: a read at an OVERLAPPED offset would move
  // the position too, and under Wine it costs ten times as much. The three
  // steps share the file position, so positioned reads from several threads
  // (the deep check's helpers) take turns.
  static std::mutex positionedReads;
  std::lock_guard<std::mutex> turn(positionedReads);
  LARGE_INTEGER zero{};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return -1;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  long long done = SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) ? ReadFile(file, buffer, count) : -1;
  if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) return -1;
  return done;
}

long long SeekFile(FileHandle file, std::uint64_t offset) {
  if (file == kNoFile || offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  LARGE_INTEGER position;
  if (!SetFilePointerEx(ToHandle(file), to, &position, FILE_BEGIN)) return -1;
  return static_cast<long long>(position.QuadPart);
}

long long FilePosition(FileHandle file) {
  if (file == kNoFile) return -1;
  LARGE_INTEGER zero{};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(ToHandle(file), zero, &position, FILE_CURRENT)) return -1;
  return static_cast<long long>(position.QuadPart);
}

long long FileLength(FileHandle file) {
  LARGE_INTEGER size;
  if (file == kNoFile || !GetFileSizeEx(ToHandle(file), &size)) return -1;
  return static_cast<long long>(size.QuadPart);
}

long long FileSizeByName(const std::string& path) {
  // Attributes only: this works even while another program denies reading.
  HANDLE handle = OpenRegular(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(handle, &size) != 0;
  CloseHandle(handle);
  return ok ? static_cast<long long>(size.QuadPart) : -1;
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) CloseHandle(ToHandle(file));
}

bool IdentifyFile(FileHandle file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (file == kNoFile || !GetFileInformationByHandle(ToHandle(file), &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

FileHandle OpenForAppendLocked(const std::string& path) {
  std::wstring name = WidePath(path);
  if (name.empty()) return kNoFile;
  // Append access alone: every write lands at the end. Sharing for reading
  // only keeps every other writer out, and an open that would not share
  // writing with others fails on theirs.
  HANDLE handle = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  if (!IsRegularFile(handle)) {
    CloseHandle(handle);
    return kNoFile;
  }
  return FromHandle(handle);
}

bool WriteFile(FileHandle file, const void* data, std::size_t count) {
  if (file == kNoFile) return false;
  const char* from = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < count) {
    DWORD want = static_cast<DWORD>(count - done < kMostPerCall ? count - done : kMostPerCall);
    DWORD wrote = 0;
    if (!::WriteFile(ToHandle(file), from + done, want, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

FileHandle CreateFileBeside(const std::string& path, std::string* tempPath, std::string* error) {
  DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = std::strerror(EISDIR);
    return kNoFile;
  }
  std::string::size_type separator = path.find_last_of("/\\");
  std::string directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
  static std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                GetCurrentProcessId());
  const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = directory + ".quarvel-";
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    // CREATE_NEW: an existing file is never touched. Sharing deletion lets
    // the file be renamed or removed however it is still held.
    HANDLE handle = CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *tempPath = name;
      return FromHandle(handle);
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *error = LastErrorText();
  return kNoFile;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // A rename within one volume, over the old file: one step, as rename(2).
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  *error = LastErrorText();
  return false;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidePath(path).c_str()) != 0; }

}  // namespace quarvel::platform
