#include "screen/video_state.h"

#include "platform/terminal.h"

namespace quarvel {

VideoState videoState;

namespace {
// Far beyond any real terminal; keeps the cell array a sane size whatever a
// terminal reports.
constexpr int kMaxRows = 1000;
constexpr int kMaxColumns = 1000;
}  // namespace

void InitVideoWithSize(int rows, int columns) {
  if (rows < 1) rows = 1;
  if (columns < 1) columns = 1;
  if (rows > kMaxRows) rows = kMaxRows;
  if (columns > kMaxColumns) columns = kMaxColumns;
  videoState.rows = rows;
  videoState.columns = columns;
  videoState.cellCount = rows * columns;
  videoState.cells.assign(static_cast<std::size_t>(videoState.cellCount), kBlankCell);
  videoState.cursorRow = 0;
  videoState.cursorColumn = 0;
}

void InitVideo() {
  int rows = kDefaultRows;
  int columns = kDefaultColumns;
  if (!platform::TerminalSize(platform::kStandardOutput, &rows, &columns)) {
    rows = kDefaultRows;
    columns = kDefaultColumns;
  }
  InitVideoWithSize(rows, columns);
}

}  // namespace quarvel
