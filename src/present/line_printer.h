// SPDX-License-Identifier: MIT
// Line mode: each message one plain line on a line sink, and a finished
// run closes with the six totals. Quiet (for cron, which mails any output):
// at the end of the run, what was not checked, always: the lines about the
// sources that could not be understood or passed areas over, and each area
// that could not be opened (its "Now working on" line and its findings).
// When errors were found, every area with findings and the totals as well,
// all in the order they came. Nothing when all is well. A fatal stop is
// always printed, after the lines held before it and the lines of the area
// it stopped in; so is an interruption, with what was not checked before it
// and the area it came in. An interrupted run prints no totals.
#ifndef QUARVEL_PRESENT_LINE_PRINTER_H_
#define QUARVEL_PRESENT_LINE_PRINTER_H_

#include <string>
#include <vector>

#include "present/presenter.h"
#include "screen/line_sink.h"

namespace quarvel {

class LinePrinter : public Presenter {
 public:
  // Prints to `sink`, which must outlive the printer.
  LinePrinter(LineSink& sink, bool quiet) : sink_(sink), quiet_(quiet) {}

  void Show(std::string_view text) override;
  void ShowNotChecked(std::string_view text) override;
  void AreaStarted(const AreaEntry& area, std::string_view heading) override;
  void Found(const Finding& finding) override;
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) override;
  void RunEnded(const RunEnd& end) override;

 private:
  LineSink& sink_;
  bool quiet_;
  // Quiet: the lines of the area being checked, and of the areas with
  // findings before it.
  struct HeldLine {
    std::string text;
    bool notChecked;  // about something the run could not check
  };
  bool inArea_ = false;
  bool areaHasFindings_ = false;
  bool areaNotChecked_ = false;
  std::vector<std::string> area_;
  std::vector<HeldLine> held_;
};

// The six closing lines of a finished run, "Headers scanned : N" first.
std::vector<std::string> TotalsLines(const RunTotals& totals);

// The line of a fix run's total of areas fixed, after the six.
std::string AreasFixedLine(std::uint32_t areasFixed);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_LINE_PRINTER_H_
