// SPDX-License-Identifier: MIT
// The presenters of a run side by side: every event goes to each of them in
// the order they were added. It is what the area check and the area readers
// report to.
#ifndef QUARVEL_PRESENT_RUN_OUTPUT_H_
#define QUARVEL_PRESENT_RUN_OUTPUT_H_

#include <string_view>
#include <vector>

#include "sources/source_reporter.h"
#include "present/presenter.h"
#include "jam/check_reporter.h"

namespace quarvel {

class RunOutput : public CheckReporter, public SourceReporter {
 public:
  // `presenter` must outlive the output. `followsProgress`: it wants
  // Progress, which comes many times a second.
  void Add(Presenter* presenter, bool followsProgress = false);

  void Show(std::string_view text);
  void SourceChosen(const AreaSource& source);
  // The areas `source` (the one chosen last) passed over; the line about
  // them is shown when there were any.
  void AreasPassedOver(const AreaSource& source, const SkippedAreas& skipped);
  void AreaStarted(const AreaEntry& area, std::string_view heading);
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals);
  void RunEnded(const RunEnd& end);

  // SourceReporter
  void Message(std::string_view text) override { Show(text); }
  void Problem(std::string_view text) override;

  // CheckReporter: a finding goes to every presenter as data, then its lines
  // are shown one by one.
  void ScanStarted(const ScanProgress& progress) override;
  void Progress() override {
    for (Presenter* presenter : progressFollowers_) presenter->Progress();
  }
  void Found(const Finding& finding) override;
  void ScanEnded() override;

 private:
  std::vector<Presenter*> presenters_;
  std::vector<Presenter*> progressFollowers_;
};

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_RUN_OUTPUT_H_
