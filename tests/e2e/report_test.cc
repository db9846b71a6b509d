// SPDX-License-Identifier: MIT
// The JSON report (--report) and quiet runs (--quiet) of the built program:
// the report of a run holds what the same run shows in line mode, every
// report the tests write passes the schema, and quiet runs print only what
// is wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/config_file_builder.h"
#include "support/file_snapshot.h"
#include "jam_writer/jam_base_builder.h"
#include "support/missing_tool.h"
#include "support/report_schema.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr double kRunLimitSeconds = 120;

class ReportTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args, const std::string& cwd) {
    ProgramResult run = RunQuarvel(args, {.cwd = cwd, .timeoutSeconds = kRunLimitSeconds});
    EXPECT_FALSE(run.timedOut);
    return run;
  }

  // Parses a report file and remembers it for the schema check at the end.
  Json LoadReport(const std::string& path) {
    reports_.push_back(path);
    std::string text = ReadFileText(path);
    Json report = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(report.is_discarded()) << path << ": " << text.substr(0, 200);
    return report;
  }

  void TearDown() override {
    if (reports_.empty() || HasFailure()) return;
    if (SchemaValidatorPython().empty()) {
      QUARVEL_SKIP_FOR_MISSING_TOOL() << "no Python with the jsonschema module (Debian: python3-jsonschema); reports not validated";
    }
    EXPECT_EQ(ValidateReports(reports_), "");
  }

  // No temporary report file may be left behind in `dir`.
  static void ExpectNoTemporaryFiles(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().rfind(".quarvel-", 0), std::string::npos) << entry.path();
    }
  }

  TempDir dir_;
  std::vector<std::string> reports_;
};

// The lines one area shows in line mode, from the report: its heading and
// every finding's lines in order.
std::vector<std::string> ShownLines(const Json& area) {
  std::vector<std::string> lines = {"Now working on: " + area["tag"].get<std::string>()};
  for (const Json& finding : area["findings"]) {
    for (const Json& line : finding["lines"]) lines.push_back(line.get<std::string>());
  }
  return lines;
}

// Every area the tests know (the real sample bases, the examples, byte-built
// fixtures), each checked alone, with the standard and with the deep check:
// the report says what line mode shows.
TEST_F(ReportTest, ReportOfEveryAreaMatchesLineMode) {
  fs::create_directories(dir_.File("fixtures"));
  std::vector<TestArea> areas = CollectTestAreas(dir_.File("fixtures"));
  ASSERT_FALSE(areas.empty());
  for (const TestArea& area : areas) for (bool deep : {false, true}) {
    SCOPED_TRACE(area.name + (deep ? " --deep" : ""));
    std::string runDir = dir_.File(std::string(deep ? "deep-" : "run-") + area.name);
    fs::create_directories(runDir);
    std::string base = InstallArea(area, runDir);
    ASSERT_FALSE(base.empty());
    std::string reportPath = runDir + "/report.json";
    std::vector<std::string> args = {"--plain", "--report=" + reportPath, area.baseName};
    if (deep) args.insert(args.begin(), "--deep");
    ProgramResult run = Run(args, runDir);
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << run.err;
    ExpectNoTemporaryFiles(runDir);

    Json report = LoadReport(reportPath);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["exitCode"], run.exitCode);
    EXPECT_TRUE(report["fatal"].is_null());
    EXPECT_EQ(report["source"]["kind"], "command-line");
    ASSERT_EQ(report["areas"].size(), 1u);
    const Json& checked = report["areas"][0];
    EXPECT_EQ(checked["tag"], area.baseName);
    EXPECT_EQ(checked["completed"], true);

    // Line mode: the area's lines, the run time, the six totals.
    std::vector<std::string> expected = ShownLines(checked);
    const Json& totals = report["totals"];
    std::vector<std::string> totalsLines =
        TotalsLines(totals["headersScanned"], totals["headersActive"], totals["headersDeleted"],
                    totals["errorsFound"], totals["areasScanned"], totals["areasCorrupt"]);
    expected.insert(expected.end(), totalsLines.begin(), totalsLines.end());
    EXPECT_EQ(LinesWithoutRunTime(run.out), expected);

    // The area's counters are the run's, and the errors are the findings
    // of severity error (a summary once for each case it lists).
    EXPECT_EQ(checked["headersScanned"], totals["headersScanned"]);
    EXPECT_EQ(checked["headersActive"], totals["headersActive"]);
    EXPECT_EQ(checked["headersDeleted"], totals["headersDeleted"]);
    EXPECT_EQ(checked["errors"], totals["errorsFound"]);
    unsigned errors = 0;
    for (const Json& finding : checked["findings"]) {
      if (finding["severity"] != "error") continue;
      errors += finding.contains("msgNums") ? static_cast<unsigned>(finding["msgNums"].size()) : 1u;
    }
    EXPECT_EQ(checked["errors"], errors);
    EXPECT_EQ(totals["areasScanned"], 1);
  }
}

