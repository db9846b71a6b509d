// SPDX-License-Identifier: MIT
#include "support/screen_cells.h"

#include <cstddef>
#include <cstdint>

namespace quarvel::testing {

// Converts between screen cells and text for tests, in both functions addressing the cell array
// row by row as row * columns + column.
std::string TextAt(const Screen& screen, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::size_t index = static_cast<std::size_t>(row * screen.columns() + column + i);
    text.push_back(static_cast<char>(screen.cells()[index] & 0xFF));
  }
  return text;
}

void FillWithPattern(Screen& screen) {
  for (int row = 0; row < screen.rows(); ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      std::size_t i = static_cast<std::size_t>(row * screen.columns() + column);
      // The low byte runs from 0x21 to 0x7A: cell 89 gets 0x5A7A and cell 90 starts over at
      // 0x5A21.
      screen.PutCell(row, column, static_cast<std::uint16_t>(0x5A00 | (0x21 + i % 90)));
    }
  }
}

}  // namespace quarvel::testing
