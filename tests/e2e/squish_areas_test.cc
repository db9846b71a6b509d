// SPDX-License-Identifier: MIT
// The built program on Squish areas: the real bases Husky's tools wrote
// (hpt's clean ones, and the damage hptutil, sqpack and hptsqfix left, as
// each sample's README.md describes its bytes), a fidoconfig whose areas are
// Squish, JAM, *.MSG and passthrough, and base paths of either format. Run
// in a temporary directory with a JSON report, so that every finding is
// compared as data.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "squish/squish_format.h"
#include "squish_writer/squish_base_builder.h"
#include "support/host.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

struct RunOutcome {
  ProgramResult result;
  nlohmann::json report;
};

RunOutcome RunIn(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--plain", "--report=report.json"});
  RunOutcome run;
  run.result = RunQuarvel(args, {.cwd = dir.path(), .timeoutSeconds = 120, .unsetEnv = {"FIDOCONFIG"}});
  EXPECT_FALSE(run.result.timedOut);
  std::string text = ReadFileText(dir.File("report.json"));
  if (!text.empty()) run.report = nlohmann::json::parse(text);
  return run;
}

// "code" or "code (notice)" for each finding of `area`, in order.
std::vector<std::string> Codes(const nlohmann::json& area) {
  std::vector<std::string> codes;
  for (const nlohmann::json& finding : area["findings"]) {
    std::string code = finding["code"];
    if (finding["severity"] == "notice") code += " (notice)";
    codes.push_back(code);
  }
  return codes;
}

// A Husky sample and what it must give with --deep.
struct Sample {
  const char* folder;
  const char* base;  // the base path's last part
  std::vector<std::string> codes;
  unsigned active;
  unsigned deleted;
  unsigned errors;
  // A value of the findings that pins the damage down: code, name, value.
  std::vector<std::tuple<std::string, std::string, std::uint64_t>> values{};
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> kSamples = {
      // Tossed by hpt and left as it left them: clean.
      {"hpt-hk.sq.talk", "hk.sq.talk", {}, 679, 0, 0},
      {"hpt-hk.sq.tiny", "hk.sq.tiny", {}, 455, 0, 0},
      {"hpt-hk.sq.big", "hk.sq.big", {}, 20003, 0, 0},
      {"hpt-hk.late.sq", "hk.late.sq", {}, 150, 0, 0},
      {"hpt-dupe", "dupe", {}, 300, 0, 0},
      // Killed netmails in a proper free chain, 70 blank index slots after
      // the messages, high_water above num_msg: all sound.
      {"hpt-netmail",
       "netmail",
       {"squish-index-blank (notice)"},
       238,
       70,
       0,
       {{"squish-index-blank", "records", 70}}},
      // The packers' results.
      {"sqpack-hk.sq.talk", "hk.sq.talk", {}, 400, 0, 0},
      {"sqpack-netmail", "netmail", {}, 238, 0, 0},
      {"hptutil-pack-hk.sq.talk", "hk.sq.talk", {}, 400, 0, 0},
      // What hptutil's fix wrote before it crashed is consistent.
      {"hptutil-fix-damaged-hk.sq.talk", "FixV1_09", {}, 36, 0, 0},
      {"hptutil-fix-purged-hk.sq.talk", "FixV1_09", {}, 36, 0, 0},
      {"hptutil64-fix-damaged-hk.sq.talk", "FixV1_09", {}, 1, 0, 0},
      // hptutil purge: 279 frames freed but the free chain not built; it
      // runs from the freed frames into the 400 live messages.
      {"hptutil-purge-hk.sq.talk",
       "hk.sq.talk",
       {"squish-free-chain", "squish-free-chain"},
       400,
       279,
       2,
       {{"squish-free-chain", "frames", 278}}},
      // The next toss after that purge: smapi gave up half-way and left a
      // 401st index record.
      {"hpt-post-after-hptutil-purge-hk.sq.talk",
       "hk.sq.talk",
       {"squish-free-chain", "squish-free-chain", "squish-index-count"},
       400,
       279,
       3,
       {{"squish-index-count", "inUse", 401}}},
      // hptutil pack: the last frame's next_frame points at the end of the file.
      {"hptutil-pack-netmail",
       "netmail",
       {"squish-last-frame"},
       238,
       0,
       1,
       {{"squish-last-frame", "nextFrame", 696130}}},
      // hptsqfix renumbered the index but not the frames: 579 disagree.
      {"hptsqfix-hk.sq.talk",
       "hk.sq.talk",
       {"squish-umsgid-mismatch"},
       678,
       0,
       579,
       {{"squish-umsgid-mismatch", "frames", 579}}},
      {"hptsqfix-undelete-netmail", "netmail", {"squish-umsgid-mismatch"}, 31, 0, 6},
      // Damaged by hand: end_frame past the end of the file, the chain broken
      // at message 100 by a bad frame id, 579 messages lost behind it.
      {"damaged-hk.sq.talk",
       "hk.sq.talk",
       {"squish-bad-base-header", "squish-bad-frame-id", "squish-count-mismatch",
        "squish-unreached-frames (notice)"},
       99,
       0,
       3,
       {{"squish-bad-frame-id", "id", 0xAFAEBB53u},
        {"squish-count-mismatch", "found", 99},
        {"squish-unreached-frames", "frameIds", 579}}},
  };
  return kSamples;
}

