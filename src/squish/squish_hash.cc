// SPDX-License-Identifier: MIT
#include "squish/squish_hash.h"

namespace quarvel {

std::uint32_t SquishHash(std::string_view name, bool signedChars) {
  std::uint32_t h = 0;
  for (char c : name) {
    if (c == '\0') break;
    auto byte = static_cast<unsigned char>(c);
    std::uint32_t value = byte;
    if (byte >= 'A' && byte <= 'Z') {
      value = byte + ('a' - 'A');
    } else if (byte >= 0x80 && signedChars) {
      value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
    }
    h = (h << 4) + value;
    // Not the ELF hash: the high nibble is or-ed back in, never cleared.
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h |= g >> 24;
      h |= g;
    }
  }
  return h & 0x7FFFFFFFu;
}

}  // namespace quarvel
