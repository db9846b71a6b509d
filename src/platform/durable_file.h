// SPDX-License-Identifier: MIT
// Files that a fix (--fix) changes, written so that what it says is written
// is on the disk: opened for writing, written at offsets, cut to a length,
// synced to the disk with the directory that names them. Everywhere else the
// program only reads message bases; these are its only writes to them.
#ifndef QUARVEL_PLATFORM_DURABLE_FILE_H_
#define QUARVEL_PLATFORM_DURABLE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace quarvel::platform {

// Opens the existing regular file `path` (found as ResolveNameCase does) for
// reading and writing, keeping its bytes, shared with other programs as
// OpenForReading shares; kNoFile and the reason in *error when it cannot.
FileHandle OpenForUpdate(const std::string& path, std::string* error);

// Creates `path` for writing, or empties it when it exists (a regular file);
// kNoFile and the reason in *error when it cannot.
FileHandle CreateForWriting(const std::string& path, std::string* error);

// Writes all `count` bytes at `offset`; false with the reason in *error on a
// failed or short write (a full disk).
bool WriteFileAt(FileHandle file, std::uint64_t offset, const void* data, std::size_t count, std::string* error);

// Cuts or extends the file to `length` bytes.
bool SetFileLength(FileHandle file, std::uint64_t length, std::string* error);

// Waits until the file's bytes and length are on the disk.
bool SyncFile(FileHandle file, std::string* error);

// Waits until the entries of the directory `path` (files made, renamed or
// removed in it) are on the disk. Where the system keeps them on the disk
// by itself (Windows), nothing is done.
bool SyncDirectory(const std::string& path, std::string* error);

// Makes the directory `path`; one that exists already is fine.
bool MakeDirectory(const std::string& path, std::string* error);

// Removes the directory `path` when it is empty; false when it is not, or
// cannot be removed.
bool RemoveEmptyDirectory(const std::string& path);

// Whether `path` names an existing entry of any kind, as spelt.
bool PathExists(const std::string& path);

// The directory part of `path` with its separator ("dir/" of "dir/x"), or
// "" for a bare name.
std::string DirectoryOf(const std::string& path);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_DURABLE_FILE_H_
