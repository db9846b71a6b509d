// SPDX-License-Identifier: MIT
// Line mode and quiet mode on a sink that keeps every line: what each prints
// as a run goes, and what quiet mode holds back until the run's end.
#include "present/line_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "present/run_output.h"
#include "screen/line_sink.h"
#include "util/fatal_stop.h"

namespace quarvel {
namespace {

using Lines = std::vector<std::string>;

class CollectingLines : public LineSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  Lines lines;
};

// A run as the driver reports it, told to one line printer.
class PrintedRun {
 public:
  explicit PrintedRun(bool quiet) : printer_(sink_, quiet) { output_.Add(&printer_); }

  // An area checked to its end, with an error finding of two lines for each
  // text in `errors`.
  void Area(const std::string& tag, const std::vector<std::string>& errors = {}) {
    AreaEntry entry{tag, "/msgbase/" + tag};
    output_.AreaStarted(entry, "Now working on: " + tag);
    AreaResult result;
    result.counts.scanned = 10;
    result.counts.active = 10;
    for (const std::string& error : errors) {
      output_.Found(Finding{FindingCode::kDuplicateMsgnum, Severity::kError, 64, 7, {}, {error, error + " (2)"}, {}});
      ++result.counts.errors;
    }
    AddAreaCounts(end_.totals, result.counts);
    ++end_.totals.areasScanned;
    output_.AreaFinished(entry, result, end_.totals);
  }

  // An area whose check meets a fatal stop after `shownFirst` was shown.
  void AreaStopped(const std::string& tag, const std::string& shownFirst, const Status& stop) {
    AreaEntry entry{tag, "/msgbase/" + tag};
    output_.AreaStarted(entry, "Now working on: " + tag);
    output_.Show(shownFirst);
    AreaResult result;
    result.status = stop;
    output_.AreaFinished(entry, result, end_.totals);
  }

  // The end of a run: the fatal stop's message, or the run time.
  const Lines& End(const Status& status = Status::Ok()) {
    if (!status.ok()) {
      output_.Show(status.message());
      end_.fatal = status.message();
      end_.exitCode = 254;
    } else {
      output_.Show("Done! Total runtime: 0 seconds.");
      end_.exitCode = end_.totals.errorsFound != 0 ? 1 : 0;
    }
    output_.RunEnded(end_);
    return sink_.lines;
  }

  const Lines& printed() const { return sink_.lines; }

 private:
  CollectingLines sink_;
  LinePrinter printer_;
  RunOutput output_;
  RunEnd end_;
};

TEST(TotalsLinesTest, SixLabelledLinesInTheOrderOfTheTotalsWindow) {
  RunTotals totals;
  totals.headersScanned = 4294967295u;
  totals.headersActive = 2;
  totals.headersDeleted = 3;
  totals.errorsFound = 4;
  totals.areasScanned = 5;
  totals.areasCorrupt = 0;
  EXPECT_EQ(TotalsLines(totals), (Lines{"Headers scanned : 4294967295", "Headers active  : 2", "Headers deleted : 3",
                                        "Errors found   : 4", "Areas scanned  : 5", "Areas corrupt  : 0"}));
}

TEST(LinePrinterTest, PrintsEveryMessageAsItIsShownAndClosesWithTheTotals) {
  PrintedRun run(/*quiet=*/false);
  run.Area("CLEAN");
  EXPECT_EQ(run.printed(), Lines{"Now working on: CLEAN"});  // printed at once, not at the end
  run.Area("BROKEN", {"Duplicate"});
  EXPECT_EQ(run.End(), (Lines{"Now working on: CLEAN", "Now working on: BROKEN", "Duplicate", "Duplicate (2)",
                              "Done! Total runtime: 0 seconds.", "Headers scanned : 20", "Headers active  : 20",
                              "Headers deleted : 0", "Errors found   : 1", "Areas scanned  : 2",
                              "Areas corrupt  : 1"}));
}

TEST(LinePrinterTest, AFatalStopEndsWithItsMessageAndNoTotals) {
  PrintedRun run(/*quiet=*/false);
  run.Area("FIRST", {"Duplicate"});
  run.AreaStopped("BIG", "Warning! something first", fatal_stops::TooManyMessages(16000));
  EXPECT_EQ(run.End(fatal_stops::TooManyMessages(16000)),
            (Lines{"Now working on: FIRST", "Duplicate", "Duplicate (2)", "Now working on: BIG",
                   "Warning! something first", "Cannot handle areas with more than 16000 messages!"}));
}

TEST(QuietPrinterTest, ACleanRunPrintsNothing) {
  PrintedRun run(/*quiet=*/true);
  run.Area("ONE");
  run.Area("TWO");
  EXPECT_EQ(run.End(), Lines{});
}

TEST(QuietPrinterTest, ErrorsPrintOnlyTheAreasWithFindingsAndTheTotalsAtTheEnd) {
  PrintedRun run(/*quiet=*/true);
  run.Area("CLEAN.ONE");
  run.Area("BROKEN.ONE", {"First error", "Second error"});
  run.Area("CLEAN.TWO");
  run.Area("BROKEN.TWO", {"Third error"});
  EXPECT_EQ(run.printed(), Lines{});  // held back until the run ends
  EXPECT_EQ(run.End(), (Lines{"Now working on: BROKEN.ONE", "First error", "First error (2)", "Second error",
                              "Second error (2)", "Now working on: BROKEN.TWO", "Third error", "Third error (2)",
                              "Headers scanned : 40", "Headers active  : 40", "Headers deleted : 0",
                              "Errors found   : 3", "Areas scanned  : 4", "Areas corrupt  : 2"}));
}

TEST(QuietPrinterTest, AFatalStopInAnAreaPrintsTheAreasWithFindingsAndTheStoppedAreaLast) {
  PrintedRun run(/*quiet=*/true);
  run.Area("CLEAN");
  run.Area("BROKEN", {"Duplicate"});
  run.AreaStopped("BIG", "Warning! something first", fatal_stops::TooManyMessages(20));
  EXPECT_EQ(run.printed(), Lines{});
  EXPECT_EQ(run.End(fatal_stops::TooManyMessages(20)),
            (Lines{"Now working on: BROKEN", "Duplicate", "Duplicate (2)", "Now working on: BIG",
                   "Warning! something first", "Cannot handle areas with more than 20 messages!"}));
}

TEST(QuietPrinterTest, AFatalStopOutsideAnyAreaIsPrintedEvenInACleanRun) {
  PrintedRun clean(/*quiet=*/true);
  EXPECT_EQ(clean.End(fatal_stops::NoJamAreas()), Lines{"No JAM areas found.."});

  PrintedRun broken(/*quiet=*/true);
  broken.Area("BROKEN", {"Duplicate"});
  broken.Area("CLEAN");
  EXPECT_EQ(broken.End(fatal_stops::NoAreaSource()),
            (Lines{"Now working on: BROKEN", "Duplicate", "Duplicate (2)",
                   "No command line parameters & no areafile found!"}));
}

}  // namespace
}  // namespace quarvel
