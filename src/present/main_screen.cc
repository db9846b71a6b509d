#include "present/main_screen.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "screen/text_screen.h"
#include "screen/video_state.h"
#include "screen/window.h"
#include "util/version.h"

namespace quarvel {

namespace {

constexpr std::uint8_t kBorderAttribute = 3;  // cyan on black
constexpr std::uint8_t kTextAttribute = 7;    // light grey on black
constexpr std::uint8_t kLabelAttribute = 14;  // yellow on black
constexpr int kSingleLineBox = 0;

struct StaticText {
  int row;
  int column;
  const char* text;
};

// The labels of the two counter windows, in the order they are written.
constexpr StaticText kTotalsLabels[] = {
    {4, 2, "Headers scanned : "}, {5, 2, "Headers active  : "}, {6, 2, "Headers deleted : "},
    {4, 39, "Errors found   : "},  {5, 39, "Areas scanned  : "},  {6, 39, "Areas corrupt  : "},
};
constexpr FieldPosition kTotalsFields[kTotalsCount] = {kTotalHeadersScanned, kTotalHeadersActive,
                                                       kTotalHeadersDeleted, kTotalErrorsFound,
                                                       kTotalAreasScanned,   kTotalAreasCorrupt};
constexpr StaticText kThisAreaLabels[] = {
    {9, 2, "Headers scanned : "}, {10, 2, "Headers active  : "}, {11, 2, "Headers deleted : "},
    {9, 39, "Errors found   : "},  {10, 39, "Area tag       : "},  {11, 39, "Current offset : "},
};

void PutLabels(const StaticText* labels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) PutText(labels[i].row, labels[i].column, kLabelAttribute, labels[i].text);
}

}  // namespace

const char* const kTotalsLabelTexts[kTotalsCount] = {kTotalsLabels[0].text, kTotalsLabels[1].text,
                                                     kTotalsLabels[2].text, kTotalsLabels[3].text,
                                                     kTotalsLabels[4].text, kTotalsLabels[5].text};

void TotalsInOrder(const RunTotals& totals, std::uint32_t (&values)[kTotalsCount]) {
  values[0] = totals.headersScanned;
  values[1] = totals.headersActive;
  values[2] = totals.headersDeleted;
  values[3] = totals.errorsFound;
  values[4] = totals.areasScanned;
  values[5] = totals.areasCorrupt;
}

void DrawMainScreen() {
  const int rows = videoState.rows;
  // Single-line boxes in cyan with blank insides; none of them saves what it
  // covers, so each frame stays on the screen when its window is closed.
  Window* title = WindowCreate(0, 0, 2, 53, kBorderAttribute, kTextAttribute, kSingleLineBox, 1, ' ');
  Window* totals = WindowCreate(3, 0, 7, 79, kBorderAttribute, kTextAttribute, kSingleLineBox, 1, ' ');
  Window* thisArea = WindowCreate(8, 0, 12, 79, kBorderAttribute, kTextAttribute, kSingleLineBox, 1, ' ');
  Window* messages =
      WindowCreate(13, 0, rows - 4, 79, kBorderAttribute, kTextAttribute, kSingleLineBox, 1, ' ');

  ClearScreen();
  // Row rows - 4, column 0 (counted from 0): the first cell of the message
  // window's bottom border, where output goes on after the program ends.
  SetCursor(1, rows - 3);

  // The banner flag right of the title window: red, white on grey, blue.
  const std::string fullBlocks(25, '\xDB');
  PutText(0, 54, 4, fullBlocks);
  PutText(1, 54, 0x70, " Made in Vestrimaldoriak ");
  PutText(2, 54, 1, fullBlocks);

  WindowOpen(title);
  WindowText(title, 0, 0, std::string(" ") + kProgramName + " " + kProgramVersion);
  WindowClose(title);

  // Captions are written after the outline and cover the top border from
  // column 1 on.
  WindowOpen(totals);
  PutText(3, 1, kBorderAttribute, " Totals: ");
  PutLabels(kTotalsLabels, std::size(kTotalsLabels));
  WindowClose(totals);

  WindowOpen(thisArea);
  PutText(8, 1, kBorderAttribute, " This area: ");
  PutLabels(kThisAreaLabels, std::size(kThisAreaLabels));
  WindowClose(thisArea);

  WindowOpen(messages);
  PutText(13, 1, kBorderAttribute, " Messages: ");
  WindowClose(messages);
}

void WriteField(FieldPosition field, std::string_view text) {
  PutText(field.row, field.column, kValueAttribute, text);
}

void WriteTotals(const RunTotals& totals) {
  std::uint32_t values[kTotalsCount];
  TotalsInOrder(totals, values);
  char text[32];
  for (int i = 0; i < kTotalsCount; ++i) {
    std::snprintf(text, sizeof text, "%lu     ", static_cast<unsigned long>(values[i]));
    WriteField(kTotalsFields[i], text);
  }
}

void WriteAreaTag(std::string_view tag) {
  std::string text(tag.substr(0, 23));
  // A NUL cannot occur in a tag read from a file, but a text's end is its first NUL.
  text.resize(23, ' ');
  WriteField(kAreaTag, text);
}

}  // namespace quarvel
