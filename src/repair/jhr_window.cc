// SPDX-License-Identifier: MIT
#include "repair/jhr_window.h"

#include <algorithm>

namespace quarvel::repair {

namespace {

// Large enough that a run of ordinary headers costs one read per megabyte.
constexpr std::size_t kWindowBytes = 1 << 20;

}  // namespace

JhrWindow::JhrWindow(platform::FileHandle file, std::uint64_t size) : file_(file), size_(size) {}

const std::uint8_t* JhrWindow::Get(std::uint64_t offset, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return nullptr;
  if (offset >= start_ && offset + count <= start_ + length_) return buffer_.data() + (offset - start_);
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(count, kWindowBytes), size_ - offset));
  if (buffer_.size() < want) buffer_.resize(want);
  long long n = platform::ReadFileAt(file_, offset, buffer_.data(), want);
  if (n < 0 || static_cast<std::size_t>(n) < count) {
    // The file was measured before the walk: a short read now is a failing
    // disk or a writer at work despite the lock, and the mending stops.
    failed_ = true;
    length_ = 0;
    return nullptr;
  }
  start_ = offset;
  length_ = static_cast<std::size_t>(n);
  return buffer_.data();
}

}  // namespace quarvel::repair
