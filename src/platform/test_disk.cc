// SPDX-License-Identifier: MIT
#include "platform/test_disk.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace quarvel::platform {

std::size_t BytesTheDiskTakes(FileHandle file, std::uint64_t offset, std::size_t count) {
  static const char* const limit = std::getenv(kTestDiskRoomVariable);
  if (limit == nullptr || *limit == '\0') return count;
  static std::mutex mutex;
  static std::uint64_t room = std::strtoull(limit, nullptr, 10);
  std::lock_guard<std::mutex> hold(mutex);
  // Bytes written over ones the file has take no room; a file grows from
  // its end, over a hole before `offset` too.
  long long length = FileLength(file);
  const std::uint64_t end = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  const std::uint64_t roomEnd = end + room;
  const std::size_t taken =
      offset >= roomEnd ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, roomEnd - offset));
  const std::uint64_t newEnd = offset + taken;
  if (newEnd > end) room -= newEnd - end;
  return taken;
}

}  // namespace quarvel::platform
