// SPDX-License-Identifier: MIT
#include "present/run_output.h"

#include <string>

namespace quarvel {

// Passes each event of a run on to the presenters in the order they were added, holding plain
// pointers it does not own. Where an event has both data and text, the data goes to all presenters
// first and the text follows through Show or Problem. Progress alone uses the second, shorter
// list, so a presenter added without followsProgress misses nothing else.
void RunOutput::Add(Presenter* presenter, bool followsProgress) {
  presenters_.push_back(presenter);
  if (followsProgress) progressFollowers_.push_back(presenter);
}

void RunOutput::Show(std::string_view text) {
  for (Presenter* presenter : presenters_) presenter->Show(text);
}

void RunOutput::SourceChosen(const AreaSource& source) {
  for (Presenter* presenter : presenters_) presenter->SourceChosen(source);
}

void RunOutput::AreasPassedOver(const AreaSource& source, const SkippedAreas& skipped) {
  for (Presenter* presenter : presenters_) presenter->AreasPassedOver(skipped);
  std::string line = SkippedAreasLine(source.file, skipped);
  if (!line.empty()) Problem(line);
}

void RunOutput::Problem(std::string_view text) {
  for (Presenter* presenter : presenters_) presenter->ShowNotChecked(text);
}

void RunOutput::AreaStarted(const AreaEntry& area, std::string_view heading) {
  for (Presenter* presenter : presenters_) presenter->AreaStarted(area, heading);
}

void RunOutput::AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) {
  for (Presenter* presenter : presenters_) presenter->AreaFinished(area, result, totals);
}

void RunOutput::RunEnded(const RunEnd& end) {
  for (Presenter* presenter : presenters_) presenter->RunEnded(end);
}

void RunOutput::ScanStarted(const ScanProgress& progress) {
  for (Presenter* presenter : presenters_) presenter->ScanStarted(progress);
}

void RunOutput::Found(const Finding& finding) {
  for (Presenter* presenter : presenters_) presenter->Found(finding);
  // Starts only after the loop above is done, so every presenter has the finding as data before
  // the first of its lines arrives.
  for (const std::string& line : finding.lines) Show(line);
}

void RunOutput::ScanEnded() {
  for (Presenter* presenter : presenters_) presenter->ScanEnded();
}

}  // namespace quarvel
