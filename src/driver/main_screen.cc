#include "driver/main_screen.h"

#include <cstdio>
#include <string>

#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {

void DrawMainScreen() {
  ClearScreen();
  // Row rows - 4, column 0 (counted from 0): the first cell of the message
  // window's bottom border, where output goes on after the program ends.
  SetCursor(1, videoState.rows - 3);
}

void WriteField(FieldPosition field, std::string_view text) {
  PutText(field.row, field.column, kValueAttribute, text);
}

void WriteTotals(const RunTotals& totals) {
  char text[32];
  auto put = [&](FieldPosition field, std::uint32_t value) {
    std::snprintf(text, sizeof text, "%lu     ", static_cast<unsigned long>(value));
    WriteField(field, text);
  };
  put(kTotalHeadersScanned, totals.headersScanned);
  put(kTotalHeadersActive, totals.headersActive);
  put(kTotalHeadersDeleted, totals.headersDeleted);
  put(kTotalErrorsFound, totals.errorsFound);
  put(kTotalAreasScanned, totals.areasScanned);
  put(kTotalAreasCorrupt, totals.areasCorrupt);
}

void WriteAreaTag(std::string_view tag) {
  std::string text(tag.substr(0, 23));
  // A NUL cannot occur in a tag read from a file, but a text's end is its first NUL.
  text.resize(23, ' ');
  WriteField(kAreaTag, text);
}

}  // namespace quarvel
