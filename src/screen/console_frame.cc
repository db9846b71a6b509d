// SPDX-License-Identifier: MIT
#include "screen/console_frame.h"

#include <cstddef>
#include <cstdint>

#include "util/cp437.h"

namespace quarvel {

ConsoleFrame BuildConsoleFrame(const FrameInput& input) {
  ConsoleFrame frame;
  const int rows = input.rows > 0 ? input.rows : 0;
  const int columns = input.columns > 0 ? input.columns : 0;
  const std::size_t width = static_cast<std::size_t>(columns);
  const std::size_t cellCount = static_cast<std::size_t>(rows) * width;
  // The default frame returned here has lastRow below firstRow, an empty band. Past this check,
  // each index below cellCount can be read from the cells.
  if (input.cells == nullptr || input.cells->size() < cellCount || cellCount == 0) return frame;
  const std::uint16_t* cells = input.cells->data();
  const bool fullFrame = input.previous == nullptr || input.previous->size() != cellCount;

  // -1 stands for "no changed row yet". A full frame starts with the whole screen as its band, so
  // it skips the comparison.
  int first = fullFrame ? 0 : -1;
  int last = fullFrame ? rows - 1 : -1;
  if (!fullFrame) {
    const std::uint16_t* previous = input.previous->data();
    for (int row = 0; row < rows; ++row) {
      const std::size_t start = static_cast<std::size_t>(row) * width;
      bool changed = false;
      for (std::size_t i = start; i < start + width && !changed; ++i) changed = cells[i] != previous[i];
      if (!changed) continue;
      if (first < 0) first = row;
      // Each changed row moves the end down, so unchanged rows in between are drawn too: changes
      // in rows 3 and 7 give the band 3..7, five rows.
      last = row;
    }
    if (first < 0) return frame;
  }

  frame.firstRow = first;
  frame.lastRow = last;
  frame.cells.reserve(static_cast<std::size_t>(last - first + 1) * width);
  for (std::size_t i = static_cast<std::size_t>(first) * width; i < static_cast<std::size_t>(last + 1) * width; ++i) {
    const std::uint16_t cell = cells[i];
    // The low byte is the glyph and the high byte the attribute: 0x0741 gives glyph 0x41 with
    // attribute 0x07.
    frame.cells.push_back(platform::ConsoleCell{Cp437ToUtf16(static_cast<std::uint8_t>(cell & 0xFF)),
                                                static_cast<std::uint8_t>(cell >> 8)});
  }
  return frame;
}

}  // namespace quarvel
