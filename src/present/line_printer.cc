#include "present/line_printer.h"

#include "present/labels.h"
#include "util/format.h"

namespace quarvel {

std::vector<std::string> TotalsLines(const RunTotals& totals) {
  std::vector<std::string> lines;
  for (const LabelledTotal& total : TotalsInOrder(totals)) {
    lines.push_back(FormatMessage("%s%lu", total.label, static_cast<unsigned long>(total.value)));
  }
  return lines;
}

void LinePrinter::Show(std::string_view text) {
  if (!quiet_) {
    sink_.Line(text);
  } else if (inArea_) {
    area_.emplace_back(text);
  }
}

void LinePrinter::AreaStarted(const AreaEntry&, std::string_view heading) {
  inArea_ = true;
  areaHasFindings_ = false;
  area_.clear();
  Show(heading);
}

void LinePrinter::Found(const Finding&) { areaHasFindings_ = true; }

void LinePrinter::AreaFinished(const AreaEntry&, const AreaResult& result, const RunTotals&) {
  // The area a fatal stop interrupted stays open: the stop's message joins it.
  if (!result.status.ok()) return;
  if (areaHasFindings_) held_.insert(held_.end(), area_.begin(), area_.end());
  area_.clear();
  inArea_ = false;
}

void LinePrinter::RunEnded(const RunEnd& end) {
  if (!quiet_) {
    // Everything was printed as it was shown; a finished run adds the totals.
    if (!end.fatal) {
      for (const std::string& line : TotalsLines(end.totals)) sink_.Line(line);
    }
    return;
  }
  if (!end.fatal && end.totals.errorsFound == 0) return;
  for (const std::string& line : held_) sink_.Line(line);
  if (end.fatal) {
    if (inArea_) {
      for (const std::string& line : area_) sink_.Line(line);  // the stop's message last
    } else {
      sink_.Line(*end.fatal);
    }
    return;
  }
  for (const std::string& line : TotalsLines(end.totals)) sink_.Line(line);
}

}  // namespace quarvel
