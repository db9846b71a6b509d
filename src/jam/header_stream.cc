#include "jam/header_stream.h"

#include <cstdlib>
#include <cstring>

#include "driver/fatal_stop.h"
#include "driver/message_log.h"

namespace quarvel {

namespace {

// The one stream. Without a buffer it is idle, and the next call sets it up
// from the file's current position. Every chunk begins where a header starts
// or is expected to start.
struct HeaderStream {
  std::uint8_t* buffer = nullptr;
  std::uint64_t chunkStart = 0;    // file offset of buffer[0]
  std::size_t chunkLength = 0;     // bytes the last read put into the buffer
  std::uint64_t nextPosition = 0;  // next header, counted from chunkStart; 64 bits never wrap
};

HeaderStream stream;

// JAM offsets are 32-bit: a header that would start above 4294967295 lies
// beyond the end of any base, and the stream ends there silently.
constexpr std::uint64_t kLastOffset = 0xFFFFFFFFull;

// Reads up to one chunk from `offset`, positioning and reading in one call.
// A failed read is fatal.
void ReadChunkAt(platform::FileHandle file, std::uint64_t offset) {
  long long n = platform::ReadFileAt(file, offset, stream.buffer, kHeaderChunkSize);
  if (n < 0) FatalStop("Error reading header file!");
  stream.chunkLength = static_cast<std::size_t>(n);
}

// After reading a chunk where a header must start: fewer than 76 bytes end
// the headers. A truncated tail means the writer died or is still writing; it
// is the end of the headers with a notice, not an error of the base.
bool ChunkHoldsHeader() {
  if (stream.chunkLength >= kMessageHeaderSize) return true;
  bool trailing = stream.chunkLength != 0;
  ResetHeaderStream();
  if (trailing) ShowMessage("Possibly trailing data in Header file?");
  return false;
}

}  // namespace

std::uint32_t NextHeader(platform::FileHandle file, JamMessageHeader* header) {
  if (stream.buffer == nullptr) {
    stream.buffer = static_cast<std::uint8_t*>(std::malloc(kHeaderChunkSize));
    if (stream.buffer == nullptr) FatalStop("Error: out of memory!");
    long long position = platform::FilePosition(file);
    if (position < 0) FatalStop("Error reading header file!");
    stream.chunkStart = static_cast<std::uint64_t>(position);
    ReadChunkAt(file, stream.chunkStart);
    stream.nextPosition = 0;
    if (!ChunkHoldsHeader()) return 0;
  }

  if (stream.chunkLength == 0) {
    ResetHeaderStream();
    return 0;
  }

  if (stream.nextPosition + kMessageHeaderSize > stream.chunkLength) {
    // The fixed part is not wholly in the buffer: the next chunk starts at it.
    stream.chunkStart += stream.nextPosition;
    stream.nextPosition = 0;
    if (stream.chunkStart > kLastOffset) {
      ResetHeaderStream();
      return 0;
    }
    ReadChunkAt(file, stream.chunkStart);
    if (!ChunkHoldsHeader()) return 0;
  }

  std::uint64_t offset = stream.chunkStart + stream.nextPosition;
  if (offset > kLastOffset) {
    ResetHeaderStream();
    return 0;
  }
  std::memcpy(header->bytes, stream.buffer + stream.nextPosition, kMessageHeaderSize);
  stream.nextPosition += kMessageHeaderSize + static_cast<std::uint64_t>(header->SubfieldLen());

  if (stream.nextPosition > stream.chunkLength) {
    // The next header starts beyond the bytes read: its subfields are skipped
    // unread by positioning the file straight at it.
    stream.chunkStart += stream.nextPosition;
    stream.nextPosition = 0;
    if (stream.chunkStart > kLastOffset) {
      stream.chunkLength = 0;  // the next call ends the stream
    } else {
      ReadChunkAt(file, stream.chunkStart);
    }
  }
  return static_cast<std::uint32_t>(offset);
}

void ResetHeaderStream() {
  std::free(stream.buffer);
  stream = HeaderStream{};
}

}  // namespace quarvel
