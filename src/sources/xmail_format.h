// SPDX-License-Identifier: MIT
// "areas.xm", the area file of the xMail mail program: a plain sequence of
// 400-byte area records with no header. Its texts are length-prefixed: one
// length byte, then that many bytes, with no terminator relied on.
#ifndef QUARVEL_SOURCES_XMAIL_FORMAT_H_
#define QUARVEL_SOURCES_XMAIL_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quarvel {

constexpr std::size_t kXmailRecordSize = 400;
constexpr std::size_t kXmailTagOffset = 0;         // 1 + L: length-prefixed area tag
constexpr std::size_t kXmailBaseTypeOffset = 103;  // 1: message base type
constexpr std::size_t kXmailPathOffset = 104;      // 1 + M: length-prefixed base path
constexpr std::uint8_t kXmailJamType = 4;          // base type of a JAM area

// The buffer the file is read through.
constexpr std::size_t kXmailStreamBufferSize = 4096;

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_XMAIL_FORMAT_H_
