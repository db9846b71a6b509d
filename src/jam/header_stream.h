// The message headers of one .JHR file, in file order, each with its offset.
// The file is read in chunks; subfields are skipped without being read,
// inside a chunk by moving on and beyond it by reading the next chunk from
// the next header's offset. A stream belongs to the check of one area.
#ifndef QUARVEL_JAM_HEADER_STREAM_H_
#define QUARVEL_JAM_HEADER_STREAM_H_

#include <cstdint>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/jam_records.h"
#include "platform/file.h"
#include "util/status.h"

namespace quarvel {

// The chunk size decides nothing but speed: every header is delivered at the
// same offset, and trailing data is found the same way, whatever it is. At
// 64 KiB a check costs little more than reading the files; at 16000 bytes
// (DOS's heap block) the number of reads alone added about a third.
constexpr std::size_t kHeaderChunkSize = 65536;

class HeaderStream {
 public:
  // Reads `file`, which stays the caller's; the trailing-data notice goes to
  // `reporter`. The chunk buffer is `buffer` (resized as needed), which the
  // caller may keep for the next stream; both must outlive the stream.
  HeaderStream(platform::FileHandle file, CheckReporter& reporter, std::vector<std::uint8_t>& buffer)
      : file_(file), reporter_(reporter), buffer_(buffer) {}
  // A stream with a buffer of its own.
  HeaderStream(platform::FileHandle file, CheckReporter& reporter)
      : HeaderStream(file, reporter, ownBuffer_) {}
  HeaderStream(const HeaderStream&) = delete;
  HeaderStream& operator=(const HeaderStream&) = delete;

  // Copies the next header's 76-byte fixed part into `header` and returns its
  // offset in the file, or 0 when there are no more headers. On the first
  // call after the stream was idle the file position must be at the first
  // header. Reports "Possibly trailing data in Header file?" when 1 to 75
  // bytes stand where a header should start. A failed read or a chunk buffer
  // that cannot be had returns 0 and leaves a fatal status().
  std::uint32_t Next(JamMessageHeader* header);

  // Ok, or the fatal stop that ended the stream.
  const Status& status() const { return status_; }

  // Makes the stream idle; the next call starts afresh.
  void Reset();

 private:
  bool ReadChunkAt(std::uint64_t offset);
  bool ChunkHoldsHeader();
  std::uint32_t Fail(Status stop);

  platform::FileHandle file_;
  CheckReporter& reporter_;
  Status status_;
  std::vector<std::uint8_t> ownBuffer_;
  std::vector<std::uint8_t>& buffer_;
  // An idle stream sets itself up at the next call. Every chunk begins where
  // a header starts or is expected to start.
  bool idle_ = true;
  std::uint64_t chunkStart_ = 0;    // file offset of buffer_[0]
  std::size_t chunkLength_ = 0;     // bytes the last read put into the buffer
  std::uint64_t nextPosition_ = 0;  // next header, counted from chunkStart_; 64 bits never wrap
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_HEADER_STREAM_H_
