// SPDX-License-Identifier: MIT
// The built program on Squish areas beside a writer that does not lock,
// and over many areas of both formats with --deep, where helpers check
// Squish areas ahead as they do JAM ones.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "squish/squish_format.h"
#include "squish_writer/squish_base_builder.h"
#include "support/host.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Lines_ = std::vector<std::string>;
constexpr double kRunLimitSeconds = 60;

Bytes Fixed32(std::uint32_t value) {
  Bytes bytes;
  AppendFixed32(bytes, value);
  return bytes;
}

// A writer that does not lock adds messages in bursts while the area is
// checked again and again, in smapi's order: the new frame at end_frame,
// the old last frame's link to it, its index record, then the base
// header's counts and ends. Every run reports the area as it stood between
// two messages, or that it kept changing; never an error.
TEST(SquishWritersRunTest, WriterThatDoesNotLockCausesNoFalseError) {
  TempDir dir;
  const std::string base = dir.File("busy");
  constexpr std::uint32_t kFirst = 20000;
  constexpr std::uint32_t kAdded = 600;
  // The base as the writer leaves it; the run starts from its first
  // kFirst messages.
  Bytes finalSqd;
  Bytes finalSqi;
  SquishLayout layout;
  {
    SquishBaseBuilder all;
    for (std::uint32_t n = 1; n <= kFirst + kAdded; ++n) all.AddMessage("Reader " + std::to_string(n % 97));
    all.Build(&finalSqd, &finalSqi, &layout);
    SquishBaseBuilder first;
    for (std::uint32_t n = 1; n <= kFirst; ++n) first.AddMessage("Reader " + std::to_string(n % 97));
    ASSERT_TRUE(first.WriteTo(base));
  }
  ASSERT_EQ(layout.messages.size(), kFirst + kAdded);
  auto frameEnd = [&](std::uint32_t n) {  // where message n's frame ends (n from 1)
    return n < layout.messages.size() ? layout.messages[n] : static_cast<std::uint32_t>(finalSqd.size());
  };
  const std::uint32_t firstUid = DecodeFixed32(&ReadBytes(base + ".SQD")[kBaseUidOffset]);

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    // Both files stay open, and each message's steps follow each other at
    // once, as a tosser writes them.
    std::fstream sqd(base + ".SQD", std::ios::in | std::ios::out | std::ios::binary);
    std::fstream sqi(base + ".SQI", std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
    ASSERT_TRUE(sqd.good() && sqi.good());
    Bytes header(finalSqd.begin(), finalSqd.begin() + kSquishBaseSize);
    auto write = [](std::fstream& file, std::uint64_t offset, const Bytes& bytes) {
      file.seekp(static_cast<std::streamoff>(offset));
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (std::uint32_t n = kFirst + 1; n <= kFirst + kAdded;) {
      for (int i = 0; i < 20 && n <= kFirst + kAdded; ++i, ++n) {
        const std::uint32_t at = layout.messages[n - 1];
        Bytes frame(finalSqd.begin() + at, finalSqd.begin() + frameEnd(n));
        PutFixed32At(frame, kFrameNextOffset, 0);  // the last frame, for now
        write(sqd, at, frame);
        write(sqd, layout.messages[n - 2] + kFrameNextOffset, Fixed32(at));
        PutFixed32At(header, kBaseNumMsgOffset, n);
        PutFixed32At(header, kBaseHighMsgOffset, n);
        PutFixed32At(header, kBaseUidOffset, firstUid + (n - kFirst));
        PutFixed32At(header, kBaseLastFrameOffset, at);
        PutFixed32At(header, kBaseEndFrameOffset, frameEnd(n));
        write(sqd, 0, header);
        sqd.flush();
        write(sqi, 12ull * (n - 1), Bytes(finalSqi.begin() + 12 * (n - 1), finalSqi.begin() + 12 * n));
        sqi.flush();
        ASSERT_TRUE(sqd.good() && sqi.good());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    writing = false;
  });
  int runs = 0;
  int changed = 0;
  while (writing || runs < 3) {
    std::vector<std::string> args = {"--plain", "--max-messages=0", base};
    if (runs % 2 == 1) args.insert(args.begin(), "--deep");
    ProgramResult run = RunQuarvel(args, {.cwd = dir.path(), .timeoutSeconds = kRunLimitSeconds});
    ++runs;
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    Lines_ lines = LinesWithoutRunTime(run.out);
    ASSERT_GE(lines.size(), 7u) << run.out;
    if (lines[1] == base + " changed while it was checked, passed over") {
      ++changed;
      EXPECT_EQ(lines.size(), 8u) << run.out;
    } else {
      EXPECT_EQ(lines.size(), 7u) << run.out;  // the heading and the totals
    }
    EXPECT_EQ(lines.back(), "Areas corrupt  : 0");
  }
  writer.join();
  // The writer's base is whole: the last run checked all of it.
  EXPECT_EQ(ReadBytes(base + ".SQD"), finalSqd);
  EXPECT_EQ(ReadBytes(base + ".SQI"), finalSqi);
  RecordProperty("runs", runs);
  RecordProperty("passedOverAsChanged", changed);
}

// Byte-built Squish areas, sound and damaged, for a run beside JAM areas.
std::vector<std::string> InstallSquishAreas(const std::string& dir) {
  std::vector<std::string> bases;
  auto add = [&](const std::string& name, const SquishBaseBuilder& builder, void (*damage)(Bytes&)) {
    Bytes sqd;
    Bytes sqi;
    builder.Build(&sqd, &sqi);
    if (damage != nullptr) damage(sqd);
    const std::string base = dir + "/" + name;
    if (!WriteBytes(base + ".SQD", sqd) || !WriteBytes(base + ".SQI", sqi)) return;
    bases.push_back(base);
  };
  SquishBaseBuilder clean;
  for (int n = 1; n <= 10; ++n) clean.AddMessage("Reader " + std::to_string(n));
  add("sq-clean", clean, nullptr);
  SquishBaseBuilder withFree = clean;
  withFree.AddFree(64).AddMessage("Last").AddFree(8);
  add("sq-free", withFree, nullptr);
  add("sq-count", clean, [](Bytes& sqd) { PutFixed32At(sqd, kBaseNumMsgOffset, 9); });
  add("sq-hash", clean, nullptr);
  add("sq-id", clean, [](Bytes& sqd) {
    std::uint32_t first = DecodeFixed32(&sqd[kBaseBeginFrameOffset]);
    PutFixed32At(sqd, DecodeFixed32(&sqd[first + kFrameNextOffset]), 0x12345678u);
  });
  SquishBaseBuilder large;
  for (int n = 1; n <= 30; ++n) large.AddMessage();
  add("sq-large", large, nullptr);
  // A wrong hash in one index record (the deep check's).
  if (!bases.empty()) {
    const std::string hashed = dir + "/sq-hash.SQI";
    Bytes sqi = ReadBytes(hashed);
    PutFixed32At(sqi, 12 * 3 + 8, 0x1234u);
    WriteBytes(hashed, sqi);
  }
  return bases;
}

// A run over many areas of both formats has helpers check areas of either
// ahead of their turn. What it prints, logs and reports must be what a run
// on one CPU (no helpers: one area after the other) does, findings,
// counters and fatal stop included.
TEST(SquishWritersRunTest, MixedAreasCheckedAheadGiveTheOutputOfARunOnOneCpu) {
  if (HostIsWindows()) GTEST_SKIP() << "Windows has no taskset";
  if (!fs::exists("/usr/bin/taskset")) QUARVEL_SKIP_FOR_MISSING_TOOL() << "no taskset to run on one CPU (Debian package util-linux)";
  TempDir dir;
  fs::create_directories(dir.File("fixtures"));
  std::vector<std::string> jam;
  for (const TestArea& area : CollectTestAreas(dir.File("fixtures"))) {
    fs::create_directories(dir.File("sources/" + area.name));
    jam.push_back(InstallArea(area, dir.File("sources/" + area.name)));
    ASSERT_FALSE(jam.back().empty()) << area.name;
  }
  fs::create_directories(dir.File("squish"));
  std::vector<std::string> squish = InstallSquishAreas(dir.File("squish"));
  ASSERT_EQ(squish.size(), 6u);
  // The formats in turn, each area twice over, so that helpers have areas
  // of both to take ahead.
  std::vector<std::string> bases;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::max(jam.size(), squish.size()); ++i) {
      if (i < jam.size()) bases.push_back(jam[i]);
      if (i < squish.size()) bases.push_back(squish[i]);
    }
  }

  struct Outcome {
    int exitCode;
    Lines_ out;
    Lines_ log;
    nlohmann::json report;
  };
  auto run = [&](bool oneCpu, const std::vector<std::string>& options) {
    std::vector<std::string> argv;
    if (oneCpu) argv = {"/usr/bin/taskset", "-c", "0", QUARVEL_BINARY};
    else argv = {QUARVEL_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--report=report.json");
    argv.insert(argv.end(), bases.begin(), bases.end());
    fs::remove(dir.File("QUARVEL.LOG"));
    fs::remove(dir.File("report.json"));
    ProgramResult result = RunProgram(argv, {.cwd = dir.path(), .timeoutSeconds = 120});
    EXPECT_FALSE(result.timedOut);
    Lines_ log = LogTexts(ReadFileText(dir.File("QUARVEL.LOG")));
    log.erase(std::remove_if(log.begin(), log.end(), IsRunTimeLine), log.end());
    nlohmann::json report = nlohmann::json::parse(ReadFileText(dir.File("report.json")));
    report.erase("started");
    report.erase("ended");
    return Outcome{result.exitCode, LinesWithoutRunTime(result.out), log, report};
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
    EXPECT_EQ(ahead.report, oneCpu.report);
    if (options.back() != "--max-messages=0") {
      EXPECT_EQ(ahead.exitCode, 254);
      continue;
    }
    // The Squish areas were checked, findings and all.
    EXPECT_EQ(ahead.exitCode, 1);
    const std::string text = nlohmann::json(ahead.out).dump();
    EXPECT_NE(text.find("Now working on: " + squish[4]), std::string::npos);
    std::set<std::string> codes;
    for (const nlohmann::json& area : ahead.report["areas"]) {
      for (const nlohmann::json& finding : area["findings"]) codes.insert(finding["code"].get<std::string>());
    }
    for (const char* code : {"squish-count-mismatch", "squish-bad-frame-id", "squish-hash-mismatch"}) {
      EXPECT_TRUE(codes.count(code)) << code;
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
