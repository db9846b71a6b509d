// SPDX-License-Identifier: MIT
// The message headers of one .JHR file, in file order, each with its offset.
// The file is read in chunks. The standard check skips the subfields without
// reading them, inside a chunk by moving on and beyond it by reading the
// next chunk from the next header's offset. The deep check has the stream
// take the subfields of each header apart as well (SubfieldChain), from the
// same chunks: one walk, one rule for where the headers end. A stream
// belongs to the check of one area.
#ifndef QUARVEL_JAM_HEADER_STREAM_H_
#define QUARVEL_JAM_HEADER_STREAM_H_

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/jam_records.h"
#include "jam/subfield_chain.h"
#include "platform/file.h"
#include "util/status.h"

namespace quarvel {

// The chunk size decides nothing but speed: every header is delivered at the
// same offset, with the same facts of its subfields, and trailing data is
// found the same way, whatever it is. At 16000 bytes (DOS's heap block) the
// number of reads alone added about a third to a check; at 256 KiB the
// chunk still lies in the CPU's second-level cache while it is walked, and
// a run over many areas makes a quarter of the reads it made at 64 KiB.
constexpr std::size_t kHeaderChunkSize = 256u << 10;

class HeaderStream {
 public:
  // What the stream does with the subfields of each header.
  enum class Subfields {
    kSkipped,   // the standard check: never read unless they share a chunk
    kExamined,  // the deep check: read, and taken apart into facts()
  };

  // Reads `file`, which stays the caller's; the trailing-data notice goes to
  // `reporter`. The chunk buffer is `buffer` (resized as needed), which the
  // caller may keep for the next stream; both must outlive the stream.
  HeaderStream(platform::FileHandle file, CheckReporter& reporter, std::vector<std::uint8_t>& buffer,
               Subfields subfields = Subfields::kSkipped)
      : file_(file), reporter_(reporter), buffer_(buffer), examine_(subfields == Subfields::kExamined) {}
  // A stream with a buffer of its own.
  explicit HeaderStream(platform::FileHandle file, CheckReporter& reporter,
                        Subfields subfields = Subfields::kSkipped)
      : HeaderStream(file, reporter, ownBuffer_, subfields) {}
  HeaderStream(const HeaderStream&) = delete;
  HeaderStream& operator=(const HeaderStream&) = delete;

  // Copies the next header's 76-byte fixed part into `header` and returns its
  // offset in the file, or 0 when there are no more headers. On the first
  // call after the stream was idle the file position must be at the first
  // header. Reports "Possibly trailing data in Header file?" when 1 to 75
  // bytes stand where a header should start. A failed read or a chunk buffer
  // that cannot be had returns 0 and leaves a fatal status(); so does a
  // failed read of the subfields of the header it would have returned.
  std::uint32_t Next(JamMessageHeader* header) {
    return examine_ ? NextIn<Subfields::kExamined>(header) : NextIn<Subfields::kSkipped>(header);
  }
  // The same, for a stream known to be made with `kHow`. The deep check's
  // headers mostly lie wholly in the chunk read, their subfields too: those
  // are taken here, where the subfield walk follows without a call. The rest
  // (the first header, a chunk to read, a header without a signature,
  // subfields past the chunk) go to NextOutsideChunk, and so does every
  // header of the standard check: taken here as well, its scan measured a
  // tenth slower. An active stream has an ok status: a failure makes it
  // idle.
  template <Subfields kHow>
  std::uint32_t NextIn(JamMessageHeader* header) {
    constexpr bool kExamine = kHow == Subfields::kExamined;
    assert(examine_ == kExamine);
    if constexpr (!kExamine) return NextOutsideChunk(header);
    const std::uint64_t position = nextPosition_;
    if (!idle_ && position + kMessageHeaderSize <= chunkLength_ && chunkStart_ + position <= kLastOffset) {
      assert(status_.ok());
      const std::uint8_t* fixed = buffer_.data() + position;
      const std::uint32_t subfieldLen = DecodeFixed32(fixed + kHeaderSubfieldLenOffset);
      const std::uint64_t end = position + kMessageHeaderSize + subfieldLen;
      if (end <= chunkLength_ && IsJamSignature(fixed)) {
        std::memcpy(header->bytes, fixed, kMessageHeaderSize);
        ExamineSubfields(fixed + kMessageHeaderSize, subfieldLen, subfieldLen, &facts_);
        nextPosition_ = end;
        return static_cast<std::uint32_t>(chunkStart_ + position);
      }
    }
    return NextOutsideChunk(header);
  }

  // With Subfields::kExamined: what the subfields of the header Next
  // returned last came to, as far as the file holds them (a header without a
  // JAM signature has none: the headers end at it). Valid until the next
  // call.
  const SubfieldFacts& facts() const { return facts_; }

  // Ok, or the fatal stop that ended the stream.
  const Status& status() const { return status_; }

  // Makes the stream idle; the next call starts afresh.
  void Reset();

 private:
  std::uint32_t NextOutsideChunk(JamMessageHeader* header);
  bool ReadChunkAt(std::uint64_t offset);
  bool ChunkHoldsHeader();
  bool RunsPastFullChunk() const;
  bool TakeSubfieldsApart(const JamMessageHeader& header);
  std::uint32_t Fail(Status stop);

  platform::FileHandle file_;
  CheckReporter& reporter_;
  Status status_;
  std::vector<std::uint8_t> ownBuffer_;
  std::vector<std::uint8_t>& buffer_;
  const bool examine_;
  SubfieldFacts facts_ = SubfieldFacts();
  // An idle stream sets itself up at the next call. Every chunk begins where
  // a header starts or is expected to start.
  bool idle_ = true;
  std::uint64_t chunkStart_ = 0;    // file offset of buffer_[0]
  std::size_t chunkLength_ = 0;     // bytes the last read put into the buffer
  std::uint64_t nextPosition_ = 0;  // next header, counted from chunkStart_; 64 bits never wrap
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_HEADER_STREAM_H_
