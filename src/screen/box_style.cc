// SPDX-License-Identifier: MIT
#include "screen/box_style.h"

namespace quarvel {

// Holds the code page 437 bytes of four box frames and looks one up by number.
const BoxStyle kBoxStyles[kBoxStyleCount] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // ┌ ┐ └ ┘ ─ │
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // ╔ ╗ ╚ ╝ ═ ║
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // ╓ ╖ ╙ ╜ ─ ║
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // ╒ ╕ ╘ ╛ ═ │
};

// Any number outside 0 to kBoxStyleCount - 1 gives nullptr.
const BoxStyle* FindBoxStyle(int style) {
  if (style < 0 || style >= kBoxStyleCount) return nullptr;
  return &kBoxStyles[style];
}

}  // namespace quarvel
