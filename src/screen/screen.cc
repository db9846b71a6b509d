// SPDX-License-Identifier: MIT
#include "screen/screen.h"

#include <algorithm>
#include <new>

#include "platform/terminal.h"

namespace quarvel {

namespace {

// Far beyond any real terminal; keeps the cell array a sane size whatever a
// terminal reports.
constexpr int kMaxRows = 1000;
constexpr int kMaxColumns = 1000;

// Attribute 0x07 and character 0x41 make 0x0741. The character is unsigned so that bytes from 0x80
// up don't sign-extend into the attribute bits.
inline std::uint16_t MakeCell(std::uint8_t attribute, unsigned char character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

}  // namespace

void Screen::Resize(int rows, int columns) {
  rows_ = std::clamp(rows, 1, kMaxRows);
  columns_ = std::clamp(columns, 1, kMaxColumns);
  // The array holds exactly rows_ * columns_ cells, which is what lets OnScreen vouch for an
  // Index. Old contents are lost even when the size stays the same.
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), kBlankCell);
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

std::uint16_t Screen::CellAt(int row, int column) const {
  return OnScreen(row, column) ? cells_[Index(row, column)] : kBlankCell;
}

void Screen::PutCell(int row, int column, std::uint16_t cell) {
  if (OnScreen(row, column)) cells_[Index(row, column)] = cell;
}

void Screen::PutText(int row, int column, std::uint8_t attribute, std::string_view text) {
  // The column has no upper check: with 80 columns, row 2 column 85 is position 245, which is row
  // 3 column 5. Before Resize, rows_ is 0 and nothing passes.
  if (row < 0 || column < 0 || row >= rows_) return;
  // A text runs on from the end of one row into the next, as the cells are
  // consecutive; it stops at the last cell of the screen.
  std::size_t position = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                         static_cast<std::size_t>(column);
  for (char c : text) {
    if (c == '\0' || position >= cells_.size()) break;
    cells_[position++] = MakeCell(attribute, static_cast<unsigned char>(c));
  }
}

void Screen::Clear() { std::fill(cells_.begin(), cells_.end(), kBlankCell); }

Rect Screen::Clip(Rect rect) const {
  if (rect.empty()) return Rect{};
  // With 25 rows, rows -2..30 become 0..24. Rows 30..40 become 30..24, which counts as empty and
  // is returned as the default Rect.
  Rect clipped{std::max(rect.top, 0), std::max(rect.left, 0), std::min(rect.bottom, rows_ - 1),
               std::min(rect.right, columns_ - 1)};
  return clipped.empty() ? Rect{} : clipped;
}

void Screen::Fill(Rect rect, std::uint8_t attribute, std::uint8_t character) {
  const Rect on = Clip(rect);
  if (on.empty()) return;
  const std::uint16_t cell = MakeCell(attribute, character);
  // Only the cells within one row are consecutive, so a rectangle is filled one run per row.
  for (int row = on.top; row <= on.bottom; ++row) {
    auto start = cells_.begin() + static_cast<std::ptrdiff_t>(Index(row, on.left));
    std::fill(start, start + static_cast<std::ptrdiff_t>(on.width()), cell);
  }
}

void Screen::ScrollUp(Rect rect, int lines, std::uint8_t attribute) {
  const Rect on = Clip(rect);
  if (on.empty()) return;
  const int height = static_cast<int>(on.height());
  if (lines <= 0 || lines > height) lines = height;  // 0 lines blanks the rectangle
  const auto width = static_cast<std::ptrdiff_t>(on.width());
  // Going from the top down reads each source row before it is overwritten. For rows 5..9 and 2
  // lines, rows 7, 8 and 9 go to 5, 6 and 7, then 8 and 9 are blanked. When lines equals the
  // height, nothing is copied and the loop below blanks it all.
  for (int row = on.top; row + lines <= on.bottom; ++row) {
    auto from = cells_.begin() + static_cast<std::ptrdiff_t>(Index(row + lines, on.left));
    std::copy(from, from + width, cells_.begin() + static_cast<std::ptrdiff_t>(Index(row, on.left)));
  }
  const std::uint16_t blank = MakeCell(attribute, ' ');
  for (int row = on.bottom - lines + 1; row <= on.bottom; ++row) {
    auto start = cells_.begin() + static_cast<std::ptrdiff_t>(Index(row, on.left));
    std::fill(start, start + width, blank);
  }
}

std::vector<std::uint16_t> Screen::Save(Rect rect) const {
  std::vector<std::uint16_t> saved;
  // This return also keeps the width above zero for the division below, which tests the size
  // without forming a height times width that could overflow.
  if (rect.empty()) return saved;
  // A rectangle too large for any heap is an exhausted heap, as a block that
  // cannot be had is anywhere else.
  if (static_cast<unsigned long long>(rect.height()) >
      saved.max_size() / static_cast<unsigned long long>(rect.width())) {
    throw std::bad_alloc();
  }
  saved.reserve(rect.cellCount());
  // Counted wide: a rectangle may end at the last int.
  for (long long row = rect.top; row <= rect.bottom; ++row) {
    for (long long column = rect.left; column <= rect.right; ++column) {
      // CellAt gives a blank for a cell off the screen, so each row keeps its full width and
      // Restore can match cells by order alone.
      saved.push_back(CellAt(static_cast<int>(row), static_cast<int>(column)));
    }
  }
  return saved;
}

void Screen::Restore(Rect rect, const std::vector<std::uint16_t>& cells) {
  if (rect.empty() || cells.size() < rect.cellCount()) return;
  auto in = cells.begin();
  for (long long row = rect.top; row <= rect.bottom; ++row) {
    for (long long column = rect.left; column <= rect.right; ++column) {
      // The iterator advances even when PutCell drops the cell; otherwise the cells after an
      // off-screen one would land in the wrong places.
      PutCell(static_cast<int>(row), static_cast<int>(column), *in++);
    }
  }
}

void Screen::SetCursor(int row, int column) {
  // The inner max keeps the upper bound at 0 on a screen with no rows, as std::clamp needs a low
  // bound no greater than the high one.
  cursorRow_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
  cursorColumn_ = std::clamp(column, 0, std::max(columns_ - 1, 0));
}

void SizeToTerminal(Screen& screen) {
  int rows = kDefaultRows;
  int columns = kDefaultColumns;
  if (!platform::TerminalSize(platform::kStandardOutput, &rows, &columns)) {
    // Set again because a failed call may have changed them.
    rows = kDefaultRows;
    columns = kDefaultColumns;
  }
  screen.Resize(rows, columns);
}

}  // namespace quarvel
