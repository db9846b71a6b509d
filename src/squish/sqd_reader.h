// SPDX-License-Identifier: MIT
// The bytes of .SQD as the walks of its chains ask for them: a block of the
// file is kept, with the file offset of its first byte, and a request that
// falls outside it reads the block anew from the request's offset. So a
// chain in file order is read front to back in blocks, and a text longer
// than a block is skipped unread.
#ifndef QUARVEL_SQUISH_SQD_READER_H_
#define QUARVEL_SQUISH_SQD_READER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace quarvel {

class SqdReader {
 public:
  // Reads `file`, `fileSize` bytes long, through `buffer` (resized to
  // `blockSize`, and kept by the caller from area to area).
  SqdReader(platform::FileHandle file, std::uint64_t fileSize, std::vector<std::uint8_t>& buffer,
            std::size_t blockSize);

  // The `count` bytes from `offset`, valid until the next call (a request
  // longer than the block makes the block that long); nullptr when they run past the end of the file or the
  // read fails (then failed() says so).
  const std::uint8_t* Get(std::uint64_t offset, std::size_t count);

  bool failed() const { return failed_; }
  std::uint64_t fileSize() const { return fileSize_; }
  std::size_t blockSize() const { return buffer_.size(); }

 private:
  platform::FileHandle file_;
  std::uint64_t fileSize_;
  std::vector<std::uint8_t>& buffer_;
  std::uint64_t start_ = 0;   // file offset of buffer_[0]
  std::size_t filled_ = 0;    // bytes of the block that were read
  bool failed_ = false;
};

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_SQD_READER_H_
