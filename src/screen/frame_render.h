// SPDX-License-Identifier: MIT
// Turning cells into terminal bytes: the pure step of the full screen, so a
// test can compare the bytes of a frame.
#ifndef QUARVEL_SCREEN_FRAME_RENDER_H_
#define QUARVEL_SCREEN_FRAME_RENDER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

struct FrameInput {
  const std::vector<std::uint16_t>* previous = nullptr;  // null: the first frame, draw every cell
  const std::vector<std::uint16_t>* cells = nullptr;     // rows * columns cells, row-major
  int rows = 0;
  int columns = 0;
  int cursorRow = 0;  // 0-based, where the cursor is left after the frame
  int cursorColumn = 0;
  bool color = true;  // false: no colour sequences at all (NO_COLOR)
};

// The bytes that bring a terminal showing `previous` to showing `cells`:
// only changed cells are sent (all of them on the first frame, after clearing
// the screen), each glyph of code page 437 as UTF-8, each PC attribute as
// ANSI colours; the frame ends with attributes reset and the cursor placed.
std::string RenderFrame(const FrameInput& input);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_FRAME_RENDER_H_
