// SPDX-License-Identifier: MIT
#include "repair/file_sink.h"

#include "platform/durable_file.h"

namespace quarvel::repair {

namespace {

constexpr std::size_t kSinkBytes = 1 << 20;

}  // namespace

FileSink::FileSink(platform::FileHandle file) : file_(file) { buffer_.reserve(kSinkBytes); }

bool FileSink::Flush() {
  // An error once set stays, so later calls fail too.
  if (!error_.empty()) return false;
  if (buffer_.empty()) return true;
  if (!platform::WriteFileAt(file_, written_, buffer_.data(), buffer_.size(), &error_)) return false;
  written_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool FileSink::Write(const std::uint8_t* data, std::size_t size) {
  if (!error_.empty()) return false;
  // With 1000000 bytes held, 100000 more would pass 1048576, so the held ones go out first.
  if (buffer_.size() + size > kSinkBytes && !Flush()) return false;
  // The buffer is empty here, as any held byte would have forced the flush above, so written_ is
  // the right offset.
  if (size >= kSinkBytes) {
    if (!platform::WriteFileAt(file_, written_, data, size, &error_)) return false;
    written_ += size;
    return true;
  }
  buffer_.insert(buffer_.end(), data, data + size);
  return true;
}

// Held bytes must be written before the sync can cover them.
bool FileSink::Finish() { return Flush() && platform::SyncFile(file_, &error_); }

}  // namespace quarvel::repair
