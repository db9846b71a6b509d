// SPDX-License-Identifier: MIT
// A rectangle of screen cells. Every call on the screen counts the same way:
// rows before columns, both from 0 at the top-left cell.
#ifndef QUARVEL_SCREEN_RECT_H_
#define QUARVEL_SCREEN_RECT_H_

#include <cstddef>

namespace quarvel {

// Rows top..bottom and columns left..right, all inclusive. A rectangle with
// bottom < top or right < left holds no cells. Nothing keeps it on the
// screen: whoever stores through it clips cell by cell.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = -1;
  int right = -1;

  // Rows and columns it spans, 0 or more; computed wide so that no
  // coordinates can overflow them.
  long long height() const { return bottom < top ? 0 : static_cast<long long>(bottom) - top + 1; }
  long long width() const { return right < left ? 0 : static_cast<long long>(right) - left + 1; }
  bool empty() const { return height() == 0 || width() == 0; }
  std::size_t cellCount() const { return static_cast<std::size_t>(height() * width()); }

  // The cells inside a border one cell wide.
  Rect Inside() const { return Rect{top + 1, left + 1, bottom - 1, right - 1}; }
};

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_RECT_H_
