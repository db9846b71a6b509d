// SPDX-License-Identifier: MIT
// The JAM message base as stored on disk. An area is three files sharing one
// base path: ".JHR" (a 1024-byte fixed header, then one 76-byte header per
// message, each followed by SubfieldLen bytes of subfields), ".JDX" (one
// 8-byte record per message number, from BaseMsgNum on) and ".JDT" (the
// texts), and beside them ".JLR", the users' lastread records. Every number
// is little-endian, unsigned 32-bit unless its comment says otherwise.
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
constexpr std::size_t kFixedModCounterOffset = 8;   // 4: raised by every writer that changes the base
constexpr std::size_t kFixedActiveMsgsOffset = 12;  // 4: active messages the base claims
constexpr std::size_t kFixedBaseMsgNumOffset = 20;  // 4: number of index record 0
constexpr std::size_t kFixedReservedOffset = 24;    // 1000: reserved; Husky keeps a highwater mark in its first 4
constexpr std::size_t kFixedHighwaterOffset = 24;   // 4: Husky's highwater: hpt exports only the messages above it

// Message header, the 76-byte fixed part before each message's subfields.
constexpr std::size_t kMessageHeaderSize = 76;
constexpr std::size_t kHeaderSignatureOffset = 0;     // 4: "JAM\0"
constexpr std::size_t kHeaderRevisionOffset = 4;      // 2 (16-bit): layout revision of the header
constexpr std::size_t kHeaderSubfieldLenOffset = 8;   // 4: subfield bytes that follow
constexpr std::size_t kHeaderMsgIdCrcOffset = 16;     // 4: JAM CRC-32 of the MSGID subfield
constexpr std::size_t kHeaderReplyCrcOffset = 20;     // 4: JAM CRC-32 of the REPLYID subfield
constexpr std::size_t kHeaderReplyToOffset = 24;      // 4: number of the message this one replies to
constexpr std::size_t kHeaderReply1stOffset = 28;     // 4: number of the first reply to this one
constexpr std::size_t kHeaderReplyNextOffset = 32;    // 4: number of the next reply to the same message
constexpr std::size_t kHeaderMsgNumOffset = 48;       // 4: message number
constexpr std::size_t kHeaderAttributeOffset = 52;    // 4: bit 31 = deleted
constexpr std::size_t kHeaderAttribute2Offset = 56;   // 4: reserved; Husky sets bit 800h
constexpr std::size_t kHeaderTxtOffsetOffset = 60;    // 4: text offset in .JDT
constexpr std::size_t kHeaderTxtLenOffset = 64;       // 4: text length in .JDT
constexpr std::uint32_t kMsgDeleted = 0x80000000u;
constexpr std::uint16_t kHeaderRevision = 1;          // the one revision there is

// Subfield, the SubfieldLen bytes after a header's fixed part: a chain of
// an 8-byte head and DatLen bytes of data each, in no set order.
constexpr std::size_t kSubfieldHeadSize = 8;
constexpr std::size_t kSubfieldLoIdOffset = 0;    // 2 (16-bit): what the subfield holds
constexpr std::size_t kSubfieldHiIdOffset = 2;    // 2 (16-bit): reserved
constexpr std::size_t kSubfieldDatLenOffset = 4;  // 4: data bytes after the head
constexpr std::uint16_t kSubfieldReceiverName = 3;  // LoID: the recipient, whose CRC the index keeps
constexpr std::uint16_t kSubfieldMsgId = 4;         // LoID: MSGID, whose CRC is MSGIDcrc
constexpr std::uint16_t kSubfieldReplyId = 5;       // LoID: REPLYID, whose CRC is REPLYcrc

// The JAM CRC-32 of nothing, and the value a CRC field holds when the
// subfield it is taken of does not exist.
constexpr std::uint32_t kJamCrcOfNothing = 0xFFFFFFFFu;

// Index record, 8 bytes; record k belongs to message number BaseMsgNum + k.
constexpr std::size_t kIndexRecordSize = 8;
constexpr std::size_t kIndexUserCrcOffset = 0;    // 4: CRC of the recipient's name
constexpr std::size_t kIndexHdrOffsetOffset = 4;  // 4: offset of the header in .JHR
constexpr std::uint32_t kIndexNoHeader = 0xFFFFFFFFu;  // HdrOffset of an empty record (no message)

// Lastread record, 16 bytes, one per user, in no set order (.JLR).
constexpr std::size_t kLastreadRecordSize = 16;
constexpr std::size_t kLastreadUserCrcOffset = 0;      // 4: CRC of the user's name
constexpr std::size_t kLastreadUserIdOffset = 4;       // 4: the user's number
constexpr std::size_t kLastreadLastReadMsgOffset = 8;  // 4: message number last read
constexpr std::size_t kLastreadHighReadMsgOffset = 12; // 4: highest message number read
constexpr std::uint32_t kLastreadUnused = 0xFFFFFFFFu; // UserCRC and UserID of a deleted record

// The first message header follows the fixed header.
constexpr std::uint32_t kFirstHeaderOffset = kFixedHeaderSize;

// Offsets are 32-bit: a header that would start above 4294967295 lies beyond
// the end of any base, and a stream of headers ends there silently.
constexpr std::uint64_t kLastOffset = 0xFFFFFFFFull;

}  // namespace quarvel

#endif  // QUARVEL_JAM_JAM_FORMAT_H_