TEST_F(ReportTest, ExamplesReportTheSourceFilesAndFindingsAsData) {
  CopyExamples(dir_.path());
  ProgramResult run = Run({"--plain", "--report=out.json"}, dir_.path());
  EXPECT_EQ(run.exitCode, 1);
  Json report = LoadReport(dir_.File("out.json"));
  EXPECT_EQ(report["program"], "QUARVEL");
  EXPECT_EQ(report["version"], "1.00");
  EXPECT_EQ(report["source"], Json({{"kind", "kelvo"}, {"file", "areafile.kv"}}));
  ASSERT_EQ(report["areas"].size(), 3u);
  EXPECT_EQ(report["areas"][2]["files"], Json({{"jhr", "lowercase.jhr"}, {"jdx", "lowercase.jdx"}, {"jdt", "lowercase.jdt"}}));
  const Json& findings = report["areas"][1]["findings"];
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0], Json::parse(R"({"code": "duplicate-msgnum", "severity": "error", "offset": 1842,
      "msgNum": 101, "values": {"earlierOffset": 1289},
      "lines": ["Warning! Found active header with MsgNum 101 at offset 1842, while",
                "this number was also found in header at offset 1289!"]})"));
  std::vector<std::string> codes;
  for (const Json& finding : findings) codes.push_back(finding["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"duplicate-msgnum", "index-mismatch", "text-offset-past-end",
                                             "msgnum-below-base", "index-mismatch", "msgnum-above-highest",
                                             "trailing-data", "active-count-mismatch"}));
  EXPECT_EQ(findings[6]["severity"], "notice");
}

TEST_F(ReportTest, FatalStopsAreReported) {
  // No area source at all.
  ProgramResult none = Run({"--plain", "--report=r1.json"}, dir_.path());
  EXPECT_EQ(none.exitCode, 254);
  Json first = LoadReport(dir_.File("r1.json"));
  EXPECT_EQ(first["exitCode"], 254);
  EXPECT_EQ(first["fatal"]["message"], "No command line parameters & no areafile found!");
  EXPECT_TRUE(first["source"].is_null());
  EXPECT_TRUE(first["areas"].empty());

  // The message limit in the middle of an area: the area is there, not
  // completed, and in no total.
  CopyExamples(dir_.File("ex"));
  ProgramResult limit = Run({"--plain", "--max-messages=3", "--report=r2.json"}, dir_.File("ex"));
  EXPECT_EQ(limit.exitCode, 254);
  Json second = LoadReport(dir_.File("ex/r2.json"));
  EXPECT_EQ(second["fatal"]["message"], "Cannot handle areas with more than 3 messages!");
  ASSERT_EQ(second["areas"].size(), 1u);
  EXPECT_EQ(second["areas"][0]["completed"], false);
  EXPECT_EQ(second["totals"]["areasScanned"], 0);
  EXPECT_EQ(second["totals"]["headersScanned"], 0);
}

