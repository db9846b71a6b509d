// Files through the Win32 API: UTF-16 names, sharing that lets a tosser go
// on writing while a base is read, and the log kept from other writers by
// its sharing mode. Handles are not inherited by child processes.
#include <windows.h>

#include <cstdint>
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

}  // namespace

std::string ResolveNameCase(const std::string& path) { return path; }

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
  // the position too, and under Wine it costs ten times as much.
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

}  // namespace quarvel::platform
