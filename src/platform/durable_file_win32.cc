// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/durable_file.h"
#include "platform/test_disk.h"
#include "platform/utf16_win32.h"

namespace quarvel::platform {

namespace {

// Changes files through Win32 calls, with paths made wide by WidePath and ToHandle turning a
// FileHandle back into the system's handle. Both openers share OpenWith and differ in the
// disposition and in whether ResolveNameCase is applied first. Fail reduces the last error code to
// a full-disk, access or general I/O message, and must run before another call replaces that code.
// Written bytes may still sit in the system's cache until SyncFile flushes them.
HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

bool Fail(std::string* error) {
  DWORD code = GetLastError();
  *error = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? std::strerror(ENOSPC)
           : code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION
               ? std::strerror(EACCES)
               : std::strerror(EIO);
  return false;
}

FileHandle OpenWith(const std::string& path, DWORD disposition, std::string* error) {
  std::wstring name = WidePath(path);
  // Sharing all three kinds of access lets other programs read, write, rename or delete the file
  // while it is open here.
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail(error);
    return kNoFile;
  }
  // CreateFileW also opens consoles and pipes, where writing at an offset or setting a length has
  // no meaning.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *error = "not a regular file";
    CloseHandle(handle);
    return kNoFile;
  }
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  return reinterpret_cast<FileHandle>(handle);
}

}  // namespace

FileHandle OpenForUpdate(const std::string& path, std::string* error) {
  return OpenWith(ResolveNameCase(path), OPEN_EXISTING, error);
}

FileHandle CreateForWriting(const std::string& path, std::string* error) {
  return OpenWith(path, CREATE_ALWAYS, error);
}

bool WriteFileAt(FileHandle file, std::uint64_t offset, const void* data, std::size_t count, std::string* error) {
  const char* p = static_cast<const char*>(data);
  const std::size_t taken = BytesTheDiskTakes(file, offset, count);
  // The part that is taken is still written before the call fails, so a false result can leave the
  // file partly changed.
  const bool full = taken < count;
  count = taken;
  while (count > 0) {
    // WriteFile takes a 32-bit count, so large blocks go in pieces of at most 1 GiB: 2.5 GiB is
    // asked for as 1, 1 and 0.5.
    DWORD piece = static_cast<DWORD>(count > (1u << 30) ? (1u << 30) : count);
    OVERLAPPED at = {};
    // The offset travels with each write, so no seek is needed first. It is split in halves:
    // 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!::WriteFile(ToHandle(file), p, piece, &written, &at)) return Fail(error);
    // Success with nothing written would repeat forever, so it counts as a full disk.
    if (written == 0) {
      *error = std::strerror(ENOSPC);
      return false;
    }
    p += written;
    offset += written;
    count -= written;
  }
  if (full) {
    *error = std::strerror(ENOSPC);
    return false;
  }
  return true;
}

bool SetFileLength(FileHandle file, std::uint64_t length, std::string* error) {
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  // This sets the length directly, whatever the current file position, which SetEndOfFile would
  // depend on.
  if (SetFileInformationByHandle(ToHandle(file), FileEndOfFileInfo, &info, sizeof info)) return true;
  return Fail(error);
}

bool SyncFile(FileHandle file, std::string* error) {
  // The flush needs a handle with write access, which OpenWith asks for.
  if (FlushFileBuffers(ToHandle(file))) return true;
  return Fail(error);
}

// NTFS keeps its directory entries in its own journal.
bool SyncDirectory(const std::string&, std::string*) { return true; }

bool MakeDirectory(const std::string& path, std::string* error) {
  std::wstring name = WidePath(path);
  if (CreateDirectoryW(name.c_str(), nullptr)) return true;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (GetLastError() == ERROR_ALREADY_EXISTS || attributes != INVALID_FILE_ATTRIBUTES) {
    // An existing directory is a success; a plain file of that name falls through to Fail.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  return Fail(error);
}

bool RemoveEmptyDirectory(const std::string& path) { return RemoveDirectoryW(WidePath(path).c_str()) != 0; }

bool PathExists(const std::string& path) {
  // A lookup that fails for any reason, denied access included, reads as no entry.
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string DirectoryOf(const std::string& path) {
  // Either separator ends the directory part, so "a/b\c" gives "a/b\".
  std::string::size_type slash = path.find_last_of("/\\");
  if (slash == std::string::npos) {
    // "C:name" names a file in drive C's current directory.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : "";
  }
  return path.substr(0, slash + 1);
}

}  // namespace quarvel::platform
