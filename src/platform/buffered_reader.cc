// SPDX-License-Identifier: MIT
#include "platform/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace quarvel::platform {

// Hands out records from a buffer that is refilled only once start_ meets end_. A size of 0 is
// raised to 1, because a read into an empty buffer would pass for the end of the file.
BufferedReader::BufferedReader(FileHandle file, std::size_t bufferSize)
    : file_(file), buffer_(std::max<std::size_t>(bufferSize, 1)) {}

BufferedReader::~BufferedReader() { CloseFile(file_); }

bool BufferedReader::ReadRecord(void* out, std::size_t count) {
  std::uint8_t* to = static_cast<std::uint8_t*>(out);
  std::size_t copied = 0;
  while (copied < count) {
    if (start_ == end_) {
      if (ended_) return false;
      long long n = ReadFile(file_, buffer_.data(), buffer_.size());
      if (n <= 0) {
        ended_ = true;
        return false;
      }
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    // A record may span refills: with a full 4-byte buffer, 6 bytes are copied as 4 and then 2.
    std::size_t piece = std::min(count - copied, end_ - start_);
    std::memcpy(to + copied, buffer_.data() + start_, piece);
    start_ += piece;
    copied += piece;
  }
  return true;
}

}  // namespace quarvel::platform
