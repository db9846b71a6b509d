// SPDX-License-Identifier: MIT
// Positioned reads of a .JHR that is about to be mended, through one buffer:
// the walk over the headers asks for the bytes at rising offsets, now and
// then a little back (a candidate header tried and given up), so a buffer
// that holds a stretch of the file and is refilled where it misses serves
// nearly every request from memory.
#ifndef QUARVEL_REPAIR_JHR_WINDOW_H_
#define QUARVEL_REPAIR_JHR_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace quarvel::repair {

class JhrWindow {
 public:
  // Reads `file` (which the caller keeps open), `size` bytes long as measured
  // before the walk; nothing past `size` is ever handed out.
  JhrWindow(platform::FileHandle file, std::uint64_t size);

  std::uint64_t size() const { return size_; }

  // The `count` bytes at `offset`, valid until the next call; nullptr when
  // they do not all lie within the file or the read fails (failed() then
  // says which).
  const std::uint8_t* Get(std::uint64_t offset, std::size_t count);

  bool failed() const { return failed_; }

 private:
  platform::FileHandle file_;
  std::uint64_t size_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;   // file offset of buffer_[0]
  std::size_t length_ = 0;    // bytes of the file in buffer_
  bool failed_ = false;
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_JHR_WINDOW_H_
