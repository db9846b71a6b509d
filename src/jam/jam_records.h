// The three JAM records as read: raw bytes of their exact size, with fields
// decoded at fixed offsets on demand.
#ifndef QUARVEL_JAM_JAM_RECORDS_H_
#define QUARVEL_JAM_JAM_RECORDS_H_

#include <cstdint>

#include "jam/jam_format.h"

namespace quarvel {

struct JamFixedHeader {
  std::uint8_t bytes[kFixedHeaderSize] = {};
  bool HasValidSignature() const { return IsJamSignature(bytes + kFixedSignatureOffset); }
  std::uint32_t ActiveMsgs() const { return DecodeFixed32(bytes + kFixedActiveMsgsOffset); }
  std::uint32_t BaseMsgNum() const { return DecodeFixed32(bytes + kFixedBaseMsgNumOffset); }
};

struct JamMessageHeader {
  std::uint8_t bytes[kMessageHeaderSize] = {};
  bool HasValidSignature() const { return IsJamSignature(bytes + kHeaderSignatureOffset); }
  std::uint32_t SubfieldLen() const { return DecodeFixed32(bytes + kHeaderSubfieldLenOffset); }
  std::uint32_t MsgNum() const { return DecodeFixed32(bytes + kHeaderMsgNumOffset); }
  std::uint32_t Attribute() const { return DecodeFixed32(bytes + kHeaderAttributeOffset); }
  bool IsDeleted() const { return (Attribute() & kMsgDeleted) != 0; }
  std::uint32_t TxtOffset() const { return DecodeFixed32(bytes + kHeaderTxtOffsetOffset); }
};

struct JamIndexRecord {
  std::uint8_t bytes[kIndexRecordSize] = {};
  std::uint32_t UserCrc() const { return DecodeFixed32(bytes + kIndexUserCrcOffset); }
  std::uint32_t HdrOffset() const { return DecodeFixed32(bytes + kIndexHdrOffsetOffset); }
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_JAM_RECORDS_H_
