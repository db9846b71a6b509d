// SPDX-License-Identifier: MIT
// The built program with --deep on real files: the sample bases that real
// message-base software wrote, the example areas, the report and the help.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Lines_ = std::vector<std::string>;

class DeepRunTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args) {
    ProgramResult result = RunQuarvel(args, {.cwd = dir_.path(), .timeoutSeconds = 60});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.err, "");
    return result;
  }
  // What was printed between "Now working on" and the totals, the run-time
  // line taken out.
  static Lines_ Findings(const ProgramResult& result) {
    Lines_ lines = LinesWithoutRunTime(result.out);
    if (lines.size() < 7) return lines;
    return Lines_(lines.begin() + 1, lines.end() - 6);
  }
  static Lines_ Totals(const ProgramResult& result) {
    Lines_ lines = Lines(result.out);
    return lines.size() < 6 ? lines : Lines_(lines.end() - 6, lines.end());
  }

  TempDir dir_;
};

// The sample bases. What --deep finds in them was worked out from their
// bytes: in general, elebbs and ra every subfield chain ends at its
// SubfieldLen, every header has revision 1, every index record points at its
// header and holds the CRC of its recipient ("All", "Sysop", "omnibrain",
// "MIKE KRUEGER"), MSGIDcrc and REPLYcrc are those of the MSGID and REPLYID
// subfields (FFFFFFFFh without a REPLYID), every text ends within .JDT, and
// the .jlr records (general: LastReadMsg 2, elebbs: 4, ra: none) lie within
// the numbers. So --deep finds nothing more. BLOG-MTW (Husky hpt, 9151
// messages) is as consistent, its reserved dword at offset 24 (C7h, Husky's
// highwater mark) is legal and its one lastread record reads 9151, the
// highest number; but its .jdt is not among the samples: the missing-texts
// notice, and where a texts file of the right length (11 727 327 bytes, the
// end of the last text) stands in, nothing; one byte shorter, the last text
// (557 bytes at 11 726 770, in the header at 2 567 806) ends past it.
class DeepSampleTest : public DeepRunTest {
 protected:
  void SetUp() override {
    if (!fs::exists(QUARVEL_SAMPLES_DIR)) GTEST_SKIP() << "no " << QUARVEL_SAMPLES_DIR;
    for (const auto& entry : fs::directory_iterator(QUARVEL_SAMPLES_DIR)) {
      fs::copy_file(entry.path(), dir_.File(entry.path().filename().string()));
    }
    fs::copy_file(dir_.File("ra..jdx"), dir_.File("ra.jdx"));
  }
};

TEST_F(DeepSampleTest, MysticEleBbsAndRemoteAccessBasesHaveNoDeepFinding) {
  const struct {
    const char* base;
    unsigned messages;
  } kBases[] = {{"general", 4}, {"elebbs", 4}, {"ra", 3}};
  for (const auto& b : kBases) {
    SCOPED_TRACE(b.base);
    ProgramResult standard = Run({"--plain", b.base});
    ProgramResult deep = Run({"--plain", "--deep", b.base});
    EXPECT_EQ(deep.exitCode, 0);
    EXPECT_EQ(LinesWithoutRunTime(deep.out), LinesWithoutRunTime(standard.out));
    EXPECT_EQ(Totals(deep), TotalsLines(b.messages, b.messages, 0, 0, 1, 0));
  }
}

TEST_F(DeepSampleTest, HptBaseLacksItsTextsAndIsOtherwiseConsistent) {
  ProgramResult standard = Run({"--plain", "BLOG-MTW"});
  ProgramResult deep = Run({"--plain", "--deep", "BLOG-MTW"});
  Lines_ expected = Findings(standard);
  ASSERT_EQ(expected.size(), 2u * 9150u);
  expected.push_back("There is no BLOG-MTW.JDT: every text of this area is missing!");
  EXPECT_EQ(Findings(deep), expected);
  EXPECT_EQ(deep.exitCode, 1);
  EXPECT_EQ(Totals(deep), TotalsLines(9151, 9151, 0, 9150, 1, 1));

  ASSERT_TRUE(WriteBytes(dir_.File("BLOG-MTW.jdt"), {}));
  fs::resize_file(dir_.File("BLOG-MTW.jdt"), 11727327);
  deep = Run({"--plain", "--deep", "BLOG-MTW"});
  EXPECT_EQ(deep.exitCode, 0);
  EXPECT_EQ(Findings(deep), Lines_{});

  fs::resize_file(dir_.File("BLOG-MTW.jdt"), 11727326);
  deep = Run({"--plain", "--deep", "BLOG-MTW"});
  EXPECT_EQ(deep.exitCode, 1);
  EXPECT_EQ(Findings(deep), (Lines_{"Message at offset 2567806 has a text of 557 bytes at TxtOffset 11726770",
                                    "But the .JDT file is only 11727326 bytes!"}));
  EXPECT_EQ(Totals(deep), TotalsLines(9151, 9151, 0, 1, 1, 1));
}

// The example areas are consistent for the deep check too, but for what
// "broken" holds on purpose: besides the standard findings, the index record
// of #104 points at the header of #100.
TEST_F(DeepRunTest, ExampleAreas) {
  CopyExamples(dir_.path());
  ProgramResult standard = Run({"--plain"});
  ProgramResult deep = Run({"--plain", "--deep"});
  Lines_ expected = LinesWithoutRunTime(standard.out);
  auto activeLine = std::find(expected.begin(), expected.end(), "Found active   : 10");
  ASSERT_NE(activeLine, expected.end());
  expected.insert(activeLine + 1, {"Index record 4 (msgnum #104) has HdrOffset 1024,", "where the header has msgnum #100!"});
  for (std::string& line : expected) {
    if (line == "Errors found   : 7") line = "Errors found   : 8";
  }
  EXPECT_EQ(LinesWithoutRunTime(deep.out), expected);
  EXPECT_EQ(deep.exitCode, 1);
}

