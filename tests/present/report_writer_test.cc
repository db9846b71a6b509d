// SPDX-License-Identifier: MIT
// The JSON report as the report writer makes it from the events of a run:
// written whole at the end, beside its place first and then put there in one
// step; every area with its findings as data; the fatal stop; texts that are
// not UTF-8 shown as the screen shows them; and what is left when it cannot
// be written. Each report written is checked against docs/report.schema.json.
#include "present/report_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/missing_tool.h"
#include "support/report_schema.h"
#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"
#include "util/fatal_stop.h"
#include "util/version.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The names in `dir`, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectValidReport(const std::string& path) {
  bool validator = !SchemaValidatorPython().empty();
  QUARVEL_EXPECT_TOOL(validator) << "no Python with the jsonschema module (Debian: python3-jsonschema)";
  if (validator) {
    EXPECT_EQ(ValidateReports({path}), "");
  }
}

AreaResult Result(const std::string& base, AreaCounts counts, Status status = Status::Ok()) {
  AreaResult result;
  result.jhrName = base + ".JHR";
  result.jdxName = base + ".JDX";
  result.jdtName = base + ".JDT";
  result.jdtFound = true;
  result.counts = counts;
  result.status = std::move(status);
  return result;
}

class ReportWriterTest : public ::testing::Test {
 protected:
  std::string ReportPath() const { return dir_.File("report.json"); }

  Json ReadReport() {
    Json report = Json::parse(ReadFileText(ReportPath()), nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(report.is_discarded()) << ReadFileText(ReportPath());
    return report;
  }

  TempDir dir_;
};

TEST_F(ReportWriterTest, RunWithFindingsIsWrittenWholeAtItsEnd) {
  RunEnd end;
  end.startTime = 1798761600;
  end.endTime = 1798761603;
  {
    ReportWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(ReportPath(), &error)) << error;
    // Until the run ends only the temporary file beside it is there.
    EXPECT_FALSE(fs::exists(ReportPath()));
    EXPECT_EQ(Names(dir_.path()).size(), 1u);

    writer.SourceChosen(AreaSource{"kelvo", "AREAFILE.KV"});
    writer.SourceChosen(AreaSource{"command-line", ""});
    // A tag of code page 437 bytes: 94h is o with diaeresis.
    AreaEntry koeln{"K\x94LN", "/fido/koeln"};
    writer.AreaStarted(koeln, "Now working on: K\x94LN");
    writer.Found(findings::DuplicateMsgnum(7, 1176, 1024));
    writer.Found(findings::UserCrcMismatch({3, 9}, 1100, 0x12345678, 0x9ABCDEF0));
    writer.AreaFinished(koeln, Result("/fido/koeln", {4, 3, 1, 3}), RunTotals{});
    AreaEntry clean{"CLEAN", "/fido/clean"};
    writer.AreaStarted(clean, "Now working on: CLEAN");
    writer.AreaFinished(clean, Result("/fido/clean", {2, 2, 0, 0}), RunTotals{});

    end.exitCode = 1;
    end.totals = RunTotals{3, 1, 2, 6, 1, 5, std::nullopt};
    writer.RunEnded(end);
    EXPECT_EQ(writer.writeError(), "");
  }
  // Only the report is left.
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"report.json"});

  Json report = ReadReport();
  EXPECT_EQ(report["format"], "quarvel-report/1");
  EXPECT_EQ(report["program"], "QUARVEL");
  EXPECT_EQ(report["version"], kProgramVersion);
  static const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(report["started"].get<std::string>(), kTime)) << report["started"];
  EXPECT_TRUE(std::regex_match(report["ended"].get<std::string>(), kTime)) << report["ended"];
  EXPECT_EQ(report["exitCode"], 1);
  EXPECT_TRUE(report["fatal"].is_null());
  // The first source read is "source"; all of them are "sources", in order.
  EXPECT_EQ(report["source"], Json::parse(R"({"kind": "kelvo", "file": "AREAFILE.KV"})"));
  EXPECT_EQ(report["sources"],
            Json::parse(R"([{"kind": "kelvo", "file": "AREAFILE.KV"}, {"kind": "command-line", "file": null}])"));
  EXPECT_EQ(report["totals"], Json::parse(R"({"headersScanned": 6, "headersActive": 5, "headersDeleted": 1,
                                              "errorsFound": 3, "areasScanned": 2, "areasCorrupt": 1})"));

  ASSERT_EQ(report["areas"].size(), 2u);
  const Json& koeln = report["areas"][0];
  EXPECT_EQ(koeln["tag"], "K\xC3\xB6LN");
  EXPECT_EQ(koeln["basePath"], "/fido/koeln");
  EXPECT_EQ(koeln["files"], Json::parse(R"({"jhr": "/fido/koeln.JHR", "jdx": "/fido/koeln.JDX",
                                            "jdt": "/fido/koeln.JDT"})"));
  EXPECT_EQ(koeln["completed"], true);
  EXPECT_EQ(koeln["headersScanned"], 4);
  EXPECT_EQ(koeln["headersActive"], 3);
  EXPECT_EQ(koeln["headersDeleted"], 1);
  EXPECT_EQ(koeln["errors"], 3);
  ASSERT_EQ(koeln["findings"].size(), 2u);
  const Json& duplicate = koeln["findings"][0];
  Finding expected = findings::DuplicateMsgnum(7, 1176, 1024);
  EXPECT_EQ(duplicate["code"], "duplicate-msgnum");
  EXPECT_EQ(duplicate["severity"], "error");
  EXPECT_EQ(duplicate["offset"], 1176);
  EXPECT_EQ(duplicate["msgNum"], 7);
  EXPECT_EQ(duplicate["lines"], Json(expected.lines));
  EXPECT_FALSE(duplicate.contains("msgNums"));
  for (const FindingValue& value : expected.values) EXPECT_EQ(duplicate["values"][value.name], value.value) << value.name;
  // A summary carries the numbers it stands for.
  EXPECT_EQ(koeln["findings"][1]["code"], "user-crc-mismatch");
  EXPECT_EQ(koeln["findings"][1]["msgNums"], Json::parse("[3, 9]"));
  // The findings of one area are not carried into the next.
  EXPECT_EQ(report["areas"][1]["tag"], "CLEAN");
  EXPECT_EQ(report["areas"][1]["findings"], Json::array());

  ExpectValidReport(ReportPath());
}