TEST_F(ReportTest, BytesThatAreNotUtf8AreShownAsTheScreenShowsThem) {
  // A tag with code page 437 letters and control bytes; a path with bytes
  // that are no UTF-8 either, so the open failure quotes them.
  std::string tag = std::string("K\x94LN\x84") + "\x01\x1b[31m" + "\xE1";
  std::string path = std::string("m\x81") + "ll";
  ASSERT_TRUE(WriteBytes(dir_.File("areafile.kv"), SimpleKelvoAreaFile({{tag, path, true}})));
  ProgramResult run = Run({"--plain", "--report=r.json"}, dir_.path());
  EXPECT_EQ(run.exitCode, 0);
  Json report = LoadReport(dir_.File("r.json"));
  ASSERT_EQ(report["areas"].size(), 1u);
  EXPECT_EQ(report["areas"][0]["tag"], "K\u00F6LN\u00E4\u0001\u001B[31m\u00DF");
  EXPECT_EQ(report["areas"][0]["basePath"], "m\u00FCll");
  EXPECT_EQ(report["areas"][0]["findings"][0]["lines"][0], "Can't open m\u00FCll.JHR!");
  // The control bytes stand escaped in the file itself.
  std::string text = ReadFileText(dir_.File("r.json"));
  EXPECT_NE(text.find("\\u0001\\u001b[31m"), std::string::npos);

  // Valid UTF-8 stays as it is.
  ASSERT_TRUE(WriteBytes(dir_.File("areafile.kv"), SimpleKelvoAreaFile({{"K\xC3\xB6ln", "x", true}})));
  Run({"--plain", "--report=r2.json"}, dir_.path());
  EXPECT_EQ(LoadReport(dir_.File("r2.json"))["areas"][0]["tag"], "K\u00F6ln");
}

TEST_F(ReportTest, ReportToStandardOutputIsTheOnlyOutput) {
  CopyExamples(dir_.path());
  ProgramResult run = Run({"--report=-"}, dir_.path());
  EXPECT_EQ(run.exitCode, 1);
  ASSERT_TRUE(WriteBytes(dir_.File("stdout.json"), Bytes(run.out.begin(), run.out.end())));
  Json report = LoadReport(dir_.File("stdout.json"));
  EXPECT_EQ(report["areas"].size(), 3u);
  // The log is written as ever.
  EXPECT_NE(ReadFileText(dir_.File("QUARVEL.LOG")).find("Now working on: EXAMPLE.BROKEN"), std::string::npos);
}

TEST_F(ReportTest, AReportThatCannotBeWrittenStopsBeforeAnyAreaIsChecked) {
  CopyExamples(dir_.path());
  auto snapshotAll = [&] {
    std::vector<std::pair<std::string, FileSnapshot>> files;
    for (const std::string& name : ListFiles(dir_.path())) files.emplace_back(name, TakeSnapshot(dir_.File(name)));
    return files;
  };
  auto before = snapshotAll();
  fs::create_directory(dir_.File("adir"));
  for (const std::string& target : {std::string("adir"), std::string("missing/dir/r.json")}) {
    SCOPED_TRACE(target);
    ProgramResult run = Run({"--plain", "--report=" + target}, dir_.path());
    EXPECT_EQ(run.exitCode, 254);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quarvel: cannot write the report " + target + ": ", 0), 0u) << run.err;
  }
  fs::remove(dir_.File("adir"));
  // Nothing was checked, so not even the log was written.
  EXPECT_TRUE(snapshotAll() == before);
}

class QuietTest : public ReportTest {};

TEST_F(QuietTest, ACleanRunPrintsNothing) {
  CopyExamples(dir_.path());
  ProgramResult run = Run({"--quiet", "clean"}, dir_.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The log is unchanged by --quiet.
  std::vector<std::string> logged = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[1], "Now working on: clean");
}

