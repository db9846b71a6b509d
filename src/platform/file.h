// SPDX-License-Identifier: MIT
// Files as the checker sees them: read-only opens of regular files, reads,
// absolute seeks and lengths, plus the one file it writes, the log.
//
// Message-base and configuration files are only ever opened for reading.
// Names are looked up the way DOS would find them: an exact match first,
// else a directory entry that differs only in ASCII letter case (on Windows
// the system itself ignores case). Names are UTF-8; on Windows they become
// UTF-16, and one that is no valid UTF-8 is taken in the ANSI code page.
#ifndef QUARVEL_PLATFORM_FILE_H_
#define QUARVEL_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::platform {

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// Returns `path` when it names an existing entry; otherwise the path with its
// last component replaced by the first entry (in byte order) of the same
// directory whose name equals it ignoring ASCII case; otherwise `path`. On
// Windows, which finds names in any case itself, the last component as the
// directory spells it when the entry exists; otherwise `path`.
std::string ResolveNameCase(const std::string& path);

// Opens a regular file read-only (binary, not inherited by child processes),
// finding its name as ResolveNameCase does. A directory, FIFO, pipe, device
// or missing file gives kNoFile; opening never blocks. Other programs may go
// on reading, writing, renaming and deleting the file meanwhile (on Windows:
// it is shared for all three), since a tosser may be at work.
FileHandle OpenForReading(const std::string& path);

// Reads up to `count` bytes, retrying short reads until `count` bytes have
// arrived or the file ends. Returns the number of bytes read, or -1 when the
// read fails.
long long ReadFile(FileHandle file, void* buffer, std::size_t count);

// Reads up to `count` bytes from `offset` (positioned read; the file
// position is left alone). Safe to call from several threads on one file.
// Returns the number of bytes read, or -1.
long long ReadFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t count);

// Positions the file at `offset` from its start. Returns the position
// reported back, or -1 when positioning fails.
long long SeekFile(FileHandle file, std::uint64_t offset);

// The current position of an open file, or -1.
long long FilePosition(FileHandle file);

// Length of an open file in bytes, or -1 when it cannot be obtained.
long long FileLength(FileHandle file);

// Size in bytes of the regular file named `path` (found as ResolveNameCase
// does), or -1 when it does not exist or is not a regular file.
long long FileSizeByName(const std::string& path);

void CloseFile(FileHandle file);

// What makes a file the one it is, whatever path leads to it (a link, a
// second spelling, another mount of the same directory): on POSIX the device
// and inode, on Windows the volume serial number and the file ID.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; false when the system does not tell.
bool IdentifyFile(FileHandle file, FileIdentity* identity);

// Opens `path` for appending, creating it (mode 0666 before umask) when it
// is missing and never truncating it, and keeps other writers out until it
// is closed: on POSIX a non-blocking exclusive advisory lock, on Windows
// sharing for reading only, so that nobody else can open it for writing
// while others may still read it. Returns kNoFile when the file cannot be
// opened, is no regular file, or another process holds it that way (or, on
// Windows, has it open at all without sharing writes).
FileHandle OpenForAppendLocked(const std::string& path);

// Writes all `count` bytes with one write where the system allows, exactly
// as given (no line-end translation). Returns false on a failed or short
// write.
bool WriteFile(FileHandle file, const void* data, std::size_t count);

// Creates a new, empty file in the directory of `path` with a name of its own
// (exclusively, so nothing that exists is touched) and opens it for writing;
// its name goes to *tempPath. The file gets the permissions a new file gets
// (0666 before umask). `path` itself must not be a directory. Returns
// kNoFile and the reason in *error when that cannot be done.
FileHandle CreateFileBeside(const std::string& path, std::string* tempPath, std::string* error);

// Puts the file `from` in the place of `to` in one step, so that a reader of
// `to` sees either the old file or the whole new one. Returns false and the
// reason in *error.
bool ReplaceFile(const std::string& from, const std::string& to, std::string* error);

// Removes the file `path`; false when it cannot.
bool RemoveFile(const std::string& path);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_FILE_H_
