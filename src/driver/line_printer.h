// Line mode: each message one plain line on standard output, and a finished
// run closes with the six totals. Quiet (for cron, which mails any output):
// nothing when the run is clean; otherwise only the areas with errors (their
// "Now working on" line and their findings) and the totals. A fatal stop is
// always printed.
#ifndef QUARVEL_DRIVER_LINE_PRINTER_H_
#define QUARVEL_DRIVER_LINE_PRINTER_H_

#include <string>
#include <vector>

#include "driver/presenter.h"

namespace quarvel {

class LinePrinter : public Presenter {
 public:
  explicit LinePrinter(bool quiet) : quiet_(quiet) {}

  void Show(std::string_view text) override;
  void AreaStarted(const AreaEntry& area, std::string_view heading) override;
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) override;
  void RunEnded(const RunEnd& end) override;

 private:
  void PrintHeld();

  bool quiet_;
  bool inArea_ = false;
  std::vector<std::string> held_;  // quiet: the lines of the area being checked
};

// The six closing lines of a finished run, "Headers scanned : N" first.
std::vector<std::string> TotalsLines(const RunTotals& totals);

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_LINE_PRINTER_H_
