// SPDX-License-Identifier: MIT
// The built program beside writers: one that holds JAM's lock on byte 0 of
// .JHR while it writes (another process: this test binary run again), one
// that writes without locking, and a base whose writer left bytes between
// two headers (hpt, from Husky's sample bases).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "jam/jam_format.h"
#include "jam_writer/jam_base_builder.h"
#include "support/host.h"
#include "support/missing_tool.h"
#include "support/report_schema.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

using Json = nlohmann::json;
constexpr double kRunLimitSeconds = 60;

// The holder's part: the base to lock, set in the environment of the child.
constexpr const char* kHolderBase = "QUARVEL_LOCK_HOLDER_BASE";

// Five messages, the fixed header already counting a sixth: a writer that
// raised ActiveMsgs first and is about to add the message.
std::string WriteBaseBeingWritten(const TempDir& dir) {
  std::string base = dir.File("area");
  JamBaseBuilder builder;
  for (std::uint32_t n = 1; n <= 5; ++n) builder.AddMessage(n);
  builder.ActiveMsgs(6);
  EXPECT_TRUE(builder.WriteTo(base));
  return base;
}

// In the child: takes JAM's lock as a tosser does, says so by writing
// base.held with its process id, holds it two seconds, writes message 6
// (header and index record) under it, and lets go by ending.
void HoldTheLockAndWrite(const std::string& base) {
  HeldFile jhr(base + ".JHR", Hold::kWritingLocked);
  if (!jhr.held()) std::_Exit(3);
  std::string pid = std::to_string(CurrentProcessId());
  if (!WriteBytes(base + ".held", Bytes(pid.begin(), pid.end()))) std::_Exit(4);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::uint32_t end = static_cast<std::uint32_t>(std::filesystem::file_size(base + ".JHR"));
  MessageSpec message;
  message.msgNum = 6;
  if (!jhr.Append(EncodeMessageHeader(message))) std::_Exit(5);
  Bytes jdx = ReadBytes(base + ".JDX");
  AppendFixed32(jdx, 0x12345678u);
  AppendFixed32(jdx, end);
  if (!WriteBytes(base + ".JDX", jdx)) std::_Exit(6);
  std::_Exit(0);
}

