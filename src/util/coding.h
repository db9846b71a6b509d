// SPDX-License-Identifier: MIT
// Little-endian numbers as every FidoNet file stores them. Decoded from bytes
// with shifts, never by casting a struct, so the result does not depend on
// the host's byte order, padding or alignment.
#ifndef QUARVEL_UTIL_CODING_H_
#define QUARVEL_UTIL_CODING_H_

#include <cstdint>

namespace quarvel {

inline std::uint32_t DecodeFixed32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t DecodeFixed64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(DecodeFixed32(p)) | (static_cast<std::uint64_t>(DecodeFixed32(p + 4)) << 32);
}

inline std::uint16_t DecodeFixed16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void EncodeFixed32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline void EncodeFixed16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace quarvel

#endif  // QUARVEL_UTIL_CODING_H_