TEST_F(QuietTest, OnlyTheAreasWithErrorsAndTheTotalsArePrinted) {
  CopyExamples(dir_.path());
  ProgramResult plain = Run({"--plain", "--report=r.json"}, dir_.path());
  ProgramResult quiet = Run({"--quiet"}, dir_.path());
  EXPECT_EQ(quiet.exitCode, 1);
  Json report = LoadReport(dir_.File("r.json"));
  std::vector<std::string> expected = ShownLines(report["areas"][1]);  // EXAMPLE.BROKEN alone
  std::vector<std::string> totals = TotalsLines(26, 23, 3, 7, 3, 1);
  expected.insert(expected.end(), totals.begin(), totals.end());
  EXPECT_EQ(Lines(quiet.out), expected);
  // Plain and quiet log the same texts.
  std::vector<std::string> logged = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
  std::size_t half = logged.size() / 2;
  ASSERT_EQ(logged.size(), half * 2);
  for (std::size_t i = 0; i < half; ++i) {
    if (!IsRunTimeLine(logged[i])) {
      EXPECT_EQ(logged[i], logged[half + i]) << i;
    }
  }
}

TEST_F(QuietTest, AnAreaWithOnlyNoticesIsPrintedOnlyWhenTheRunHasErrors) {
  CopyExamples(dir_.path());
  // A copy of the clean area with three stray bytes after its last header.
  for (const char* ext : {".JHR", ".JDX", ".JDT"}) fs::copy_file(dir_.File(std::string("clean") + ext), dir_.File(std::string("noted") + ext));
  Bytes jhr = ReadBytes(dir_.File("noted.JHR"));
  jhr.insert(jhr.end(), {1, 2, 3});
  ASSERT_TRUE(WriteBytes(dir_.File("noted.JHR"), jhr));
  const std::vector<std::string> notedLines = {"Now working on: NOTED", "Possibly trailing data in Header file?"};

  ASSERT_TRUE(WriteBytes(dir_.File("areafile.kv"), SimpleKelvoAreaFile({{"CLEAN", "clean"}, {"NOTED", "noted"}})));
  ProgramResult clean = Run({"--quiet"}, dir_.path());
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.out, "");

  ASSERT_TRUE(WriteBytes(dir_.File("areafile.kv"),
                         SimpleKelvoAreaFile({{"NOTED", "noted"}, {"CLEAN", "clean"}, {"BROKEN", "broken"}})));
  ProgramResult broken = Run({"--quiet"}, dir_.path());
  EXPECT_EQ(broken.exitCode, 1);
  std::vector<std::string> lines = Lines(broken.out);
  ASSERT_GT(lines.size(), notedLines.size() + 6);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), notedLines);
  EXPECT_EQ(lines[2], "Now working on: BROKEN");
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Now working on: CLEAN"), lines.end());
}

TEST_F(QuietTest, FatalStopsAlwaysPrint) {
  ProgramResult none = Run({"--quiet"}, dir_.path());
  EXPECT_EQ(none.exitCode, 254);
  EXPECT_EQ(Lines(none.out), std::vector<std::string>{"No command line parameters & no areafile found!"});

  // Stopped inside an area: that area's lines so far, then the stop.
  CopyExamples(dir_.File("ex"));
  ProgramResult limit = Run({"--quiet", "--max-messages=3", "broken"}, dir_.File("ex"));
  EXPECT_EQ(limit.exitCode, 254);
  EXPECT_EQ(Lines(limit.out),
            (std::vector<std::string>{"Now working on: broken",
                                      "Warning! Found active header with MsgNum 101 at offset 1842, while",
                                      "this number was also found in header at offset 1289!",
                                      "Warning! Found active message header with MsgNum #101 at",
                                      "Offset 1842, but the equivalent .JDX entry .HdrOffset set to: 1289",
                                      "Cannot handle areas with more than 3 messages!",
                                      "Give --max-messages=N to raise the limit, 0 for none."}));
}

}  // namespace
}  // namespace quarvel::testing
