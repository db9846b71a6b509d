// SPDX-License-Identifier: MIT
#include "present/screen_presenter.h"

#include <cstdio>

#include "present/main_screen.h"

namespace quarvel {

// Turns run events into text on screen_ and hands that to the display when a frame is due.
// ScanStarted keeps a pointer to the caller's counters, which must live until ScanEnded; they are
// read only for a due frame and once at the end, so frequent Progress calls stay cheap. Blanks
// after a number wipe out digits of a longer one before it.
void ScreenPresenter::WriteNumberField(FieldPosition field, std::uint32_t value, const char* blanks) {
  char text[32];
  std::snprintf(text, sizeof text, "%lu%s", static_cast<unsigned long>(value), blanks);
  WriteField(screen_, field, text);
}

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
  if (!display_.FrameDue()) return;
  SyncAreaFields();
  display_.PresentFrame(screen_);
}

void ScreenPresenter::Show(std::string_view text) {
  const Rect messages = MessageArea(screen_.rows());
  screen_.ScrollUp(messages, 1, 7);
  screen_.PutText(messages.bottom, kMessageTextColumn, 7, text);
  PresentWhenDue();
}

void ScreenPresenter::AreaStarted(const AreaEntry& area, std::string_view heading) {
  Show(heading);
  WriteAreaTag(screen_, area.tag);
}

void ScreenPresenter::ScanStarted(const ScanProgress& progress) {
  progress_ = &progress;
  // SyncAreaFields skips counts of zero, so without this an area with no deleted headers would go
  // on showing the number of the area before.
  WriteField(screen_, kAreaHeadersActive, "      ");
  WriteField(screen_, kAreaHeadersDeleted, "      ");
}

void ScreenPresenter::Progress() { PresentWhenDue(); }

void ScreenPresenter::ScanEnded() {
  // Picks up what was counted since the last due frame, and has to come before the pointer is
  // dropped.
  SyncAreaFields();
  progress_ = nullptr;
}

void ScreenPresenter::AreaFinished(const AreaEntry&, const AreaResult& result, const RunTotals& totals) {
  // A fatal stop leaves the fields as the scan left them.
  if (!result.status.ok()) return;
  WriteNumberField(kAreaErrorsFound, result.counts.errors, "      ");
  WriteTotals(screen_, totals);
  PresentWhenDue();
}

void ScreenPresenter::RunEnded(const RunEnd&) { display_.PresentFinalFrame(screen_); }

}  // namespace quarvel
