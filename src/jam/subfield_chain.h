// The subfields of one message header, taken apart as their bytes arrive:
// whether they form a whole chain that ends exactly at SubfieldLen, and the
// JAM CRC-32 of the first recipient, MSGID and REPLYID subfield. The bytes
// may come in pieces of any size (a header's subfields can reach across the
// chunks of the header stream); nothing of them is kept.
#ifndef QUARVEL_JAM_SUBFIELD_CHAIN_H_
#define QUARVEL_JAM_SUBFIELD_CHAIN_H_

#include <cstddef>
#include <cstdint>

#include "jam/jam_crc.h"
#include "jam/jam_records.h"

namespace quarvel {

class SubfieldChain {
 public:
  enum class Fault {
    kNone,
    kOverrun,   // a subfield's data runs past SubfieldLen
    kLeftover,  // 1 to 7 bytes after the last subfield: too few for a head
  };
  // The subfields whose CRC the header and the index keep.
  enum Tracked { kReceiver, kMsgId, kReplyId, kTrackedCount };

  // Starts on the subfields of a header with this SubfieldLen.
  void Begin(std::uint32_t subfieldLen);

  // The next `size` bytes of the subfields, in order; never more in all
  // than SubfieldLen.
  void Feed(const std::uint8_t* data, std::size_t size);

  // How many bytes have come; fewer than SubfieldLen when the file ended
  // first, and then the rest below says nothing.
  std::uint64_t bytesFed() const { return fed_; }
  bool complete() const { return fed_ == length_; }

  // Once complete: the first fault, where its subfield head starts (counted
  // from the first subfield byte), and for an overrun the head's LoID and
  // DatLen. After a fault the bytes are not looked at any more.
  Fault fault() const { return fault_; }
  std::uint32_t faultAt() const { return faultAt_; }
  std::uint16_t faultLoId() const { return faultLoId_; }
  std::uint32_t faultDatLen() const { return faultDatLen_; }

  // Once complete without a fault: the JAM CRC-32 of the first subfield of
  // the kind, or FFFFFFFFh when there is none.
  std::uint32_t Crc(Tracked which) const { return found_[which] ? crc_[which].value() : kJamCrcOfNothing; }

 private:
  void StartSubfield(const std::uint8_t* bytes);
  void Stop(Fault fault, std::uint64_t at);

  enum class State { kHead, kData, kStopped };

  std::uint64_t length_ = 0;  // SubfieldLen
  std::uint64_t fed_ = 0;
  std::uint64_t position_ = 0;  // bytes taken apart so far
  State state_ = State::kHead;
  std::uint8_t head_[kSubfieldHeadSize] = {};
  std::size_t headHave_ = 0;     // bytes of a head that came split
  std::uint64_t dataLeft_ = 0;   // of the current subfield
  int dataTracked_ = -1;         // the Tracked kind the current data goes to, or -1
  bool found_[kTrackedCount] = {};
  JamCrc crc_[kTrackedCount];
  Fault fault_ = Fault::kNone;
  std::uint32_t faultAt_ = 0;
  std::uint16_t faultLoId_ = 0;
  std::uint32_t faultDatLen_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_SUBFIELD_CHAIN_H_
