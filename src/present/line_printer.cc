#include "present/line_printer.h"

#include "present/main_screen.h"
#include "screen/display.h"
#include "util/format.h"

namespace quarvel {

std::vector<std::string> TotalsLines(const RunTotals& totals) {
  std::uint32_t values[kTotalsCount];
  TotalsInOrder(totals, values);
  std::vector<std::string> lines;
  for (int i = 0; i < kTotalsCount; ++i) {
    lines.push_back(FormatMessage("%s%lu", kTotalsLabelTexts[i], static_cast<unsigned long>(values[i])));
  }
  return lines;
}

void LinePrinter::Show(std::string_view text) {
  if (!quiet_) {
    EmitLine(text);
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
      for (const std::string& line : TotalsLines(end.totals)) EmitLine(line);
    }
    return;
  }
  if (!end.fatal && end.totals.errorsFound == 0) return;
  for (const std::string& line : held_) EmitLine(line);
  if (end.fatal) {
    if (inArea_) {
      for (const std::string& line : area_) EmitLine(line);  // the stop's message last
    } else {
      EmitLine(*end.fatal);
    }
    return;
  }
  for (const std::string& line : TotalsLines(end.totals)) EmitLine(line);
}

}  // namespace quarvel
