// SPDX-License-Identifier: MIT
// "mareas.data", the message areas of MBSE BBS and of its fork FTNd: a
// header of four 32-bit numbers, then one record per area of the header's
// record size, each followed by the header's system size of linked systems.
// The record is the C struct msgareas as the BBS writes it straight from
// memory on x86-64 or i386 Linux (little-endian, int 4 bytes aligned to 4,
// unsigned short 2 aligned to 2, nothing wider than 4 bytes, so that both
// ABIs lay it out alike):
//   char Name[41] @0, Tag[51] @41, Base[65] @92, QWKname[21] @157;
//   five ints @180..199 (Type, MsgKinds, DaysOld, MaxMsgs, UsrDelete);
//   three security records of three unsigned ints @200..235; int Age @236;
//   char Password[20] @240, Group[13] @260; the address (four unsigned
//   shorts and char[13], 22 bytes with its padding, aligned to 2) @274;
//   char Origin[65] @296..360.
// Then come the bit fields: "unsigned Aliases : 1" takes the first free bit
// of the unsigned int unit that holds byte 361 (a bit field shares the unit
// of the bytes before it when it fits, and is filled from the low bit up), so
// it is bit 0 of byte 361. "unsigned NetReply", a whole unsigned, is aligned
// to 4: bytes 364..367. "unsigned Active : 1" opens the next unit: bit 0 of
// byte 368, and the thirteen one-bit fields after it fill bits 1..13 of that
// unit. Two statistic records of 29 unsigned ints each (@372, @488), two
// int32s, char[81], char[17], char[65], three ints, a security record and an
// int32 end the record at 804 bytes. Newer versions add fields at the end,
// so a record may be longer; only the leading bytes are read.
#ifndef QUARVEL_SOURCES_MBSE_FORMAT_H_
#define QUARVEL_SOURCES_MBSE_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quarvel {

// Header: int hdrsize, int recsize, int syssize, int32 lastupd.
constexpr std::size_t kMbseHeaderSize = 16;
constexpr std::size_t kMbseHeaderSizeOffset = 0;
constexpr std::size_t kMbseRecordSizeOffset = 4;
constexpr std::size_t kMbseSystemSizeOffset = 8;

// Area record.
constexpr std::size_t kMbseRecordSize = 804;    // the struct as it stands
constexpr std::size_t kMbseNameOffset = 0;      // char[41]: the area's name
constexpr std::size_t kMbseNameSize = 41;
constexpr std::size_t kMbseTagOffset = 41;      // char[51]: the echo tag, empty for a local area
constexpr std::size_t kMbseTagSize = 51;
constexpr std::size_t kMbseBaseOffset = 92;     // char[65]: the JAM base path without extension
constexpr std::size_t kMbseBaseSize = 65;
constexpr std::size_t kMbseActiveOffset = 368;  // bit 0: the area is active
constexpr std::uint8_t kMbseActiveBit = 0x01;

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_MBSE_FORMAT_H_
