// SPDX-License-Identifier: MIT
#include "jam/header_stream.h"

#include <algorithm>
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

// Whether the header at nextPosition_, whose fixed part is in the buffer,
// has subfields that go on past the end of a full chunk but would fit in
// one: the deep check then reads the chunk again from the header, so that
// the header lies in memory in one piece. A chunk read short is the end of
// the file, which no second read makes longer.
inline bool HeaderStream::RunsPastFullChunk() const {
  const std::uint8_t* fixed = buffer_.data() + nextPosition_;
  const std::uint64_t headerEnd =
      nextPosition_ + kMessageHeaderSize + static_cast<std::uint64_t>(DecodeFixed32(fixed + kHeaderSubfieldLenOffset));
  return headerEnd > chunkLength_ && chunkLength_ == kHeaderChunkSize &&
         headerEnd - nextPosition_ <= kHeaderChunkSize && IsJamSignature(fixed);
}

// The facts of the subfields of `header`, the one at nextPosition_, whose
// fixed part is in the buffer. Subfields longer than a chunk are read on in
// pieces through the buffer (the next header's chunk is read afresh after
// them) until they end, or the file does. False when a read fails.
bool HeaderStream::TakeSubfieldsApart(const JamMessageHeader& header) {
  if (!header.HasValidSignature()) {
    // The headers end at it: its subfields mean nothing.
    facts_ = SubfieldFacts();
    facts_.complete = false;
    for (std::uint32_t& crc : facts_.crcs) crc = kJamCrcOfNothing;
    facts_.cutRecipientCrc = kJamCrcOfNothing;
    return true;
  }
  const std::uint32_t length = header.SubfieldLen();
  const std::size_t at = static_cast<std::size_t>(nextPosition_) + kMessageHeaderSize;
  const std::size_t inChunk = chunkLength_ - at;
  if (length <= inChunk || chunkLength_ < kHeaderChunkSize) {
    ExamineSubfields(buffer_.data() + at, length, std::min<std::uint64_t>(length, inChunk), &facts_);
    return true;
  }
  SubfieldChain chain;
  chain.Begin(length);
  chain.Feed(buffer_.data() + at, inChunk);
  std::uint64_t left = length - inChunk;
  std::uint64_t readAt = chunkStart_ + chunkLength_;
  while (left != 0) {
    long long n = platform::ReadFileAt(file_, readAt, buffer_.data(),
                                       static_cast<std::size_t>(std::min<std::uint64_t>(left, kHeaderChunkSize)));
    if (n < 0) return false;
    if (n == 0) break;  // the file ends inside them
    chain.Feed(buffer_.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
    readAt += static_cast<std::uint64_t>(n);
  }
  facts_ = chain.Facts();
  return true;
}

std::uint32_t HeaderStream::NextOutsideChunk(JamMessageHeader* header) {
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

  if (nextPosition_ + kMessageHeaderSize > chunkLength_ || (examine_ && nextPosition_ != 0 && RunsPastFullChunk())) {
    // The header is not wholly in the buffer: the next chunk starts at it.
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
  // A failed read stops the run before this header is looked at.
  if (examine_ && !TakeSubfieldsApart(*header)) return Fail(fatal_stops::HeaderFileUnreadable());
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
