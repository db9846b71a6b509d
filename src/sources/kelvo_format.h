// SPDX-License-Identifier: MIT
// "areafile.kv", the area file of the Kelvo echomail tosser: a 6-byte header,
// then area records of equal length (the stride) from the first-record
// offset on. Only the first 244 bytes of a record are ever read.
#ifndef QUARVEL_SOURCES_KELVO_FORMAT_H_
#define QUARVEL_SOURCES_KELVO_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quarvel {

// Header, the first 6 bytes of the file.
constexpr std::size_t kKelvoHeaderSize = 6;
constexpr std::size_t kKelvoFirstRecordOffset = 0;  // 2: file offset of the first area record
constexpr std::size_t kKelvoRecordBaseOffset = 2;   // 2: record base length, part of the stride
constexpr std::size_t kKelvoUnitCountOffset = 4;    // 2: 9-byte units each record carries beyond it
constexpr std::uint16_t kKelvoUnitSize = 9;         // bytes per unit in the stride

// Area record: the leading bytes that are read of each record.
constexpr std::size_t kKelvoRecordReadSize = 244;
constexpr std::size_t kKelvoTagOffset = 0;        // zero-terminated area tag
constexpr std::size_t kKelvoPathOffset = 112;     // zero-terminated JAM base path
constexpr std::size_t kKelvoFlagsOffset = 227;    // 2: flag word
constexpr std::uint16_t kKelvoSkipFlag = 0x0010;  // flag: the tosser passes this area over
constexpr std::size_t kKelvoBaseTypeOffset = 242; // 1: message base type
constexpr std::uint8_t kKelvoJamType = 3;         // base type of a JAM area

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_KELVO_FORMAT_H_