TEST_F(ReportWriterTest, FatalStopEndsTheReportWithItsMessage) {
  {
    ReportWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(ReportPath(), &error)) << error;
    writer.SourceChosen(AreaSource{"command-line", ""});
    AreaEntry area{"BIG", "/fido/big"};
    writer.AreaStarted(area, "Now working on: BIG");
    Status stop = fatal_stops::TooManyMessages(16000);
    writer.AreaFinished(area, Result("/fido/big", {16001, 16001, 0, 0}, stop), RunTotals{});
    RunEnd end;
    end.exitCode = 254;
    end.fatal = stop.message();
    writer.RunEnded(end);
    EXPECT_EQ(writer.writeError(), "");
  }
  Json report = ReadReport();
  EXPECT_EQ(report["exitCode"], 254);
  EXPECT_EQ(report["fatal"], Json::parse(R"({"message": "Cannot handle areas with more than 16000 messages!"})"));
  ASSERT_EQ(report["areas"].size(), 1u);
  EXPECT_EQ(report["areas"][0]["completed"], false);
  EXPECT_EQ(report["totals"]["areasScanned"], 0);
  ExpectValidReport(ReportPath());
}

// A fix run's totals count the areas fixed, none among them too; a run
// without --fix has no such count (above).
TEST_F(ReportWriterTest, FixRunCountsTheAreasFixedInItsTotals) {
  for (std::uint32_t fixed : {0u, 2u}) {
    SCOPED_TRACE(fixed);
    {
      ReportWriter writer;
      std::string error;
      ASSERT_TRUE(writer.Open(ReportPath(), &error)) << error;
      writer.SourceChosen(AreaSource{"command-line", ""});
      RunEnd end;
      end.exitCode = 0;
      end.totals = RunTotals{3, 2, 2, 6, 0, 6, fixed};
      writer.RunEnded(end);
      EXPECT_EQ(writer.writeError(), "");
    }
    Json report = ReadReport();
    EXPECT_EQ(report["totals"], Json::parse(R"({"headersScanned": 6, "headersActive": 6, "headersDeleted": 0,
                                                "errorsFound": 3, "areasScanned": 2, "areasCorrupt": 2,
                                                "areasFixed": )" + std::to_string(fixed) + "}"));
    ExpectValidReport(ReportPath());
  }
}

TEST_F(ReportWriterTest, ReportThatCannotBeWrittenLeavesNothingBehind) {
  // No directory to put it in: Open says so and makes nothing.
  {
    ReportWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open(dir_.File("missing/report.json"), &error));
    EXPECT_NE(error, "");
  }
  EXPECT_TRUE(Names(dir_.path()).empty());

  // A run that never ends (the program was stopped) leaves no temporary file.
  {
    ReportWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(ReportPath(), &error)) << error;
    writer.SourceChosen(AreaSource{"command-line", ""});
  }
  EXPECT_TRUE(Names(dir_.path()).empty());

  // The place was taken by a directory while the run went on: the report
  // cannot take its place, says why, and its temporary file goes.
  {
    ReportWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(ReportPath(), &error)) << error;
    ASSERT_TRUE(fs::create_directory(ReportPath()));
    ASSERT_TRUE(WriteTextFile(ReportPath() + "/keep", "kept"));
    writer.RunEnded(RunEnd{});
    EXPECT_NE(writer.writeError(), "");
  }
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"report.json"});
  EXPECT_EQ(ReadFileText(ReportPath() + "/keep"), "kept");
}

TEST(ReportTextTest, ValidUtf8StaysAndAnythingElseIsShownAsCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"ASCII", "AREA.1", "AREA.1"},
      {"empty", "", ""},
      {"control characters stay", std::string("a\x01\x7F", 3), std::string("a\x01\x7F", 3)},
      {"two-byte UTF-8", "K\xC3\xB6ln", "K\xC3\xB6ln"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a lone high byte", "K\x94ln", "K\xC3\xB6ln"},
      {"box drawing", "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"a cut sequence", "ab\xC3", "ab\xE2\x94\x9C"},
      {"an overlong slash", "\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},
      {"a surrogate", "\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xE2\x8C\xA0\xC3\x89\xC3\x87\xC3\x87"},
      // One invalid byte turns the whole text to code page 437, the valid
      // sequence in it too.
      {"valid and invalid", "\xC3\xB6\x94", "\xE2\x94\x9C\xE2\x95\xA2\xC3\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportText(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace quarvel::testing
