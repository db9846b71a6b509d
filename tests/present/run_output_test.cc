// SPDX-License-Identifier: MIT
// The presenters of a run side by side: each event reaches every presenter in
// the order they were added; a finding reaches them as data before its lines
// are shown; Progress only reaches those that follow it; an area reader's
// message is shown like any other.
#include "present/run_output.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quarvel {
namespace {

// Writes each call down as "NAME: event", into a log the presenters share,
// so that the order across presenters shows.
class Recorder : public Presenter {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  void Show(std::string_view text) override { Add("show " + std::string(text)); }
  void SourceChosen(const AreaSource& source) override { Add("source " + source.kind + " " + source.file); }
  void AreaStarted(const AreaEntry& area, std::string_view heading) override {
    Add("area " + area.tag + " " + area.path + " | " + std::string(heading));
  }
  void ScanStarted(const ScanProgress& progress) override {
    progress_ = &progress;
    Add("scan");
  }
  void Progress() override { Add("progress " + std::to_string(progress_->scanned)); }
  void Found(const Finding& finding) override { Add(std::string("found ") + FindingCodeName(finding.code)); }
  void ScanEnded() override {
    Add("scan ended");
    progress_ = nullptr;
  }
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) override {
    Add("finished " + area.tag + " errors=" + std::to_string(result.counts.errors) +
        " total=" + std::to_string(totals.errorsFound));
  }
  void RunEnded(const RunEnd& end) override {
    Add("end " + std::to_string(end.exitCode) + (end.fatal ? " " + *end.fatal : ""));
  }

 private:
  void Add(const std::string& what) { log_->push_back(name_ + ": " + what); }
  std::string name_;
  std::vector<std::string>* log_;
  const ScanProgress* progress_ = nullptr;
};

TEST(RunOutputTest, EveryEventReachesEveryPresenterInTheirOrder) {
  std::vector<std::string> log;
  Recorder screen("screen", &log);
  Recorder lines("lines", &log);
  RunOutput output;
  output.Add(&screen, /*followsProgress=*/true);
  output.Add(&lines);

  AreaEntry area{"ALPHA", "/fido/alpha"};
  output.SourceChosen(AreaSource{"kelvo", "AREAFILE.KV"});
  SourceReporter& source = output;
  source.Message("Reading Kelvo areafile");
  output.AreaStarted(area, "Now working on: ALPHA");
  ScanProgress progress;
  CheckReporter& check = output;
  check.ScanStarted(progress);
  progress.scanned = 64;
  check.Progress();
  Finding duplicate = findings::DuplicateMsgnum(7, 5100, 1100);
  ASSERT_EQ(duplicate.lines.size(), 2u);
  check.Found(duplicate);
  check.ScanEnded();
  AreaResult result;
  result.counts.errors = 1;
  RunTotals totals;
  totals.errorsFound = 1;
  output.AreaFinished(area, result, totals);
  output.Show("Done! Total runtime: 0 seconds.");
  RunEnd end;
  end.exitCode = 1;
  output.RunEnded(end);

  const std::vector<std::string> expected = {
      "screen: source kelvo AREAFILE.KV",
      "lines: source kelvo AREAFILE.KV",
      "screen: show Reading Kelvo areafile",
      "lines: show Reading Kelvo areafile",
      "screen: area ALPHA /fido/alpha | Now working on: ALPHA",
      "lines: area ALPHA /fido/alpha | Now working on: ALPHA",
      "screen: scan",
      "lines: scan",
      // Only the screen follows the progress, and it reads the counters
      // through the progress it was handed.
      "screen: progress 64",
      // The finding as data to all, then each of its lines to all.
      "screen: found duplicate-msgnum",
      "lines: found duplicate-msgnum",
      "screen: show " + duplicate.lines[0],
      "lines: show " + duplicate.lines[0],
      "screen: show " + duplicate.lines[1],
      "lines: show " + duplicate.lines[1],
      "screen: scan ended",
      "lines: scan ended",
      "screen: finished ALPHA errors=1 total=1",
      "lines: finished ALPHA errors=1 total=1",
      "screen: show Done! Total runtime: 0 seconds.",
      "lines: show Done! Total runtime: 0 seconds.",
      "screen: end 1",
      "lines: end 1",
  };
  EXPECT_EQ(log, expected);
}

TEST(RunOutputTest, WithoutPresentersNothingHappensAndAFatalEndReachesAll) {
  RunOutput empty;
  empty.Show("nobody listens");
  empty.Found(findings::BadHeaderSignature(1024));
  empty.Progress();

  std::vector<std::string> log;
  Recorder first("first", &log);
  Recorder second("second", &log);
  Recorder third("third", &log);
  RunOutput output;
  output.Add(&first);
  output.Add(&second, /*followsProgress=*/true);
  output.Add(&third);
  ScanProgress progress;
  output.ScanStarted(progress);
  output.Progress();
  output.Show("Out of memory!");
  RunEnd end;
  end.exitCode = 254;
  end.fatal = "Out of memory!";
  output.RunEnded(end);
  const std::vector<std::string> expected = {
      "first: scan",
      "second: scan",
      "third: scan",
      "second: progress 0",
      "first: show Out of memory!",
      "second: show Out of memory!",
      "third: show Out of memory!",
      "first: end 254 Out of memory!",
      "second: end 254 Out of memory!",
      "third: end 254 Out of memory!",
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace quarvel
