// The text screen: an array of rows x columns 16-bit cells standing where
// the PC's video buffer stood. A cell is attribute * 256 + character, the
// character a code page 437 glyph and the attribute the PC colour byte
// (background in the high nibble, foreground in the low nibble).
#ifndef QUARVEL_SCREEN_VIDEO_STATE_H_
#define QUARVEL_SCREEN_VIDEO_STATE_H_

#include <cstdint>
#include <vector>

namespace quarvel {

constexpr std::uint16_t kBlankCell = 0x0720;  // a space in light grey on black
constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

struct VideoState {
  int rows = 0;
  int columns = 0;
  int cellCount = 0;                 // rows * columns
  std::vector<std::uint16_t> cells;  // row-major, cell (r, c) at r * columns + c
  int cursorRow = 0;                 // 0-based hardware cursor position
  int cursorColumn = 0;
};

// The one screen of the program. All zero until InitVideo runs.
extern VideoState videoState;

// Sizes the screen from the terminal on standard output when there is one,
// else 80 x 25, and fills it with blank cells.
void InitVideo();

// Sizes the screen to exactly `rows` x `columns` (each at least 1) and fills
// it with blank cells. Used by InitVideo and by tests.
void InitVideoWithSize(int rows, int columns);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_VIDEO_STATE_H_
