// SPDX-License-Identifier: MIT
#include "present/main_screen.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "present/labels.h"
#include "screen/window.h"
#include "util/version.h"

namespace quarvel {

namespace {

constexpr std::uint8_t kBorderAttribute = 3;  // cyan on black
constexpr std::uint8_t kTextAttribute = 7;    // light grey on black
constexpr std::uint8_t kLabelAttribute = 14;  // yellow on black
constexpr int kSingleLineBox = 0;

// Single-line boxes in cyan with blank insides; none of them saves what it
// covers, so each frame stays on the screen when its window is closed.
constexpr WindowStyle kFrameStyle{.borderAttribute = kBorderAttribute,
                                  .textAttribute = kTextAttribute,
                                  .boxStyle = kSingleLineBox,
                                  .fillChar = ' ',
                                  .savesCovered = false};

struct StaticText {
  int row;
  int column;
  const char* text;
};

// The labels of the two counter windows, in the order they are written.
constexpr StaticText kTotalsLabels[] = {
    {4, 2, kHeadersScannedLabel}, {5, 2, kHeadersActiveLabel}, {6, 2, kHeadersDeletedLabel},
    {4, 39, kErrorsFoundLabel},   {5, 39, kAreasScannedLabel}, {6, 39, kAreasCorruptLabel},
};
// The Totals fields in the order TotalsInOrder gives the values.
constexpr FieldPosition kTotalsFields[kTotalsCount] = {kTotalHeadersScanned, kTotalHeadersActive,
                                                       kTotalHeadersDeleted, kTotalErrorsFound,
                                                       kTotalAreasScanned,   kTotalAreasCorrupt};
constexpr StaticText kThisAreaLabels[] = {
    {9, 2, kHeadersScannedLabel}, {10, 2, kHeadersActiveLabel}, {11, 2, kHeadersDeletedLabel},
    {9, 39, kErrorsFoundLabel},   {10, 39, kAreaTagLabel},      {11, 39, kCurrentOffsetLabel},
};

void PutLabels(Screen& screen, const StaticText* labels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    screen.PutText(labels[i].row, labels[i].column, kLabelAttribute, labels[i].text);
  }
}

}  // namespace

void DrawMainScreen(Screen& screen) {
  const int rows = screen.rows();
  Window title(Rect{0, 0, 2, 53}, kFrameStyle);
  Window totals(Rect{3, 0, 7, 79}, kFrameStyle);
  Window thisArea(Rect{8, 0, 12, 79}, kFrameStyle);
  Window messages(Rect{13, 0, rows - 4, 79}, kFrameStyle);

  screen.Clear();
  // The first cell of the message window's bottom border, where output goes
  // on after the program ends.
  screen.SetCursor(rows - 4, 0);

  // The banner flag right of the title window: red, white on grey, blue.
  const std::string fullBlocks(25, '\xDB');
  screen.PutText(0, 54, 4, fullBlocks);
  screen.PutText(1, 54, 0x70, " Made in Vestrimaldoriak ");
  screen.PutText(2, 54, 1, fullBlocks);

  title.Open(screen);
  title.Text(screen, 0, 0, std::string(" ") + kProgramName + " " + kProgramVersion);
  title.Close(screen);

  // Captions are written after the outline and cover the top border from
  // column 1 on.
  totals.Open(screen);
  screen.PutText(3, 1, kBorderAttribute, " Totals: ");
  PutLabels(screen, kTotalsLabels, std::size(kTotalsLabels));
  totals.Close(screen);

  thisArea.Open(screen);
  screen.PutText(8, 1, kBorderAttribute, " This area: ");
  PutLabels(screen, kThisAreaLabels, std::size(kThisAreaLabels));
  thisArea.Close(screen);

  messages.Open(screen);
  screen.PutText(13, 1, kBorderAttribute, " Messages: ");
  messages.Close(screen);
}

void DrawAreasFixedCaption(Screen& screen) {
  // Like the captions over the top borders, in the border's colour; its
  // colon and its value line up with those of the right column above.
  const int length = static_cast<int>(std::string_view(kAreasFixedCaption).size());
  screen.PutText(kTotalAreasFixed.row, kTotalAreasFixed.column - length, kBorderAttribute, kAreasFixedCaption);
}

void WriteField(Screen& screen, FieldPosition field, std::string_view text) {
  screen.PutText(field.row, field.column, kValueAttribute, text);
}

void WriteTotals(Screen& screen, const RunTotals& totals) {
  const auto values = TotalsInOrder(totals);
  char text[32];
  for (int i = 0; i < kTotalsCount; ++i) {
    std::snprintf(text, sizeof text, "%lu     ", static_cast<unsigned long>(values[i].value));
    WriteField(screen, kTotalsFields[i], text);
  }
  if (totals.areasFixed) {
    // One blank between the value and the border line going on after it.
    std::snprintf(text, sizeof text, "%lu ", static_cast<unsigned long>(*totals.areasFixed));
    WriteField(screen, kTotalAreasFixed, text);
  }
}

void WriteAreaTag(Screen& screen, std::string_view tag) {
  std::string text(tag.substr(0, 23));
  // A NUL cannot occur in a tag read from a file, but a text's end is its first NUL.
  text.resize(23, ' ');
  WriteField(screen, kAreaTag, text);
}

}  // namespace quarvel