// The report carries every deep finding with its code and numbers; the
// UserCRC summary lists every wrong record.
TEST_F(DeepRunTest, ReportCarriesTheDeepFindings) {
  JamBaseBuilder builder;
  for (std::uint32_t n = 1; n <= 4; ++n) {
    MessageSpec msg;
    msg.msgNum = n;
    AppendSubfield(msg.subfields, kSubfieldReceiverName, "All");
    SetCrcsFromSubfields(msg);
    if (n != 2) msg.userCrc = 0xBE0B10BAu;
    if (n == 3) msg.revision = 2;
    builder.Add(msg);
  }
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  ProgramResult result = Run({"--plain", "--deep", "--report=report.json", "area"});
  EXPECT_EQ(result.exitCode, 1);
  nlohmann::json report = nlohmann::json::parse(ReadFileText(dir_.File("report.json")));
  const nlohmann::json& area = report["areas"][0];
  EXPECT_EQ(area["errors"], 4);
  const nlohmann::json& found = area["findings"];
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]["code"], "bad-revision");
  EXPECT_EQ(found[0]["severity"], "error");
  EXPECT_EQ(found[0]["offset"], builder.HeaderOffsets()[2]);
  EXPECT_EQ(found[0]["msgNum"], 3);
  EXPECT_EQ(found[0]["values"]["revision"], 2);
  EXPECT_FALSE(found[0].contains("msgNums"));
  EXPECT_EQ(found[1]["code"], "user-crc-mismatch");
  EXPECT_EQ(found[1]["msgNums"], nlohmann::json::array({1, 3, 4}));
  EXPECT_EQ(found[1]["values"]["records"], 3);
  EXPECT_EQ(found[1]["values"]["userCrc"], 0xBE0B10BAu);
  EXPECT_EQ(found[1]["values"]["expected"], 0xC4E78E22u);
  EXPECT_EQ(found[1]["lines"].size(), 2u);

  // Without --deep the report has none of it.
  result = Run({"--plain", "--report=plain.json", "area"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(ReadFileText(dir_.File("plain.json")))["areas"][0]["findings"].size(), 0u);
}

// A run over many areas has helpers check the next areas ahead of their
// turn. What it prints and logs must be what a run on one CPU (which has no
// helpers, and checks one area after the other) prints and logs, findings,
// counters and fatal stop included.
TEST_F(DeepRunTest, AreasCheckedAheadGiveTheLinesAndLogOfARunOnOneCpu) {
  if (HostIsWindows()) GTEST_SKIP() << "Windows has no taskset";
  if (!fs::exists("/usr/bin/taskset")) QUARVEL_SKIP_FOR_MISSING_TOOL() << "no taskset to run on one CPU (Debian package util-linux)";
  fs::create_directories(dir_.File("fixtures"));
  std::vector<std::string> bases;
  for (const TestArea& area : CollectTestAreas(dir_.File("fixtures"))) {
    fs::create_directories(dir_.File("sources/" + area.name));
    bases.push_back(InstallArea(area, dir_.File("sources/" + area.name)));
    ASSERT_FALSE(bases.back().empty()) << area.name;
  }
  // Every area twice over, so that helpers have areas to take ahead.
  const std::vector<std::string> once = bases;
  bases.insert(bases.end(), once.begin(), once.end());

  struct Outcome {
    int exitCode;
    Lines_ out;
    Lines_ log;
  };
  auto run = [&](bool oneCpu, const std::vector<std::string>& options) {
    std::vector<std::string> argv;
    if (oneCpu) argv = {"/usr/bin/taskset", "-c", "0", QUARVEL_BINARY};
    else argv = {QUARVEL_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), bases.begin(), bases.end());
    fs::remove(dir_.File("QUARVEL.LOG"));
    ProgramResult result = RunProgram(argv, {.cwd = dir_.path(), .timeoutSeconds = 120});
    EXPECT_FALSE(result.timedOut);
    Lines_ log = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
    log.erase(std::remove_if(log.begin(), log.end(), IsRunTimeLine), log.end());
    return Outcome{result.exitCode, LinesWithoutRunTime(result.out), log};
  };
  // The second set of options stops the run with the message limit in an
  // area that has more messages, after others with findings.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--plain", "--deep", "--max-messages=0"},
        std::vector<std::string>{"--plain", "--deep", "--max-messages=12"}}) {
    SCOPED_TRACE(options.back());
    Outcome ahead = run(false, options);
    Outcome oneCpu = run(true, options);
    EXPECT_EQ(ahead.exitCode, oneCpu.exitCode);
    EXPECT_EQ(ahead.out, oneCpu.out);
    EXPECT_EQ(ahead.log, oneCpu.log);
    EXPECT_GT(ahead.out.size(), 2 * once.size());
  }
}

TEST_F(DeepRunTest, HelpListsEachDeepCheck) {
  ProgramResult result = Run({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* check : {"--deep", "text range", "subfields", "revision", "index records", "UserCRC",
                            "MSGIDcrc", "missing texts", "lastread"}) {
    EXPECT_NE(result.out.find(check), std::string::npos) << check;
  }
}

}  // namespace
}  // namespace quarvel::testing
