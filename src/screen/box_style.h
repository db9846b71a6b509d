// SPDX-License-Identifier: MIT
// The four box outlines of code page 437: single lines, double lines, and the
// two mixed sets. Each is six characters, always in the same order.
#ifndef QUARVEL_SCREEN_BOX_STYLE_H_
#define QUARVEL_SCREEN_BOX_STYLE_H_

#include <cstdint>

namespace quarvel {

struct BoxStyle {
  std::uint8_t topLeft;
  std::uint8_t topRight;
  std::uint8_t bottomLeft;
  std::uint8_t bottomRight;
  std::uint8_t horizontal;
  std::uint8_t vertical;
};

constexpr int kBoxStyleCount = 4;

// 0 single, 1 double, 2 single horizontal with double vertical, 3 double
// horizontal with single vertical.
extern const BoxStyle kBoxStyles[kBoxStyleCount];

// The style numbered `style`, or null when there is no such style.
const BoxStyle* FindBoxStyle(int style);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_BOX_STYLE_H_
