// SPDX-License-Identifier: MIT
// A file read from front to back through a buffer of its own, in pieces of a
// fixed size: for the configuration files that are plain runs of records.
#ifndef QUARVEL_PLATFORM_BUFFERED_READER_H_
#define QUARVEL_PLATFORM_BUFFERED_READER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace quarvel::platform {

class BufferedReader {
 public:
  // Reads `file` (open, positioned where reading starts) through a buffer of
  // `bufferSize` bytes. The reader owns the file and closes it when it goes.
  BufferedReader(FileHandle file, std::size_t bufferSize);
  ~BufferedReader();
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // Copies the next `count` bytes to `out` and returns true. Returns false
  // when fewer than `count` bytes are left (what is left is used up) or a
  // read fails; every later call returns false too.
  bool ReadRecord(void* out, std::size_t count);

 private:
  FileHandle file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;  // the next byte not handed out
  std::size_t end_ = 0;    // one past the last byte read into the buffer
  bool ended_ = false;     // end of file or a failed read
};

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_BUFFERED_READER_H_
