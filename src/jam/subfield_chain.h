// SPDX-License-Identifier: MIT
// The subfields of one message header, taken apart as their bytes arrive:
// whether they form a whole chain that ends exactly at SubfieldLen, and the
// JAM CRC-32 of the first recipient, MSGID and REPLYID subfield. The bytes
// may come in pieces of any size; nothing of them is kept.
#ifndef QUARVEL_JAM_SUBFIELD_CHAIN_H_
#define QUARVEL_JAM_SUBFIELD_CHAIN_H_

#include <cstddef>
#include <cstdint>

#include "jam/jam_crc.h"
#include "jam/jam_records.h"

namespace quarvel {

enum class SubfieldFault {
  kNone,
  kOverrun,   // a subfield's data runs past SubfieldLen
  kLeftover,  // 1 to 7 bytes after the last subfield: too few for a head
};

// The subfields whose CRC the header and the index keep.
enum SubfieldKind { kReceiverSubfield, kMsgIdSubfield, kReplyIdSubfield, kTrackedSubfields };

// What the subfields of one header came to. A plain record (no initial
// values: the header stream keeps thousands of them unwritten); Facts() and
// ExamineSubfields set every field.
struct SubfieldFacts {
  std::uint64_t bytesFed;  // fewer than SubfieldLen when .JHR ended first
  bool complete;           // all SubfieldLen bytes were there
  // Where complete: the first fault, where its head starts (counted from the
  // first subfield byte), and for an overrun the head's LoID and DatLen.
  // After a fault the bytes are not looked at any more.
  SubfieldFault fault;
  std::uint32_t faultAt;
  std::uint16_t faultLoId;
  std::uint32_t faultDatLen;
  // Where complete without a fault: the JAM CRC-32 of the first subfield of
  // each kind, FFFFFFFFh where there is none.
  std::uint32_t crcs[kTrackedSubfields];
  // Where complete without a fault: the JAM CRC-32 of the first recipient
  // cut to kCutRecipientLength bytes, as Husky's writers take it from the
  // 36-byte name field of their message structure (the same as
  // crcs[kReceiverSubfield] for a recipient that short).
  std::uint32_t cutRecipientCrc;
};

// The longest recipient Husky's message structure holds (36 bytes, one for
// the terminating NUL).
constexpr std::uint32_t kCutRecipientLength = 35;

class SubfieldChain {
 public:
  // Starts on the subfields of a header with this SubfieldLen.
  void Begin(std::uint32_t subfieldLen);

  // The next `size` bytes of the subfields, in order; never more in all
  // than SubfieldLen.
  void Feed(const std::uint8_t* data, std::size_t size);

  // What the bytes fed so far come to.
  SubfieldFacts Facts() const;

 private:
  void StartSubfield(const std::uint8_t* bytes);
  void Stop(SubfieldFault fault, std::uint64_t at);

  enum class State { kHead, kData, kStopped };

  std::uint64_t length_ = 0;    // SubfieldLen
  std::uint64_t fed_ = 0;
  std::uint64_t position_ = 0;  // bytes taken apart so far
  State state_ = State::kHead;
  std::uint8_t head_[kSubfieldHeadSize] = {};
  std::size_t headHave_ = 0;     // bytes of a head that came split
  std::uint64_t dataLeft_ = 0;   // of the current subfield
  int dataKind_ = -1;            // the SubfieldKind the current data goes to, or -1
  bool found_[kTrackedSubfields] = {};
  JamCrc crc_[kTrackedSubfields];
  JamCrc cutRecipientCrc_;
  std::uint64_t recipientTaken_ = 0;  // bytes of the first recipient so far
  SubfieldFault fault_ = SubfieldFault::kNone;
  std::uint32_t faultAt_ = 0;
  std::uint16_t faultLoId_ = 0;
  std::uint32_t faultDatLen_ = 0;
};

// The facts of subfields that lie in memory: the first `available` of a
// header's `subfieldLen` subfield bytes, at `data` (fewer than all of them
// when the file ended first).
// Written into `*facts`: the header stream keeps one for every header.
void ExamineSubfields(const std::uint8_t* data, std::uint32_t subfieldLen, std::uint64_t available,
                      SubfieldFacts* facts);
inline SubfieldFacts ExamineSubfields(const std::uint8_t* data, std::uint32_t subfieldLen, std::uint64_t available) {
  SubfieldFacts facts;
  ExamineSubfields(data, subfieldLen, available, &facts);
  return facts;
}

}  // namespace quarvel

#endif  // QUARVEL_JAM_SUBFIELD_CHAIN_H_
