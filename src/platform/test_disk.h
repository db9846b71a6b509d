// SPDX-License-Identifier: MIT
// A disk that fills while a fix writes, for the tests of that fault on every
// system: a small file system or a size limit of the shell is to be had on
// POSIX only, and the Windows build is tested under Wine, whose files lie on
// the host's file system. Where the environment variable kTestDiskRoomVariable
// holds a number N, the files a fix writes may grow by N bytes in all; the
// write that would pass that writes what fits and fails as on a full disk.
// Without the variable nothing is held back.
#ifndef QUARVEL_PLATFORM_TEST_DISK_H_
#define QUARVEL_PLATFORM_TEST_DISK_H_

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

namespace quarvel::platform {

constexpr char kTestDiskRoomVariable[] = "QUARVEL_TEST_DISK_ROOM";

// How many of the `count` bytes to be written at `offset` of `file` the
// disk takes, the first bytes first; the growth of the file they make is
// taken from the room left. All of them when no test limits the room.
std::size_t BytesTheDiskTakes(FileHandle file, std::uint64_t offset, std::size_t count);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_TEST_DISK_H_
