#include "jam/header_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quarvel {

namespace {

// JAM offsets are 32-bit: a header that would start above 4294967295 lies
// beyond the end of any base, and the stream ends there silently.
constexpr std::uint64_t kLastOffset = 0xFFFFFFFFull;

}  // namespace

std::uint32_t HeaderStream::Fail(const char* message) {
  Reset();
  status_ = Status::Fatal(message);
  return 0;
}

// Reads up to one chunk from `offset`, positioning and reading in one call.
bool HeaderStream::ReadChunkAt(std::uint64_t offset) {
  long long n = platform::ReadFileAt(file_, offset, buffer_.get(), kHeaderChunkSize);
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

// Makes the chunk start at buffer position `position`: the bytes from there
// to the end of the chunk move to the front and the rest of the buffer is
// filled from the file where they end. Nothing is read twice.
bool HeaderStream::RestartChunkAt(std::size_t position) {
  std::size_t kept = chunkLength_ - position;
  std::memmove(buffer_.get(), buffer_.get() + position, kept);
  chunkStart_ += position;
  nextPosition_ = 0;
  long long n = platform::ReadFileAt(file_, chunkStart_ + kept, buffer_.get() + kept, kHeaderChunkSize - kept);
  if (n < 0) return false;
  chunkLength_ = kept + static_cast<std::size_t>(n);
  return true;
}

// Hands the subfields of `header`, whose fixed part starts at nextPosition_,
// to the sink and moves nextPosition_ past them. A chunk shorter than the
// buffer is the end of the file. Returns false when a read fails.
bool HeaderStream::DeliverSubfields(const JamMessageHeader& header) {
  subfields_->BeginSubfields(header);
  const std::uint64_t length = header.SubfieldLen();
  std::uint64_t start = nextPosition_ + kMessageHeaderSize;
  if (start + length > chunkLength_ && chunkLength_ == kHeaderChunkSize &&
      kMessageHeaderSize + length <= kHeaderChunkSize) {
    // The header runs past this chunk but fits in one: the next chunk
    // starts at it.
    if (!RestartChunkAt(nextPosition_)) return false;
    start = kMessageHeaderSize;
  }
  if (start + length <= chunkLength_) {
    if (length != 0) subfields_->SubfieldBytes(buffer_.get() + start, static_cast<std::size_t>(length));
    nextPosition_ = start + length;
    return true;
  }

  // Longer than a chunk, or cut off by the end of the file: the part in this
  // chunk, then the chunks after it in turn.
  std::size_t here = chunkLength_ - static_cast<std::size_t>(start);
  if (here != 0) subfields_->SubfieldBytes(buffer_.get() + start, here);
  std::uint64_t left = length - here;
  while (left != 0 && chunkLength_ == kHeaderChunkSize) {
    chunkStart_ += chunkLength_;
    if (!ReadChunkAt(chunkStart_)) return false;
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunkLength_));
    if (take != 0) subfields_->SubfieldBytes(buffer_.get(), take);
    left -= take;
    nextPosition_ = take;
  }
  if (left != 0) {
    // The file ends inside the subfields: as without a sink, where the next
    // header would start is past the end, and the stream ends silently.
    chunkLength_ = 0;
    nextPosition_ = 0;
  }
  return true;
}

std::uint32_t HeaderStream::Next(JamMessageHeader* header) {
  if (!status_.ok()) return 0;
  if (buffer_ == nullptr) {
    buffer_.reset(new (std::nothrow) std::uint8_t[kHeaderChunkSize]);
    if (buffer_ == nullptr) return Fail("Error: out of memory!");
    long long position = platform::FilePosition(file_);
    if (position < 0) return Fail("Error reading header file!");
    chunkStart_ = static_cast<std::uint64_t>(position);
    if (!ReadChunkAt(chunkStart_)) return Fail("Error reading header file!");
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
    if (!ReadChunkAt(chunkStart_)) return Fail("Error reading header file!");
    if (!ChunkHoldsHeader()) return 0;
  }

  std::uint64_t offset = chunkStart_ + nextPosition_;
  if (offset > kLastOffset) {
    Reset();
    return 0;
  }
  std::memcpy(header->bytes, buffer_.get() + nextPosition_, kMessageHeaderSize);
  if (subfields_ != nullptr && header->HasValidSignature()) {
    if (!DeliverSubfields(*header)) return Fail("Error reading header file!");
    return static_cast<std::uint32_t>(offset);
  }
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
      return Fail("Error reading header file!");
    }
  }
  return static_cast<std::uint32_t>(offset);
}

void HeaderStream::Reset() {
  buffer_.reset();
  chunkStart_ = 0;
  chunkLength_ = 0;
  nextPosition_ = 0;
}

}  // namespace quarvel
