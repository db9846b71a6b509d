// TEMPORARY until the real presenter lands: redraws every cell.
#include "screen/frame_render.h"

#include "screen/cp437.h"

namespace quarvel {

std::string RenderFrame(const FrameInput& input) {
  std::string out = "\x1b[H";
  for (int r = 0; r < input.rows; ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < input.columns; ++c)
      out += Cp437ToUtf8(static_cast<std::uint8_t>((*input.cells)[r * input.columns + c]));
  }
  out += "\x1b[0m\x1b[" + std::to_string(input.cursorRow + 1) + ";" + std::to_string(input.cursorColumn + 1) + "H";
  return out;
}

}  // namespace quarvel
