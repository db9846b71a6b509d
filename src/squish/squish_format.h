// SPDX-License-Identifier: MIT
// The Squish message base as stored on disk. An area is ".SQD", the data
// file (a base header, then frames linked into two chains: the messages and
// the free frames), ".SQI", the index (one 12-byte record per message, in
// message order), and ".SQL", the users' lastread UMSGIDs. Every number is
// little-endian, unsigned 32-bit unless its comment says otherwise.
#ifndef QUARVEL_SQUISH_SQUISH_FORMAT_H_
#define QUARVEL_SQUISH_SQUISH_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "util/coding.h"

namespace quarvel {

// Base header at offset 0 of .SQD; `len` says how long it is (256 as
// written), and the first frame may start no earlier.
constexpr std::size_t kSquishBaseSize = 256;
constexpr std::size_t kBaseLenOffset = 0;            // 2 (16-bit): length of the base header
constexpr std::size_t kBaseNumMsgOffset = 4;         // 4: messages in the base
constexpr std::size_t kBaseHighMsgOffset = 8;        // 4: the highest message number (= num_msg)
constexpr std::size_t kBaseSkipMsgOffset = 12;       // 4: messages kept when the base is trimmed
constexpr std::size_t kBaseHighWaterOffset = 16;     // 4: message number of the high-water mark
constexpr std::size_t kBaseUidOffset = 20;           // 4: the UMSGID the next message gets
constexpr std::size_t kBaseNameOffset = 24;          // 80: the base's name
constexpr std::size_t kBaseBeginFrameOffset = 104;   // 4: first frame of the message chain, 0: none
constexpr std::size_t kBaseLastFrameOffset = 108;    // 4: last frame of the message chain
constexpr std::size_t kBaseFreeFrameOffset = 112;    // 4: first frame of the free chain, 0: none
constexpr std::size_t kBaseLastFreeOffset = 116;     // 4: last frame of the free chain
constexpr std::size_t kBaseEndFrameOffset = 120;     // 4: end of the frames: where the next one goes
constexpr std::size_t kBaseMaxMsgOffset = 124;       // 4: messages the base may hold, 0: any
constexpr std::size_t kBaseKeepDaysOffset = 128;     // 2 (16-bit): days a message is kept
constexpr std::size_t kBaseSzSqhdrOffset = 130;      // 2 (16-bit): length of a frame header
// A base header of 1024 bytes or more is no header any writer made.
constexpr std::uint32_t kBaseLenLimit = 1024;

// Frame header, `sz_sqhdr` bytes (28 as written) at the start of every
// frame; frame_length bytes follow it.
constexpr std::size_t kFrameHeaderSize = 28;
constexpr std::size_t kFrameIdOffset = 0;           // 4: kFrameId
constexpr std::size_t kFrameNextOffset = 4;         // 4: next frame of its chain, 0: none
constexpr std::size_t kFramePrevOffset = 8;         // 4: previous frame of its chain, 0: none
constexpr std::size_t kFrameLengthOffset = 12;      // 4: bytes of the frame after its header
constexpr std::size_t kFrameMsgLengthOffset = 16;   // 4: bytes in use: XMSG, control and text
constexpr std::size_t kFrameClenOffset = 20;        // 4: bytes of control information
constexpr std::size_t kFrameTypeOffset = 24;        // 2 (16-bit): kFrameNormal .. kFrameUpdating
constexpr std::uint32_t kFrameId = 0xAFAE4453u;
constexpr std::uint16_t kFrameNormal = 0;    // a message
constexpr std::uint16_t kFrameFree = 1;      // in the free chain
constexpr std::uint16_t kFrameLzss = 2;      // a compressed message, which no Squish writer makes
constexpr std::uint16_t kFrameUpdating = 3;  // a message being written

// XMSG, the message header at the start of a message frame's data; the
// control information (clen bytes) and the text follow it.
constexpr std::size_t kXmsgSize = 238;
constexpr std::size_t kXmsgAttrOffset = 0;       // 4: attributes
constexpr std::size_t kXmsgFromOffset = 4;       // 36: sender's name
constexpr std::size_t kXmsgToOffset = 40;        // 36: recipient's name, NUL-ended when shorter
constexpr std::size_t kXmsgToSize = 36;
constexpr std::size_t kXmsgSubjOffset = 76;      // 72: subject
constexpr std::size_t kXmsgUmsgidOffset = 214;   // 4: the message's UMSGID
constexpr std::uint32_t kMsgRead = 0x00000004u;  // attribute: read
constexpr std::uint32_t kMsgUid = 0x00020000u;   // attribute: umsgid is valid

// Index record, 12 bytes; record i is message i + 1.
constexpr std::size_t kSquishIndexRecordSize = 12;
constexpr std::size_t kIndexOfsOffset = 0;     // 4: offset of the message's frame in .SQD
constexpr std::size_t kIndexUmsgidOffset = 4;  // 4: the message's UMSGID
constexpr std::size_t kIndexHashOffset = 8;    // 4: hash of the recipient's name; bit 31 = read
constexpr std::uint32_t kIndexHashReadBit = 0x80000000u;
// A blank record: a slot the writer has grown the index by and not filled.
constexpr std::uint32_t kBlankUmsgid = 0xFFFFFFFFu;
constexpr std::uint32_t kBlankHash = 0xFFFFFFFFu;

// Lastread file: one UMSGID per user.
constexpr std::size_t kSquishLastreadSize = 4;

// A control information kludge starts with this byte.
constexpr std::uint8_t kKludgeStart = 0x01;

struct SquishBaseHeader {
  std::uint8_t bytes[kSquishBaseSize] = {};
  std::uint16_t Len() const { return DecodeFixed16(bytes + kBaseLenOffset); }
  std::uint32_t NumMsg() const { return DecodeFixed32(bytes + kBaseNumMsgOffset); }
  std::uint32_t HighMsg() const { return DecodeFixed32(bytes + kBaseHighMsgOffset); }
  std::uint32_t Uid() const { return DecodeFixed32(bytes + kBaseUidOffset); }
  std::uint32_t BeginFrame() const { return DecodeFixed32(bytes + kBaseBeginFrameOffset); }
  std::uint32_t LastFrame() const { return DecodeFixed32(bytes + kBaseLastFrameOffset); }
  std::uint32_t FreeFrame() const { return DecodeFixed32(bytes + kBaseFreeFrameOffset); }
  std::uint32_t LastFreeFrame() const { return DecodeFixed32(bytes + kBaseLastFreeOffset); }
  std::uint32_t EndFrame() const { return DecodeFixed32(bytes + kBaseEndFrameOffset); }
  std::uint16_t SzSqhdr() const { return DecodeFixed16(bytes + kBaseSzSqhdrOffset); }
};

struct SquishFrameHeader {
  std::uint8_t bytes[kFrameHeaderSize] = {};
  std::uint32_t Id() const { return DecodeFixed32(bytes + kFrameIdOffset); }
  std::uint32_t Next() const { return DecodeFixed32(bytes + kFrameNextOffset); }
  std::uint32_t Prev() const { return DecodeFixed32(bytes + kFramePrevOffset); }
  std::uint32_t FrameLength() const { return DecodeFixed32(bytes + kFrameLengthOffset); }
  std::uint32_t MsgLength() const { return DecodeFixed32(bytes + kFrameMsgLengthOffset); }
  std::uint32_t Clen() const { return DecodeFixed32(bytes + kFrameClenOffset); }
  std::uint16_t Type() const { return DecodeFixed16(bytes + kFrameTypeOffset); }
};

struct SquishIndexRecord {
  std::uint8_t bytes[kSquishIndexRecordSize] = {};
  std::uint32_t Ofs() const { return DecodeFixed32(bytes + kIndexOfsOffset); }
  std::uint32_t Umsgid() const { return DecodeFixed32(bytes + kIndexUmsgidOffset); }
  std::uint32_t Hash() const { return DecodeFixed32(bytes + kIndexHashOffset); }
  bool IsBlank() const { return Ofs() == 0 && Umsgid() == kBlankUmsgid && Hash() == kBlankHash; }
};

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_SQUISH_FORMAT_H_
