// SPDX-License-Identifier: MIT
// The full screen for a console that takes cells: the band of rows that
// changed since the last frame, as console cells. The pure step of drawing
// on such a console, so that a test can compare what would be drawn.
#ifndef QUARVEL_SCREEN_CONSOLE_FRAME_H_
#define QUARVEL_SCREEN_CONSOLE_FRAME_H_

#include <vector>

#include "platform/terminal.h"
#include "screen/frame_render.h"

namespace quarvel {

struct ConsoleFrame {
  int firstRow = 0;  // the band to draw; empty when lastRow < firstRow
  int lastRow = -1;
  std::vector<platform::ConsoleCell> cells;  // the band's rows, row-major
};

// The rows from the first to the last that differ from `input.previous`
// (every row when there is no previous frame, or one of another size),
// each cell's code page 437 glyph in UTF-16 beside its attribute. The
// cursor and colour settings of `input` are not used here.
ConsoleFrame BuildConsoleFrame(const FrameInput& input);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_CONSOLE_FRAME_H_