TEST(HuskySamplesTest, EachBaseGivesWhatItsBytesHoldWithTheDeepCheck) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string samples = HuskySamplesDir();
  TempDir dir;
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.folder);
    std::string base = samples + "/" + sample.folder + "/" + sample.base;
    if (!fs::exists(base + ".sqd")) {
      ADD_FAILURE() << "sample missing: " << base << ".sqd";
      continue;
    }
    RunOutcome run = RunIn(dir, {"--deep", "--max-messages=0", base});
    ASSERT_EQ(run.report["areas"].size(), 1u) << run.result.out << run.result.err;
    const nlohmann::json& area = run.report["areas"][0];
    EXPECT_EQ(area["format"], "squish");
    EXPECT_EQ(area["files"]["sqd"], base + ".sqd");
    EXPECT_EQ(area["files"]["sqi"], base + ".sqi");
    EXPECT_EQ(Codes(area), sample.codes);
    EXPECT_EQ(area["headersActive"], sample.active);
    EXPECT_EQ(area["headersDeleted"], sample.deleted);
    EXPECT_EQ(area["headersScanned"], sample.active + sample.deleted);
    EXPECT_EQ(area["errors"], sample.errors);
    EXPECT_EQ(run.result.exitCode, sample.errors == 0 ? 0 : 1);
    for (const auto& [code, name, value] : sample.values) {
      bool seen = false;
      for (const nlohmann::json& finding : area["findings"]) {
        if (finding["code"] == code && finding["values"].contains(name)) {
          EXPECT_EQ(finding["values"][name], value) << code << " " << name;
          seen = true;
        }
      }
      EXPECT_TRUE(seen) << code << " " << name;
    }
  }
}

// The standard check finds the same in each sample without --deep, less the
// deep findings.
TEST(HuskySamplesTest, WithoutTheDeepCheckTheStandardFindingsStay) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string samples = HuskySamplesDir();
  TempDir dir;
  const std::vector<std::string> deepOnly = {"squish-umsgid-mismatch", "squish-unreached-frames (notice)",
                                             "squish-hash-mismatch", "squish-control-info"};
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.folder);
    std::string base = samples + "/" + sample.folder + "/" + sample.base;
    RunOutcome run = RunIn(dir, {"--max-messages=0", base});
    ASSERT_EQ(run.report["areas"].size(), 1u);
    std::vector<std::string> expected;
    for (const std::string& code : sample.codes) {
      if (std::find(deepOnly.begin(), deepOnly.end(), code) == deepOnly.end()) expected.push_back(code);
    }
    EXPECT_EQ(Codes(run.report["areas"][0]), expected);
    EXPECT_EQ(run.report["areas"][0]["headersActive"], sample.active);
  }
}

// The message limit holds for Squish areas as for JAM ones.
TEST(HuskySamplesTest, BigBaseMeetsTheMessageLimit) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  TempDir dir;
  RunOutcome run = RunIn(dir, {HuskySamplesDir() + "/hpt-hk.sq.big/hk.sq.big"});
  EXPECT_EQ(run.result.exitCode, 254);
  std::vector<std::string> lines = LinesWithoutRunTime(run.result.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Cannot handle areas with more than 16000 messages!"), lines.end());
}

