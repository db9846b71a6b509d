// SPDX-License-Identifier: MIT
// Code page 437, the PC's character set, as UTF-8 and as UTF-16.
#ifndef QUARVEL_UTIL_CP437_H_
#define QUARVEL_UTIL_CP437_H_

#include <cstdint>
#include <string_view>

namespace quarvel {

// The UTF-8 bytes of the glyph that the PC shows for `code`, including the
// pictures for 00h to 1Fh and 7Fh (code 0 shows as a blank).
std::string_view Cp437ToUtf8(std::uint8_t code);

// The same glyph as its one UTF-16 code unit: every glyph of the table lies
// in the Basic Multilingual Plane.
char16_t Cp437ToUtf16(std::uint8_t code);

}  // namespace quarvel

#endif  // QUARVEL_UTIL_CP437_H_
