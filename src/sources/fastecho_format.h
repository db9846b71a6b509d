// SPDX-License-Identifier: MIT
// "fastecho.cfg", the configuration of the FastEcho echomail tosser: a
// 4644-byte main block, an extension block, the node records and then the
// area records. Only the fields that lead to the JAM areas are used. The
// record sizes and field offsets changed between revisions of the file; the
// revision word at the start of the main block tells them apart.
#ifndef QUARVEL_SOURCES_FASTECHO_FORMAT_H_
#define QUARVEL_SOURCES_FASTECHO_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quarvel {

// Main block, read whole.
constexpr std::size_t kFastEchoMainBlockSize = 4644;
constexpr std::size_t kFastEchoRevisionOffset = 0;       // 2: revision of the file layout
constexpr std::size_t kFastEchoNodeCountOffset = 6;      // 2: node records before the areas
constexpr std::size_t kFastEchoAreaCountOffset = 8;      // 2, signed: area records
constexpr std::size_t kFastEchoAreaRecSizeOffset = 4630; // 2: area record size (revision 6)
constexpr std::size_t kFastEchoNodeRecSizeOffset = 4638; // 2: node record size (revision 6)
constexpr std::size_t kFastEchoExtensionOffset = 4640;   // 4: length of the extension block

// Area records are read this many at a time into one reused buffer.
constexpr std::size_t kFastEchoBatchRecords = 25;

// Revision 4 (and any revision other than 5 and 6).
constexpr std::size_t kFastEcho4NodeRecSize = 282;   // node record
constexpr std::size_t kFastEcho4AreaRecSize = 160;   // area record
constexpr std::size_t kFastEcho4NameOffset = 0;      // zero-terminated area name
constexpr std::size_t kFastEcho4TypeOffset = 47;     // 1: base type in the low three bits
constexpr std::uint8_t kFastEcho4TypeMask = 0x07;    // bits of the base type
constexpr std::size_t kFastEcho4PathOffset = 58;     // zero-terminated base path

// Revision 5.
constexpr std::uint16_t kFastEchoRevision5 = 5;
constexpr std::size_t kFastEcho5NodeRecSize = 306;   // node record
constexpr std::size_t kFastEcho5AreaRecSize = 164;   // area record
constexpr std::size_t kFastEcho5NameOffset = 0;      // area name, 41 bytes
constexpr std::size_t kFastEcho5TypeOffset = 47;     // 1: base type in the low three bits
constexpr std::uint8_t kFastEcho5TypeMask = 0x07;    // bits of the base type
constexpr std::size_t kFastEcho5PathOffset = 66;     // base path, 56 bytes

// Revision 6: the record sizes are stored in the main block.
constexpr std::uint16_t kFastEchoRevision6 = 6;
constexpr std::size_t kFastEcho6NameOffset = 0;      // area name, 52 bytes
constexpr std::size_t kFastEcho6TypeOffset = 62;     // 1: base type in the low four bits
constexpr std::uint8_t kFastEcho6TypeMask = 0x0F;    // bits of the base type
constexpr std::size_t kFastEcho6PathOffset = 82;     // base path, 56 bytes
constexpr std::size_t kFastEcho6PathFieldSize = 56;  // the path field's width
// The smallest area record that holds the whole path field.
constexpr std::size_t kFastEcho6MinAreaRecSize = kFastEcho6PathOffset + kFastEcho6PathFieldSize;

constexpr std::uint8_t kFastEchoJamType = 3;         // base type of a JAM area

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_FASTECHO_FORMAT_H_