// A fidoconfig as hpt reads it, with areas of every kind: the Squish ones
// (by default and by -b) and the JAM ones are checked in file order, the
// *.MSG and passthrough ones are not.
TEST(SquishAreasTest, FidoconfigSquishAndJamAreasAreCheckedTheOthersPassedOver) {
  TempDir dir;
  fs::create_directories(dir.File("msg"));
  ASSERT_TRUE(SquishBaseBuilder().AddMessage().AddMessage("Sysop").WriteTo(dir.File("msg/netmail"), nullptr,
                                                                            ".sqd", ".sqi"));
  Bytes sqd, sqi;
  SquishLayout layout;
  SquishBaseBuilder().AddMessage().AddMessage().AddMessage().Build(&sqd, &sqi, &layout);
  PutFixed32At(sqd, kBaseNumMsgOffset, 4);  // one message more than the chain holds
  PutFixed32At(sqd, kBaseHighMsgOffset, 4);
  ASSERT_TRUE(WriteBytes(dir.File("msg/broken.SQD"), sqd));
  ASSERT_TRUE(WriteBytes(dir.File("msg/broken.SQI"), sqi));
  JamBaseBuilder jam;
  jam.AddMessage(1).AddMessage(2);
  ASSERT_TRUE(jam.WriteTo(dir.File("msg/jamarea")));
  ASSERT_TRUE(WriteTextFile(dir.File("config"),
                            "NetmailArea NETMAIL msg/netmail\n"
                            "EchoArea JAM.AREA msg/jamarea -b Jam\n"
                            "EchoArea MSG.AREA msg/msgarea -b msg\n"
                            "EchoArea PASS.AREA passthrough\n"
                            "EchoArea BROKEN msg/broken -b Squish\n"
                            "EchoAreaDefaults -b msg\n"
                            "EchoArea MSG.DEFAULT msg/msgdefault\n"
                            "BadArea BAD msg/bad -b squish\n"));
  RunOutcome run = RunIn(dir, {"--fidoconfig=config"});
  EXPECT_EQ(run.result.exitCode, 1);
  std::vector<std::string> lines = LinesWithoutRunTime(run.result.out);
  const std::vector<std::string> expected = {
      "Reading fidoconfig config..",
      "config: 2 *.MSG areas passed over, not JAM",  // the passthrough one is no base at all
      "Now working on: NETMAIL",
      "Now working on: JAM.AREA",
      "Now working on: BROKEN",
      "Expected messages (SQD.num_msg): 4",
      "Found messages   : 3",
      "Expected index records (SQD.num_msg): 4",
      "Found records in use : 3",
      "Now working on: BAD",
      "Can't open msg/bad.SQD!",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()), TotalsLines(7, 7, 0, 2, 4, 1));
  const nlohmann::json& areas = run.report["areas"];
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_EQ(areas[0]["format"], "squish");
  EXPECT_EQ(areas[1]["format"], "jam");
  EXPECT_EQ(areas[1]["files"]["jhr"], "msg/jamarea.JHR");
  EXPECT_EQ(areas[2]["files"]["sqd"], "msg/broken.SQD");
  EXPECT_EQ(areas[2]["files"]["sql"], "msg/broken.SQL");  // missing: the name formed
  EXPECT_EQ(areas[3]["files"]["sqd"], "msg/bad.SQD");
  EXPECT_EQ(run.report["sources"][0]["skippedAreas"], (nlohmann::json{{"squish", 0}, {"msg", 2}}));
}

