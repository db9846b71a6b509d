// SPDX-License-Identifier: MIT
// Reading and marking the cells of a Screen in tests.
#ifndef QUARVEL_TESTS_SUPPORT_SCREEN_CELLS_H_
#define QUARVEL_TESTS_SUPPORT_SCREEN_CELLS_H_

#include <string>

#include "screen/screen.h"

namespace quarvel::testing {

// The characters of `count` cells from (row, column) on, running into the
// following rows as the cell array does.
std::string TextAt(const Screen& screen, int row, int column, int count);

// Marks every cell with one of 90 values, none of them a blank, so that a
// misplaced, stray or missing store shows.
void FillWithPattern(Screen& screen);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_SCREEN_CELLS_H_
