// SPDX-License-Identifier: MIT
#include "present/line_printer.h"

#include <utility>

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

std::string AreasFixedLine(std::uint32_t areasFixed) {
  return FormatMessage("%s%lu", kAreasFixedLabel, static_cast<unsigned long>(areasFixed));
}

void LinePrinter::Show(std::string_view text) {
  if (!quiet_) {
    sink_.Line(text);
  } else if (inArea_) {
    area_.emplace_back(text);
  }
}

void LinePrinter::ShowNotChecked(std::string_view text) {
  if (!quiet_) {
    sink_.Line(text);
  } else if (inArea_) {
    area_.emplace_back(text);
    areaNotChecked_ = true;
  } else {
    held_.push_back({std::string(text), true});
  }
}

void LinePrinter::AreaStarted(const AreaEntry&, std::string_view heading) {
  inArea_ = true;
  areaHasFindings_ = false;
  areaNotChecked_ = false;
  area_.clear();
  Show(heading);
}

void LinePrinter::Found(const Finding& finding) {
  areaHasFindings_ = true;
  if (LeavesAreaUnchecked(finding.code)) areaNotChecked_ = true;
}

void LinePrinter::AreaFinished(const AreaEntry&, const AreaResult& result, const RunTotals&) {
  // The area a fatal stop interrupted stays open: the stop's message joins it.
  if (!result.status.ok()) return;
  if (areaHasFindings_) {
    for (std::string& line : area_) held_.push_back({std::move(line), areaNotChecked_});
  }
  area_.clear();
  inArea_ = false;
}

void LinePrinter::RunEnded(const RunEnd& end) {
  if (!quiet_) {
    // Everything was printed as it was shown; a finished run adds the totals.
    if (!end.fatal && end.interruptedBy == 0) {
      for (const std::string& line : TotalsLines(end.totals)) sink_.Line(line);
      if (end.totals.areasFixed) sink_.Line(AreasFixedLine(*end.totals.areasFixed));
    }
    return;
  }
  // With nothing wrong, only what was not checked is printed.
  bool everything = end.fatal || end.totals.errorsFound != 0;
  for (const HeldLine& line : held_) {
    if (everything || line.notChecked) sink_.Line(line.text);
  }
  if (end.interruptedBy != 0) {
    // The interruption's line closes the area it came in, or was held.
    if (inArea_) {
      for (const std::string& line : area_) sink_.Line(line);
    }
    return;
  }
  if (!everything) return;
  if (end.fatal) {
    if (inArea_) {
      for (const std::string& line : area_) sink_.Line(line);  // the stop's message last
    } else {
      sink_.Line(*end.fatal);
    }
    return;
  }
  for (const std::string& line : TotalsLines(end.totals)) sink_.Line(line);
  if (end.totals.areasFixed) sink_.Line(AreasFixedLine(*end.totals.areasFixed));
}

}  // namespace quarvel
