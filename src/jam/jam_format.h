// The JAM message base as stored on disk. An area is three files sharing one
// base path: ".JHR" (a 1024-byte fixed header, then one 76-byte header per
// message, each followed by SubfieldLen bytes of subfields), ".JDX" (one
// 8-byte record per message number, from BaseMsgNum on) and ".JDT" (the
// texts). Every number is an unsigned 32-bit little-endian value.
#ifndef QUARVEL_JAM_JAM_FORMAT_H_
#define QUARVEL_JAM_JAM_FORMAT_H_

#include <cstdint>
#include <cstring>

#include "util/coding.h"

namespace quarvel {

// A valid signature is the four bytes 'J' 'A' 'M' NUL.
inline bool IsJamSignature(const std::uint8_t* p) {
  return p[0] == 'J' && p[1] == 'A' && p[2] == 'M' && p[3] == 0;
}

// Fixed header, 1024 bytes at offset 0 of .JHR.
constexpr std::size_t kFixedHeaderSize = 1024;
constexpr std::size_t kFixedSignatureOffset = 0;    // 4: "JAM\0"
constexpr std::size_t kFixedActiveMsgsOffset = 12;  // 4: active messages the base claims
constexpr std::size_t kFixedBaseMsgNumOffset = 20;  // 4: number of index record 0

// Message header, the 76-byte fixed part before each message's subfields.
constexpr std::size_t kMessageHeaderSize = 76;
constexpr std::size_t kHeaderSignatureOffset = 0;     // 4: "JAM\0"
constexpr std::size_t kHeaderSubfieldLenOffset = 8;   // 4: subfield bytes that follow
constexpr std::size_t kHeaderMsgNumOffset = 48;       // 4: message number
constexpr std::size_t kHeaderAttributeOffset = 52;    // 4: bit 31 = deleted
constexpr std::size_t kHeaderTxtOffsetOffset = 60;    // 4: text offset in .JDT
constexpr std::uint32_t kMsgDeleted = 0x80000000u;

// Index record, 8 bytes; record k belongs to message number BaseMsgNum + k.
constexpr std::size_t kIndexRecordSize = 8;
constexpr std::size_t kIndexUserCrcOffset = 0;    // 4: CRC of the recipient's name
constexpr std::size_t kIndexHdrOffsetOffset = 4;  // 4: offset of the header in .JHR

// The first message header follows the fixed header.
constexpr std::uint32_t kFirstHeaderOffset = 1024;

}  // namespace quarvel

#endif  // QUARVEL_JAM_JAM_FORMAT_H_
