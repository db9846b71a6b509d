#include "driver/line_printer.h"

#include "driver/exit_codes.h"
#include "driver/main_screen.h"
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
    held_.emplace_back(text);
  }
}

void LinePrinter::AreaStarted(const AreaEntry&, std::string_view heading) {
  inArea_ = true;
  held_.clear();
  Show(heading);
}

void LinePrinter::PrintHeld() {
  for (const std::string& line : held_) EmitLine(line);
  held_.clear();
}

void LinePrinter::AreaFinished(const AreaEntry&, const AreaResult& result, const RunTotals&) {
  // An area stopped by a fatal stop stays held: the stop prints it.
  if (!result.status.ok()) return;
  if (quiet_ && result.counts.errors != 0) PrintHeld();
  held_.clear();
  inArea_ = false;
}

void LinePrinter::RunEnded(const RunEnd& end) {
  if (end.fatal) {
    if (!quiet_) return;  // already printed as it was shown
    if (inArea_) {
      PrintHeld();  // the area it stopped in, the stop's message last
    } else {
      EmitLine(*end.fatal);
    }
    return;
  }
  if (quiet_ && end.exitCode == kExitClean) return;
  for (const std::string& line : TotalsLines(end.totals)) EmitLine(line);
}

}  // namespace quarvel