// Writes `bytes` over the start of the file, as a writer rewrites the
// fixed header: in place, the rest of the file left as it is.
bool WriteInPlace(const std::string& path, const Bytes& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

class LockHolder {
 public:
  // Starts this test binary running `test` as the holder of `base`'s lock
  // and waits until it holds it.
  LockHolder(const std::string& test, const std::string& base) : base_(base) {
    thread_ = std::thread([this, test] {
      result_ = RunProgram({SelfPath(), "--gtest_filter=" + test},
                           {.timeoutSeconds = kRunLimitSeconds, .env = {{kHolderBase, base_}}});
    });
    for (int i = 0; i < 1000 && !std::filesystem::exists(base_ + ".held"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The file is written whole a moment after it appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Bytes pid = ReadBytes(base_ + ".held");
    pid_ = std::string(pid.begin(), pid.end());
  }
  ~LockHolder() { Join(); }
  const ProgramResult& Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }
  const std::string& pid() const { return pid_; }

 private:
  std::string base_;
  std::thread thread_;
  ProgramResult result_;
  std::string pid_;
};

std::string Locker(const std::string& pid) { return HostIsWindows() ? "another process" : "process " + pid; }

TEST(JamLockRunTest, WriterHoldingTheLockIsWaitedForThenTheAreaIsChecked) {
  if (const char* base = std::getenv(kHolderBase)) HoldTheLockAndWrite(base);
  TempDir dir;
  std::string base = WriteBaseBeingWritten(dir);
  LockHolder holder("JamLockRunTest.WriterHoldingTheLockIsWaitedForThenTheAreaIsChecked", base);
  ASSERT_FALSE(holder.pid().empty()) << "the holder did not take the lock";
  ProgramResult run = RunQuarvel({"--plain", "--report=" + dir.File("report.json"), base},
                                 {.cwd = dir.path(), .timeoutSeconds = kRunLimitSeconds});
  EXPECT_EQ(holder.Join().exitCode, 0) << holder.Join().out;
  ASSERT_FALSE(run.timedOut);
  // Read before the holder wrote message 6, the area had shown the count of
  // a sixth message that was not there yet.
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> expected = {"Now working on: " + base};
  for (const std::string& line : TotalsLines(6, 6, 0, 0, 1, 0)) expected.push_back(line);
  EXPECT_EQ(LinesWithoutRunTime(run.out), expected);
}

TEST(JamLockRunTest, WriterHoldingTheLockWithoutWaitingIsAreaBusy) {
  if (const char* base = std::getenv(kHolderBase)) HoldTheLockAndWrite(base);
  TempDir dir;
  std::string base = WriteBaseBeingWritten(dir);
  LockHolder holder("JamLockRunTest.WriterHoldingTheLockWithoutWaitingIsAreaBusy", base);
  ASSERT_FALSE(holder.pid().empty()) << "the holder did not take the lock";
  std::string report = dir.File("report.json");
  ProgramResult run = RunQuarvel({"--plain", "--wait=0", "--report=" + report, "--", base},
                                 {.cwd = dir.path(), .timeoutSeconds = kRunLimitSeconds});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(holder.Join().exitCode, 0) << holder.Join().out;
  const std::string notice = base + " is being written (locked by " + Locker(holder.pid()) + "), passed over";
  // A notice: the area is not called corrupt, and the exit code stays 0.
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> expected = {"Now working on: " + base, notice};
  for (const std::string& line : TotalsLines(0, 0, 0, 0, 1, 0)) expected.push_back(line);
  EXPECT_EQ(LinesWithoutRunTime(run.out), expected);
  std::vector<std::string> logged = LogTexts(ReadFileText(dir.File("QUARVEL.LOG")));
  EXPECT_NE(std::find(logged.begin(), logged.end(), notice), logged.end());
  Json json = Json::parse(ReadFileText(report), nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  ASSERT_EQ(json["areas"].size(), 1u);
  const Json& finding = json["areas"][0]["findings"][0];
  EXPECT_EQ(finding["code"], "area-busy");
  EXPECT_EQ(finding["severity"], "notice");
  EXPECT_EQ(finding["lines"], Json::array({notice}));
  EXPECT_EQ(finding["values"]["pid"], HostIsWindows() ? 0 : std::stoll(holder.pid()));
  EXPECT_EQ(json["exitCode"], 0);
  if (!SchemaValidatorPython().empty()) EXPECT_EQ(ValidateReports({report}), "");
}

// A writer that does not lock appends whole messages in bursts while the
// area is checked again and again: every run reports the area as it stood
// between two bursts, or that it kept changing; never an error.
TEST(JamLockRunTest, WriterThatDoesNotLockCausesNoFalseError) {
  TempDir dir;
  std::string base = dir.File("busy");
  constexpr std::uint32_t kFirst = 20000;
  {
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= kFirst; ++n) builder.AddMessage(n);
    ASSERT_TRUE(builder.WriteTo(base));
  }
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    std::uint32_t next = kFirst + 1;
    for (int burst = 0; burst < 40; ++burst) {
      for (int i = 0; i < 25; ++i, ++next) {
        // A tosser's steps: the header, its index record, the count.
        std::uint32_t end = static_cast<std::uint32_t>(std::filesystem::file_size(base + ".JHR"));
        HeldFile jhr(base + ".JHR", Hold::kWritingSharingAll);
        MessageSpec message;
        message.msgNum = next;
        Bytes header = EncodeMessageHeader(message);
        ASSERT_TRUE(jhr.Append(header));
        HeldFile jdx(base + ".JDX", Hold::kWritingSharingAll);
        Bytes record;
        AppendFixed32(record, 0x12345678u);
        AppendFixed32(record, end);
        ASSERT_TRUE(jdx.Append(record));
        Bytes fixed = EncodeFixedHeader(1, next);
        PutFixed32At(fixed, 8, next);  // ModCounter
        ASSERT_TRUE(WriteInPlace(base + ".JHR", fixed));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    writing = false;
  });
  int runs = 0, changed = 0;
  while (writing || runs < 3) {
    ProgramResult run =
        RunQuarvel({"--plain", "--max-messages=0", base}, {.cwd = dir.path(), .timeoutSeconds = kRunLimitSeconds});
    ++runs;
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = LinesWithoutRunTime(run.out);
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
  RecordProperty("runs", runs);
  RecordProperty("passedOverAsChanged", changed);
}

// hpt's rewritten headers (Husky's sample hpt-hk.jam.longname): 25 bytes
// left twice between headers. The standard check stops at the first gap as
// it always has; --deep names both gaps and checks the two headers after
// them, so that every one of the 369 headers is checked and every index
// record finds its header.
TEST(JamLockRunTest, HptBaseWithGapsBetweenHeadersIsCheckedWhole) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  std::string base = HuskySamplesDir() + "/hpt-hk.jam.longname/hk.jam.longname";
  // The bytes first: no signature at either gap, one 25 bytes on.
  Bytes jhr = ReadBytes(base + ".jhr");
  ASSERT_EQ(jhr.size(), 108224u);
  for (std::size_t gap : {107722u, 107973u}) {
    EXPECT_FALSE(IsJamSignature(&jhr[gap])) << gap;
    EXPECT_TRUE(IsJamSignature(&jhr[gap + 25])) << gap;
    EXPECT_EQ(std::string(jhr.begin() + gap, jhr.begin() + gap + 25), std::string("\0\0\0hpt/lnx 1.9 2024-03-02", 25));
  }
  TempDir dir;
  std::string report = dir.File("report.json");
  ProgramResult run = RunQuarvel({"--plain", "--deep", "--report=" + report, base},
                                 {.cwd = dir.path(), .timeoutSeconds = kRunLimitSeconds});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  std::vector<std::string> expected = {"Now working on: " + base,
                                       "Invalid JAM signature found!",
                                       "Expected active (JHR.ActiveMsgs): 369",
                                       "Found active   : 367",
                                       "A gap of 25 bytes between headers at offset 107722;",
                                       "the chain goes on at offset 107747, headers found after it: 1",
                                       "A gap of 25 bytes between headers at offset 107973;",
                                       "the chain goes on at offset 107998, headers found after it: 1"};
  for (const std::string& line : TotalsLines(367, 367, 0, 2, 1, 1)) expected.push_back(line);
  EXPECT_EQ(LinesWithoutRunTime(run.out), expected);
  Json json = Json::parse(ReadFileText(report), nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  const Json& findings = json["areas"][0]["findings"];
  ASSERT_EQ(findings.size(), 4u);
  std::uint64_t walked = json["areas"][0]["headersScanned"].get<std::uint64_t>();
  for (int i : {2, 3}) {
    EXPECT_EQ(findings[i]["code"], "header-gap");
    EXPECT_EQ(findings[i]["values"]["bytes"], 25);
    walked += findings[i]["values"]["headers"].get<std::uint64_t>();
  }
  EXPECT_EQ(findings[2]["values"]["at"], 107722);
  EXPECT_EQ(findings[3]["values"]["nextOffset"], 107998);
  EXPECT_EQ(walked, 369u);
  if (!SchemaValidatorPython().empty()) EXPECT_EQ(ValidateReports({report}), "");
}

}  // namespace
}  // namespace quarvel::testing
