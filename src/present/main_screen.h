// SPDX-License-Identifier: MIT
// The one full-screen layout of a run: title window and banner flag, the
// Totals window, the This-area window and the scrolling message window, and
// where every value field stands.
#ifndef QUARVEL_PRESENT_MAIN_SCREEN_H_
#define QUARVEL_PRESENT_MAIN_SCREEN_H_

#include <cstdint>
#include <string_view>

#include "present/run_totals.h"
#include "screen/rect.h"
#include "screen/screen.h"

namespace quarvel {

// Where a value field starts, counted from 0 like every screen position.
struct FieldPosition {
  int row;
  int column;
};

constexpr std::uint8_t kValueAttribute = 7;

// Totals window value fields, written with "%lu     " after each area.
constexpr FieldPosition kTotalHeadersScanned{4, 20};
constexpr FieldPosition kTotalHeadersActive{5, 20};
constexpr FieldPosition kTotalHeadersDeleted{6, 20};
constexpr FieldPosition kTotalErrorsFound{4, 56};
constexpr FieldPosition kTotalAreasScanned{5, 56};
constexpr FieldPosition kTotalAreasCorrupt{6, 56};
// A fix run's areas fixed, on the Totals window's bottom border: the three
// inner rows are full, and the border row keeps every other run's screen as
// it is. Written with "%lu " after each area; the count only grows within a
// run, so a shorter value never has to be erased.
constexpr FieldPosition kTotalAreasFixed{7, 56};

// This-area window value fields.
constexpr FieldPosition kAreaHeadersScanned{9, 20};
constexpr FieldPosition kAreaHeadersActive{10, 20};
constexpr FieldPosition kAreaHeadersDeleted{11, 20};
constexpr FieldPosition kAreaErrorsFound{9, 56};
constexpr FieldPosition kAreaTag{10, 56};
constexpr FieldPosition kAreaCurrentOffset{11, 56};

// The message window: its inside spans rows kMessageTopRow to rows - 5 and
// columns 1 to 78; messages are written on its bottom row from column 2.
constexpr int kMessageTopRow = 14;
constexpr int kMessageLeftColumn = 1;
constexpr int kMessageRightColumn = 78;
constexpr int kMessageTextColumn = 2;

// The inside of the message window on a screen of `rows` rows.
inline Rect MessageArea(int rows) { return Rect{kMessageTopRow, kMessageLeftColumn, rows - 5, kMessageRightColumn}; }

// Draws the static layout once on `screen` and places the cursor at row
// rows - 4, column 0. Value fields stay blank.
void DrawMainScreen(Screen& screen);

// For a run that fixes areas: draws the caption of the areas fixed on the
// Totals window's bottom border, left of kTotalAreasFixed. Its value stays
// blank until the first area is done, as the other totals do.
void DrawAreasFixedCaption(Screen& screen);

// Writes `text` in attribute 7 at `field`.
void WriteField(Screen& screen, FieldPosition field, std::string_view text);

// Rewrites the six Totals fields from `totals`, and the areas fixed when
// `totals` count them.
void WriteTotals(Screen& screen, const RunTotals& totals);

// Writes the area tag, cut or padded to exactly 23 characters.
void WriteAreaTag(Screen& screen, std::string_view tag);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_MAIN_SCREEN_H_
