// TEMPORARY until the full table lands: ASCII only.
#include "screen/cp437.h"

namespace quarvel {

std::string_view Cp437ToUtf8(std::uint8_t code) {
  static char table[256][2];
  table[code][0] = (code >= 0x20 && code < 0x7F) ? static_cast<char>(code) : '?';
  return std::string_view(table[code], 1);
}

}  // namespace quarvel
