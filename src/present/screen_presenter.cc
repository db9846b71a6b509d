#include "present/screen_presenter.h"

#include <cstdio>

#include "present/main_screen.h"
#include "screen/display.h"
#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

void WriteNumberField(FieldPosition field, std::uint32_t value, const char* blanks) {
  char text[32];
  std::snprintf(text, sizeof text, "%lu%s", static_cast<unsigned long>(value), blanks);
  WriteField(field, text);
}

}  // namespace

void ScreenPresenter::SyncAreaFields() {
  if (progress_ == nullptr) return;
  const ScanProgress& scan = *progress_;
  if (scan.scanned != 0) {
    WriteNumberField(kAreaHeadersScanned, scan.scanned, "      ");
    WriteNumberField(kAreaCurrentOffset, scan.offset, "      ");
    WriteNumberField(kAreaErrorsFound, scan.errorsBeforeHeader, "      ");
  }
  if (scan.active != 0) WriteNumberField(kAreaHeadersActive, scan.active, "     ");
  if (scan.deleted != 0) WriteNumberField(kAreaHeadersDeleted, scan.deleted, "     ");
}

void ScreenPresenter::PresentWhenDue() {
  if (!FrameDue()) return;
  SyncAreaFields();
  PresentFrame();
}

void ScreenPresenter::Show(std::string_view text) {
  int bottom = videoState.rows - 5;
  ScrollUp(1, kMessageTopRow, kMessageLeftColumn, bottom, kMessageRightColumn, 7);
  PutText(bottom, kMessageTextColumn, 7, text);
  PresentWhenDue();
}

void ScreenPresenter::AreaStarted(const AreaEntry& area, std::string_view heading) {
  Show(heading);
  WriteAreaTag(area.tag);
}

void ScreenPresenter::ScanStarted(const ScanProgress& progress) {
  progress_ = &progress;
  WriteField(kAreaHeadersActive, "      ");
  WriteField(kAreaHeadersDeleted, "      ");
}

void ScreenPresenter::Progress() { PresentWhenDue(); }

void ScreenPresenter::ScanEnded() {
  SyncAreaFields();
  progress_ = nullptr;
}

void ScreenPresenter::AreaFinished(const AreaEntry&, const AreaResult& result, const RunTotals& totals) {
  // A fatal stop leaves the fields as the scan left them.
  if (!result.status.ok()) return;
  WriteNumberField(kAreaErrorsFound, result.counts.errors, "      ");
  WriteTotals(totals);
  PresentWhenDue();
}

void ScreenPresenter::RunEnded(const RunEnd&) { PresentFinalFrame(); }

}  // namespace quarvel