// Base paths of both formats on one command line, and --format saying it.
TEST(SquishAreasTest, BasePathsAreJamOrSquishAsTheirFilesOrFormatSay) {
  TempDir dir;
  ASSERT_TRUE(SquishBaseBuilder().AddMessage().WriteTo(dir.File("sq"), nullptr, ".sqd", ".sqi"));
  JamBaseBuilder jam;
  jam.AddMessage(1);
  ASSERT_TRUE(jam.WriteTo(dir.File("jam")));
  RunOutcome run = RunIn(dir, {"sq", "jam", "sq.SQI"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.out;
  // sq.SQI is the base sq: the same base as the first, so it is checked once.
  ASSERT_EQ(run.report["areas"].size(), 2u);
  EXPECT_EQ(run.report["areas"][0]["format"], "squish");
  EXPECT_EQ(run.report["areas"][0]["basePath"], "sq");
  EXPECT_EQ(run.report["areas"][1]["format"], "jam");
  std::vector<std::string> shown = LinesWithoutRunTime(run.result.out);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "sq.SQI is the same base as sq, checked once"), shown.end())
      << run.result.out;

  RunOutcome forced = RunIn(dir, {"--format=squish", "jam"});
  EXPECT_EQ(forced.result.exitCode, 0);
  std::vector<std::string> lines = LinesWithoutRunTime(forced.result.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Can't open jam.SQD!"), lines.end());

  RunOutcome bad = RunIn(dir, {"--format=msg", "jam"});
  EXPECT_EQ(bad.result.exitCode, 254);
  EXPECT_NE(bad.result.err.find("invalid value for --format: 'msg'"), std::string::npos) << bad.result.err;
}

// A writer that holds Squish's lock (byte 0 of .SQD, as hpt takes it) past
// the wait leaves its area passed over with a notice, as for JAM.
TEST(SquishAreasTest, AnAreaBeingWrittenIsPassedOver) {
  TempDir dir;
  ASSERT_TRUE(SquishBaseBuilder().AddMessage().WriteTo(dir.File("busy")));
  ASSERT_TRUE(SquishBaseBuilder().AddMessage().WriteTo(dir.File("clean")));
  HeldFile writer(dir.File("busy.SQD"), Hold::kWritingLocked);
  ASSERT_TRUE(writer.held());
  RunOutcome run = RunIn(dir, {"--wait=0", "clean", "busy"});
  EXPECT_EQ(run.result.exitCode, 0);
  ASSERT_EQ(run.report["areas"].size(), 2u);
  EXPECT_EQ(Codes(run.report["areas"][0]), std::vector<std::string>{});
  EXPECT_EQ(run.report["areas"][0]["headersActive"], 1);
  EXPECT_EQ(Codes(run.report["areas"][1]), std::vector<std::string>{"area-busy (notice)"});
  EXPECT_EQ(run.report["areas"][1]["headersScanned"], 0);
  std::vector<std::string> lines = LinesWithoutRunTime(run.result.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Now working on: clean");
  EXPECT_EQ(lines[1], "Now working on: busy");
  EXPECT_EQ(lines[2].rfind("busy is being written (locked by ", 0), 0u) << lines[2];
}

// The screen's and the log's counters for Squish areas are those of JAM:
// the log holds the same lines as the plain output.
TEST(SquishAreasTest, LogHoldsWhatThePlainLinesShow) {
  TempDir dir;
  SquishBaseBuilder builder;
  builder.AddMessage().AddFree(64).AddMessage();
  Bytes sqd, sqi;
  SquishLayout layout;
  builder.Build(&sqd, &sqi, &layout);
  PutFixed32At(sqd, layout.messages[1] + kFramePrevOffset, 0);
  ASSERT_TRUE(WriteBytes(dir.File("area.SQD"), sqd));
  ASSERT_TRUE(WriteBytes(dir.File("area.SQI"), sqi));
  RunOutcome run = RunIn(dir, {"area"});
  EXPECT_EQ(run.result.exitCode, 1);
  std::vector<std::string> lines = LinesWithoutRunTime(run.result.out);
  std::vector<std::string> expected = {
      "Now working on: area",
      "Frame at offset " + std::to_string(layout.messages[1]) + " (message #2) has prev_frame 0,",
      "but the frame before it is at offset 256!"};
  std::vector<std::string> totals = TotalsLines(3, 2, 1, 1, 1, 1);
  std::vector<std::string> all = expected;
  all.insert(all.end(), totals.begin(), totals.end());
  EXPECT_EQ(lines, all);
  std::vector<std::string> log;
  for (const std::string& text : LogTexts(ReadFileText(dir.File("QUARVEL.LOG")))) {
    if (text != "Begin, QUARVEL" && text != "End, QUARVEL" && !IsRunTimeLine(text)) log.push_back(text);
  }
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace quarvel::testing
