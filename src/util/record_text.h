// SPDX-License-Identifier: MIT
// Texts inside the fixed-size records of the DOS configuration files.
#ifndef QUARVEL_UTIL_RECORD_TEXT_H_
#define QUARVEL_UTIL_RECORD_TEXT_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quarvel {

// The zero-terminated text at `offset` of a record of `size` bytes; a text
// without a zero byte ends with the record's last byte.
inline std::string_view RecordText(const std::uint8_t* record, std::size_t size, std::size_t offset) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  return std::string_view(text, strnlen(text, size - offset));
}

}  // namespace quarvel

#endif  // QUARVEL_UTIL_RECORD_TEXT_H_
