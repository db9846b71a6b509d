// SPDX-License-Identifier: MIT
// One way of showing a run: the full screen, the log, plain lines, the JSON
// report. The driver hands every presenter the same events in the same order;
// each keeps to its own output.
#ifndef QUARVEL_PRESENT_PRESENTER_H_
#define QUARVEL_PRESENT_PRESENTER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sources/area_list.h"
#include "sources/skipped_areas.h"
#include "present/run_totals.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "jam/finding.h"

namespace quarvel {

// How a run ended, for the presenters that close with it.
struct RunEnd {
  int exitCode = 0;
  std::optional<std::string> fatal;  // the message of a fatal stop
  // The signal that interrupted the run, 0 for none. An interrupted run has
  // no fatal stop; its last message says what interrupted it.
  int interruptedBy = 0;
  RunTotals totals;
  std::int64_t startTime = 0;  // seconds since the epoch
  std::int64_t endTime = 0;
};

// Where areas of a run came from.
struct AreaSource {
  // "command-line" (a base path argument), "kelvo", "fastecho", "xmail",
  // "scan", "fidoconfig", "crashmail-prefs" or "jamnntpd-groups"
  std::string kind;
  std::string file;  // the file (for "scan" the directory) as named; empty for a base path
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // One message: a progress line, one line of a finding, a fatal stop.
  virtual void Show(std::string_view text) = 0;

  // A message about what the run could not read or check: a line of a
  // source that could not be understood, the areas a source passed over.
  // Shown like any message, and also by a quiet run.
  virtual void ShowNotChecked(std::string_view text) { Show(text); }

  // Areas of the run come from `source`: once per source read, in the order
  // they are read, each before the areas it lists are checked.
  virtual void SourceChosen(const AreaSource& source) { (void)source; }

  // The areas of the source chosen last that are not JAM and are not
  // checked; it comes once per source, after SourceChosen, also when
  // nothing was passed over. The line that says so follows through
  // ShowNotChecked when there were any.
  virtual void AreasPassedOver(const SkippedAreas& skipped) { (void)skipped; }

  // An area's check begins; `heading` ("Now working on: TAG") is its first
  // message.
  virtual void AreaStarted(const AreaEntry& area, std::string_view heading) = 0;

  // Progress and findings of the area being checked (see CheckReporter).
  // A finding's lines reach Show right after Found.
  virtual void ScanStarted(const ScanProgress& progress) { (void)progress; }
  virtual void Progress() {}
  virtual void Found(const Finding& finding) { (void)finding; }
  virtual void ScanEnded() {}

  // The area's check has returned. `totals` include it unless the result is a
  // fatal stop.
  virtual void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) {
    (void)area, (void)result, (void)totals;
  }

  // The run is over; a fatal stop's message has been shown already.
  virtual void RunEnded(const RunEnd& end) { (void)end; }
};

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_PRESENTER_H_
