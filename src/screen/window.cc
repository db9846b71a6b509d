#include "screen/window.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "screen/alloc_notify.h"
#include "screen/box_style.h"
#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

inline std::uint16_t MakeCell(int attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>(((attribute & 0xFF) << 8) | character);
}

// The span of row `row`, columns left..right, when it lies wholly on the
// screen: then rows can be copied as one block.
bool RowSpanOnScreen(int row, int left, int right) {
  return row >= 0 && row < videoState.rows && left >= 0 && right < videoState.columns;
}

std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(videoState.columns) +
         static_cast<std::size_t>(column);
}

// Cells of a window's rectangle, border included; 0 for a rectangle with no
// cells.
std::size_t RectCellCount(const Window& window) {
  long width = static_cast<long>(window.right) - window.left + 1;
  long height = static_cast<long>(window.bottom) - window.top + 1;
  if (width <= 0 || height <= 0) return 0;
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

Window* WindowCreate(int top, int left, int bottom, int right, int borderAttr, int textAttr,
                     int boxStyle, int noSave, std::uint8_t fillChar) {
  void* block = AllocOrNotify(sizeof(Window));
  Window* window = new (block) Window{};
  window->top = top;
  window->left = left;
  window->bottom = bottom;
  window->right = right;
  window->borderAttr = borderAttr;
  window->textAttr = textAttr;
  window->boxStyle = boxStyle;
  window->savedCells = nullptr;
  window->fillChar = fillChar;
  window->noSave = noSave;
  return window;
}

void WindowOpen(Window* window) {
  if (window == nullptr) return;
  if (window->noSave == 0) {
    std::size_t cells = RectCellCount(*window);
    window->savedCells = static_cast<std::uint16_t*>(AllocOrNotify(cells * sizeof(std::uint16_t)));
    SaveRect(window->left, window->top, window->right, window->bottom, window->savedCells);
  }
  DrawBox(window->top, window->left, window->bottom, window->right, window->boxStyle, window->borderAttr);
  if (window->fillChar != kNoFill) {
    FillRect(window->top + 1, window->left + 1, window->bottom - 1, window->right - 1, window->textAttr,
             window->fillChar);
  }
}

void WindowText(Window* window, int row, int column, std::string_view text) {
  if (window == nullptr) return;
  PutText(window->top + row + 1, window->left + column + 1, static_cast<std::uint8_t>(window->textAttr), text);
}

void WindowClose(Window* window) {
  if (window == nullptr) return;
  if (window->noSave == 0 && window->savedCells != nullptr) {
    RestoreRect(window->left, window->top, window->right - window->left + 1, window->bottom - window->top + 1,
                window->savedCells);
    std::free(window->savedCells);
  }
  window->~Window();
  std::free(window);
}

void DrawBox(int top, int left, int bottom, int right, int style, int attribute) {
  const BoxStyle* box = FindBoxStyle(style);
  if (box == nullptr || bottom < top + 2 || right < left + 1) return;
  PutCell(top, left, MakeCell(attribute, box->topLeft));
  for (int column = left + 1; column < right; ++column) PutCell(top, column, MakeCell(attribute, box->horizontal));
  PutCell(top, right, MakeCell(attribute, box->topRight));
  const std::uint16_t vertical = MakeCell(attribute, box->vertical);
  for (int row = top + 1; row < bottom; ++row) {
    PutCell(row, left, vertical);
    PutCell(row, right, vertical);
  }
  PutCell(bottom, left, MakeCell(attribute, box->bottomLeft));
  for (int column = left + 1; column < right; ++column) PutCell(bottom, column, MakeCell(attribute, box->horizontal));
  PutCell(bottom, right, MakeCell(attribute, box->bottomRight));
}

void FillRect(int top, int left, int bottom, int right, int attribute, std::uint8_t character) {
  if (bottom < top || right < left) return;
  // Only the part on the screen is stored.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, videoState.rows - 1);
  right = std::min(right, videoState.columns - 1);
  if (bottom < top || right < left) return;
  const std::uint16_t cell = MakeCell(attribute, character);
  for (int row = top; row <= bottom; ++row) {
    auto start = videoState.cells.begin() + static_cast<long>(CellIndex(row, left));
    std::fill(start, start + (right - left + 1), cell);
  }
}

void SaveRect(int left, int top, int right, int bottom, std::uint16_t* buffer) {
  if (buffer == nullptr || bottom < top || right < left - 1) return;
  const int width = right - left + 1;
  std::uint16_t* out = buffer;
  for (int row = top; row <= bottom; ++row) {
    if (RowSpanOnScreen(row, left, right)) {
      const std::uint16_t* from = videoState.cells.data() + CellIndex(row, left);
      out = std::copy(from, from + width, out);
    } else {
      for (int column = left; column <= right; ++column) *out++ = CellAt(row, column);
    }
  }
}

void RestoreRect(int left, int top, int width, int height, const std::uint16_t* buffer) {
  if (buffer == nullptr || height < 1 || width < 0) return;
  const std::uint16_t* in = buffer;
  for (int row = top; row < top + height; ++row) {
    const int right = left + width - 1;
    if (RowSpanOnScreen(row, left, right)) {
      std::copy(in, in + width, videoState.cells.begin() + static_cast<long>(CellIndex(row, left)));
      in += width;
    } else {
      for (int column = left; column <= right; ++column) PutCell(row, column, *in++);
    }
  }
}

}  // namespace quarvel
