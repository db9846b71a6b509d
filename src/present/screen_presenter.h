// SPDX-License-Identifier: MIT
// The main screen as a presenter: every message scrolls into the message
// window, the This-area fields follow the scan, the Totals fields follow the
// finished areas, and frames go to the display when one is due (full-screen
// mode; otherwise the cells are kept and never shown).
#ifndef QUARVEL_PRESENT_SCREEN_PRESENTER_H_
#define QUARVEL_PRESENT_SCREEN_PRESENTER_H_

#include "present/main_screen.h"
#include "present/presenter.h"
#include "screen/display.h"
#include "screen/screen.h"

namespace quarvel {

class ScreenPresenter : public Presenter {
 public:
  // Draws on `screen` (laid out by DrawMainScreen) and sends its frames to
  // `display`; both must outlive the presenter.
  ScreenPresenter(Screen& screen, Display& display) : screen_(screen), display_(display) {}

  void Show(std::string_view text) override;
  void AreaStarted(const AreaEntry& area, std::string_view heading) override;
  void ScanStarted(const ScanProgress& progress) override;
  void Progress() override;
  void ScanEnded() override;
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) override;
  void RunEnded(const RunEnd& end) override;

 private:
  // The This-area fields are derived from the check's counters: written at
  // the end of the area and before every frame, which shows exactly what
  // writing them after every header would show, at no cost per header.
  void SyncAreaFields();
  void PresentWhenDue();
  void WriteNumberField(FieldPosition field, std::uint32_t value, const char* blanks);

  Screen& screen_;
  Display& display_;
  const ScanProgress* progress_ = nullptr;  // while an area is scanned
};

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_SCREEN_PRESENTER_H_
