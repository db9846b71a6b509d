// SPDX-License-Identifier: MIT
// The JAM records as read: raw bytes of their exact size, with fields
// decoded at fixed offsets on demand.
#ifndef QUARVEL_JAM_JAM_RECORDS_H_
#define QUARVEL_JAM_JAM_RECORDS_H_

#include <cstdint>

#include "jam/jam_format.h"

namespace quarvel {

struct JamFixedHeader {
  std::uint8_t bytes[kFixedHeaderSize] = {};
  bool HasValidSignature() const { return IsJamSignature(bytes + kFixedSignatureOffset); }
  std::uint32_t ModCounter() const { return DecodeFixed32(bytes + kFixedModCounterOffset); }
  std::uint32_t ActiveMsgs() const { return DecodeFixed32(bytes + kFixedActiveMsgsOffset); }
  std::uint32_t BaseMsgNum() const { return DecodeFixed32(bytes + kFixedBaseMsgNumOffset); }
};

struct JamMessageHeader {
  std::uint8_t bytes[kMessageHeaderSize] = {};
  bool HasValidSignature() const { return IsJamSignature(bytes + kHeaderSignatureOffset); }
  std::uint16_t Revision() const { return DecodeFixed16(bytes + kHeaderRevisionOffset); }
  std::uint32_t SubfieldLen() const { return DecodeFixed32(bytes + kHeaderSubfieldLenOffset); }
  std::uint32_t MsgIdCrc() const { return DecodeFixed32(bytes + kHeaderMsgIdCrcOffset); }
  std::uint32_t ReplyCrc() const { return DecodeFixed32(bytes + kHeaderReplyCrcOffset); }
  std::uint32_t MsgNum() const { return DecodeFixed32(bytes + kHeaderMsgNumOffset); }
  std::uint32_t Attribute() const { return DecodeFixed32(bytes + kHeaderAttributeOffset); }
  bool IsDeleted() const { return (Attribute() & kMsgDeleted) != 0; }
  std::uint32_t TxtOffset() const { return DecodeFixed32(bytes + kHeaderTxtOffsetOffset); }
  std::uint32_t TxtLen() const { return DecodeFixed32(bytes + kHeaderTxtLenOffset); }
};

struct JamIndexRecord {
  std::uint8_t bytes[kIndexRecordSize] = {};
  std::uint32_t UserCrc() const { return DecodeFixed32(bytes + kIndexUserCrcOffset); }
  std::uint32_t HdrOffset() const { return DecodeFixed32(bytes + kIndexHdrOffsetOffset); }
  // No message has this number: deleting writers blank HdrOffset, whatever
  // they leave in UserCRC.
  bool IsEmpty() const { return HdrOffset() == kIndexNoHeader; }
};

// The head of one subfield; its DatLen data bytes follow it.
struct JamSubfieldHead {
  std::uint8_t bytes[kSubfieldHeadSize] = {};
  std::uint16_t LoId() const { return DecodeFixed16(bytes + kSubfieldLoIdOffset); }
  std::uint32_t DatLen() const { return DecodeFixed32(bytes + kSubfieldDatLenOffset); }
};

struct JamLastreadRecord {
  std::uint8_t bytes[kLastreadRecordSize] = {};
  std::uint32_t UserCrc() const { return DecodeFixed32(bytes + kLastreadUserCrcOffset); }
  std::uint32_t UserId() const { return DecodeFixed32(bytes + kLastreadUserIdOffset); }
  std::uint32_t LastReadMsg() const { return DecodeFixed32(bytes + kLastreadLastReadMsgOffset); }
  std::uint32_t HighReadMsg() const { return DecodeFixed32(bytes + kLastreadHighReadMsgOffset); }
  // A deleted record has both UserCRC and UserID FFFFFFFFh.
  bool InUse() const { return !(UserCrc() == kLastreadUnused && UserId() == kLastreadUnused); }
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_JAM_RECORDS_H_
