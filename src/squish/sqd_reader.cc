// SPDX-License-Identifier: MIT
#include "squish/sqd_reader.h"

#include <algorithm>

namespace quarvel {

SqdReader::SqdReader(platform::FileHandle file, std::uint64_t fileSize, std::vector<std::uint8_t>& buffer,
                     std::size_t blockSize)
    : file_(file), fileSize_(fileSize), buffer_(buffer) {
  buffer_.resize(blockSize);
}

const std::uint8_t* SqdReader::Get(std::uint64_t offset, std::size_t count) {
  if (offset > fileSize_ || count > fileSize_ - offset) return nullptr;
  if (offset >= start_ && offset - start_ + count <= filled_) return buffer_.data() + (offset - start_);
  // A frame header longer than a block (sz_sqhdr as stored) grows it.
  if (count > buffer_.size()) buffer_.resize(count);
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), fileSize_ - offset));
  long long got = platform::ReadFileAt(file_, offset, buffer_.data(), want);
  if (got < 0) {
    failed_ = true;
    filled_ = 0;
    return nullptr;
  }
  start_ = offset;
  filled_ = static_cast<std::size_t>(got);
  // The file may have been cut since its size was taken.
  if (filled_ < count) return nullptr;
  return buffer_.data();
}

}  // namespace quarvel
