#include "jam/header_stream.h"

#include <cstring>
#include <new>
#include <utility>

#include "jam/jam_format.h"
#include "util/fatal_stop.h"

namespace quarvel {

std::uint32_t HeaderStream::Fail(Status stop) {
  Reset();
  status_ = std::move(stop);
  return 0;
}

// Reads up to one chunk from `offset`, positioning and reading in one call.
bool HeaderStream::ReadChunkAt(std::uint64_t offset) {
  long long n = platform::ReadFileAt(file_, offset, buffer_.data(), kHeaderChunkSize);
  if (n < 0) return false;
  chunkLength_ = static_cast<std::size_t>(n);
  return true;
}

// After reading a chunk where a header must start: fewer than 76 bytes end
// the headers. A truncated tail means the writer died or is still writing; it
// is the end of the headers with a notice, not an error of the base.
bool HeaderStream::ChunkHoldsHeader() {
  if (chunkLength_ >= kMessageHeaderSize) return true;
  std::uint64_t at = chunkStart_;
  std::size_t trailing = chunkLength_;
  Reset();
  if (trailing != 0) reporter_.Found(findings::TrailingData(at, trailing));
  return false;
}

std::uint32_t HeaderStream::Next(JamMessageHeader* header) {
  if (!status_.ok()) return 0;
  if (idle_) {
    if (buffer_.size() < kHeaderChunkSize) {
      // The stream's own stop for a buffer that cannot be had, apart from the
      // check's "Out of memory!".
      try {
        buffer_.resize(kHeaderChunkSize);
      } catch (const std::bad_alloc&) {
        return Fail(fatal_stops::HeaderBufferOutOfMemory());
      }
    }
    idle_ = false;
    long long position = platform::FilePosition(file_);
    if (position < 0) return Fail(fatal_stops::HeaderFileUnreadable());
    chunkStart_ = static_cast<std::uint64_t>(position);
    if (!ReadChunkAt(chunkStart_)) return Fail(fatal_stops::HeaderFileUnreadable());
    nextPosition_ = 0;
    if (!ChunkHoldsHeader()) return 0;
  }

  if (chunkLength_ == 0) {
    Reset();
    return 0;
  }

  if (nextPosition_ + kMessageHeaderSize > chunkLength_) {
    // The fixed part is not wholly in the buffer: the next chunk starts at it.
    chunkStart_ += nextPosition_;
    nextPosition_ = 0;
    if (chunkStart_ > kLastOffset) {
      Reset();
      return 0;
    }
    if (!ReadChunkAt(chunkStart_)) return Fail(fatal_stops::HeaderFileUnreadable());
    if (!ChunkHoldsHeader()) return 0;
  }

  std::uint64_t offset = chunkStart_ + nextPosition_;
  if (offset > kLastOffset) {
    Reset();
    return 0;
  }
  std::memcpy(header->bytes, buffer_.data() + nextPosition_, kMessageHeaderSize);
  nextPosition_ += kMessageHeaderSize + static_cast<std::uint64_t>(header->SubfieldLen());

  if (nextPosition_ > chunkLength_) {
    // The next header starts beyond the bytes read: its subfields are skipped
    // unread by positioning the file straight at it. A failed read stops the
    // run before this header is looked at.
    chunkStart_ += nextPosition_;
    nextPosition_ = 0;
    if (chunkStart_ > kLastOffset) {
      chunkLength_ = 0;  // the next call ends the stream
    } else if (!ReadChunkAt(chunkStart_)) {
      return Fail(fatal_stops::HeaderFileUnreadable());
    }
  }
  return static_cast<std::uint32_t>(offset);
}

void HeaderStream::Reset() {
  idle_ = true;
  chunkStart_ = 0;
  chunkLength_ = 0;
  nextPosition_ = 0;
}

}  // namespace quarvel
