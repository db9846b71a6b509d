// SPDX-License-Identifier: MIT
// The built program's --fix on damaged bases in a temporary directory: the
// byte-built faults, the example areas and the real bases Husky's tools
// damaged. Each mended base checks clean with --deep, keeps every intact
// message (as an independent reader finds them), and a second --fix leaves
// it alone; the backup holds the old files. Beside them: a clean area is not
// touched, a dry run changes nothing, a fix killed at any step is finished
// by the next run, a full disk abandons the fix with the base untouched, and
// a writer's lock is waited for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "platform/test_disk.h"
#include "support/example_files.h"
#include "support/damaged_bases.h"
#include "support/host.h"
#include "support/intact_messages.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

// Every file below `dir` with its bytes.
std::map<std::string, Bytes> Snapshot(const std::string& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// The findings of the report `path` as the intact-message reader needs them.
std::vector<Finding> ReportedChanges(const std::string& path) {
  std::vector<Finding> changes;
  std::ifstream in(path);
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  if (report.is_discarded()) {
    ADD_FAILURE() << "no report at " << path;
    return changes;
  }
  for (const auto& area : report["areas"]) {
    for (const auto& finding : area["findings"]) {
      if (finding["code"] != "renumbered-duplicate") continue;
      Finding f{FindingCode::kRenumberedDuplicate, Severity::kNotice, finding["offset"].get<std::uint32_t>(),
                std::nullopt, {}, {}, {}};
      changes.push_back(f);
    }
  }
  return changes;
}

bool HasLineStarting(const std::string& out, const std::string& start) {
  for (const std::string& line : Lines(out)) {
    if (line.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

class FixRunTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    std::vector<std::string> all{"--plain", "--no-log"};
    all.insert(all.end(), args.begin(), args.end());
    ProgramResult result = RunQuarvel(all, {.cwd = dir_.path(), .timeoutSeconds = 120, .env = env});
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  // Fixes the area at `base` (a path below the test's directory) and holds
  // it to the promises of a fix.
  void ExpectFixKeepsItsPromises(const std::string& base) {
    const Bytes oldJhr = ReadBytes(base + ".JHR");
    const Bytes oldJdx = ReadBytes(base + ".JDX");
    const Bytes oldJdt = ReadBytes(base + ".JDT");
    ProgramResult before = Run({"--deep", base});
    ASSERT_EQ(before.exitCode, 1) << "the base must have errors:\n" << before.out;

    ProgramResult fix = Run({"--fix", "--report=" + dir_.File("report.json"), base});
    EXPECT_EQ(fix.exitCode, 0) << fix.out;
    EXPECT_TRUE(HasLineStarting(fix.out, "Fix of " + base + " done")) << fix.out;
    EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 1")) << fix.out;

    ProgramResult after = Run({"--deep", base});
    EXPECT_EQ(after.exitCode, 0) << after.out;
    ExpectIntactKept(oldJhr, oldJdt.size(), ReadBytes(base + ".JHR"), ReportedChanges(dir_.File("report.json")));
    EXPECT_EQ(ReadBytes(base + ".JDT"), oldJdt);

    // The backup folder holds the old files as they were.
    const fs::path backup = fs::path(base).parent_path() / "quarvel-backup";
    ASSERT_TRUE(fs::is_directory(backup));
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(backup)) runs.push_back(entry.path());
    ASSERT_EQ(runs.size(), 1u);
    const std::string name = fs::path(base).filename().string();
    EXPECT_EQ(ReadBytes((runs[0] / (name + ".JHR")).string()), oldJhr);
    EXPECT_EQ(ReadBytes((runs[0] / (name + ".JDX")).string()), oldJdx);

    // A second fix finds nothing to do and writes nothing.
    const auto mended = Snapshot(dir_.path());
    ProgramResult again = Run({"--fix", base});
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_FALSE(HasLineStarting(again.out, "Fixed:")) << again.out;
    EXPECT_EQ(Snapshot(dir_.path()), mended);
  }

  TempDir dir_;
};

class FixDamageRunTest : public FixRunTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FixDamageRunTest, MendedBaseIsCleanKeepsItsMessagesAndIsLeftAloneAfter) {
  const DamageCase& c = GetParam();
  const std::string base = dir_.File("area");
  JamBaseBuilder builder;
  c.setup(builder);
  ASSERT_TRUE(builder.WriteTo(base));
  if (c.damage) c.damage(base, builder.HeaderOffsets());
  ExpectFixKeepsItsPromises(base);
}

INSTANTIATE_TEST_SUITE_P(Damage, FixDamageRunTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(FixRunTest, BrokenExampleAreaIsMended) {
  CopyExamples(dir_.path());
  ExpectFixKeepsItsPromises(dir_.File("broken"));
}

// What Husky's tools left behind: hpt's 25 stale bytes between headers,
// hptutil pack's wrong reply links and wrapped highwater.
TEST_F(FixRunTest, BasesHuskysToolsDamagedAreMended) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string husky = HuskySamplesDir();
  for (const char* sample : {"hpt-hk.jam.longname/hk.jam.longname", "hptutil-pack-hk.jam.talk/hk.jam.talk"}) {
    SCOPED_TRACE(sample);
    const fs::path from = fs::path(husky) / sample;
    ExpectFixKeepsItsPromises(
        CopySampleBase(from.string(), (fs::path(dir_.path()) / from.parent_path().filename()).string()));
  }
}

// What hptutil purge leaves (deleted headers with their index records
// blanked, live replies still naming them) is consistent: --fix finds no
// error and writes nothing.
TEST_F(FixRunTest, PurgedHuskyBaseIsLeftAsItIs) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string husky = HuskySamplesDir();
  for (const char* ext : {".jhr", ".jdx", ".jdt", ".jlr"}) {
    fs::copy_file(husky + "/hptutil-purge-hk.jam.talk/hk.jam.talk" + ext, dir_.File(std::string("talk") + ext));
    fs::permissions(dir_.File(std::string("talk") + ext), fs::perms::owner_write, fs::perm_options::add);
  }
  const auto before = Snapshot(dir_.path());
  ProgramResult fix = Run({"--fix", dir_.File("talk")});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 0")) << fix.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FixRunTest, PackedHuskyBaseGetsItsReplyLinksFromTheKludges) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string husky = HuskySamplesDir();
  for (const char* ext : {".jhr", ".jdx", ".jdt", ".jlr"}) {
    fs::copy_file(husky + "/hptutil-pack-hk.jam.talk/hk.jam.talk" + ext, dir_.File(std::string("talk") + ext));
    fs::permissions(dir_.File(std::string("talk") + ext), fs::perms::owner_write, fs::perm_options::add);
  }
  ProgramResult fix = Run({"--fix", dir_.File("talk")});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fixed: reply links rebuilt from MSGID and REPLY")) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fixed: highwater mark set to 400, was 4294967018.")) << fix.out;
  // The input of hptutil pack had 104 links between live messages, all
  // matching MSGID and REPLY: the mended base has them again.
  std::map<std::uint32_t, Bytes> msgIds;
  std::vector<IntactMessage> messages = ChainMessages(ReadBytes(dir_.File("talk.jhr")));
  auto subfield = [](const IntactMessage& m, std::uint16_t id) {
    for (std::size_t at = 0; at + 8 <= m.subfields.size();) {
      std::uint16_t lo = m.subfields[at] | (m.subfields[at + 1] << 8);
      std::uint32_t len = m.subfields[at + 4] | (m.subfields[at + 5] << 8) | (m.subfields[at + 6] << 16) |
                          (static_cast<std::uint32_t>(m.subfields[at + 7]) << 24);
      if (lo == id) return Bytes(m.subfields.begin() + at + 8, m.subfields.begin() + at + 8 + len);
      at += 8 + len;
    }
    return Bytes();
  };
  for (const IntactMessage& m : messages) msgIds[m.msgNum] = subfield(m, kSubfieldMsgId);
  int links = 0;
  for (const IntactMessage& m : messages) {
    std::uint32_t replyTo = m.fixed[24] | (m.fixed[25] << 8) | (m.fixed[26] << 16) | (m.fixed[27] << 24);
    if (replyTo == 0) continue;
    ++links;
    EXPECT_EQ(msgIds[replyTo], subfield(m, kSubfieldReplyId)) << "msgnum #" << m.msgNum;
  }
  EXPECT_EQ(links, 104);
}

TEST_F(FixRunTest, CleanAreaIsNotTouched) {
  JamBaseBuilder builder;
  Letters(builder, 1, 5);
  ASSERT_TRUE(builder.WriteTo(dir_.File("clean")));
  const auto before = Snapshot(dir_.path());
  ProgramResult fix = Run({"--fix", dir_.File("clean")});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 0")) << fix.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A run of many damaged areas (helpers make their fixes ready ahead of
// their turns) tells each fix in the areas' order and mends them all; two
// areas whose files share their names, backed up into one folder, go to two
// run folders and neither backup is lost.
TEST_F(FixRunTest, ManyAreasAreFixedEachInItsTurn) {
  std::vector<std::string> bases;
  std::map<std::string, Bytes> oldJhrs;
  for (const char* folder : {"a", "b"}) {
    fs::create_directory(dir_.File(folder));
    for (int i = 1; i <= 6; ++i) {
      const std::string base = dir_.File(std::string(folder) + "/area" + std::to_string(i));
      // Each area's bytes its own: b's hold one letter more than a's.
      JamBaseBuilder builder;
      Letters(builder, 1, 4 + i + (folder[0] == 'b' ? 1 : 0));
      builder.ActiveMsgs(1);
      ASSERT_TRUE(builder.WriteTo(base));
      bases.push_back(base);
      oldJhrs[base] = ReadBytes(base + ".JHR");
    }
  }
  std::vector<std::string> args{"--fix", "--backup=" + dir_.File("old")};
  args.insert(args.end(), bases.begin(), bases.end());
  ProgramResult fix = Run(args);
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 12")) << fix.out;
  std::vector<std::string> told;
  for (const std::string& line : Lines(fix.out)) {
    for (const std::string& base : bases) {
      if (line.rfind("Fix of " + base + " done", 0) == 0) told.push_back(base);
    }
  }
  EXPECT_EQ(told, bases);

  std::map<std::string, int> backedUp;  // an old .JHR's bytes, by area name, per run folder
  for (const auto& run : fs::directory_iterator(dir_.File("old"))) {
    for (const std::string& base : bases) {
      const fs::path copy = run.path() / (fs::path(base).filename().string() + ".JHR");
      if (fs::exists(copy) && ReadBytes(copy.string()) == oldJhrs[base]) ++backedUp[base];
    }
  }
  for (const std::string& base : bases) {
    EXPECT_EQ(backedUp[base], 1) << base;
    ProgramResult after = Run({"--deep", base});
    EXPECT_EQ(after.exitCode, 0) << after.out;
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".quarvel-new"), std::string::npos) << name;
    EXPECT_EQ(name.find(".QFJ"), std::string::npos) << name;
  }
}

// A fatal stop in one area ends a fix run there: the areas after it are not
// changed, though their fixes may have been made ready ahead, and nothing
// of those fixes is left behind.
TEST_F(FixRunTest, StopEndsTheRunBeforeTheLaterAreasAreChanged) {
  std::vector<std::string> bases;
  for (int i = 1; i <= 10; ++i) {
    const std::string base = dir_.File("area" + std::to_string(i));
    JamBaseBuilder builder;
    // The second area holds more messages than the run allows.
    Letters(builder, 1, i == 2 ? 9 : 3);
    builder.ActiveMsgs(1);
    ASSERT_TRUE(builder.WriteTo(base));
    bases.push_back(base);
  }
  const Bytes firstOld = ReadBytes(bases[0] + ".JHR");
  std::map<std::string, Bytes> laterOld;
  for (std::size_t i = 1; i < bases.size(); ++i) {
    for (const char* ext : {".JHR", ".JDX", ".JDT"}) laterOld[bases[i] + ext] = ReadBytes(bases[i] + ext);
  }
  std::vector<std::string> args{"--fix", "--max-messages=5"};
  args.insert(args.end(), bases.begin(), bases.end());
  ProgramResult fix = Run(args);
  EXPECT_EQ(fix.exitCode, 254) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fix of " + bases[0] + " done")) << fix.out;
  EXPECT_NE(ReadBytes(bases[0] + ".JHR"), firstOld);
  for (const auto& [file, bytes] : laterOld) EXPECT_EQ(ReadBytes(file), bytes) << file;
  // The backup holds the first area's files alone.
  std::vector<std::string> backedUp;
  for (const auto& entry : fs::recursive_directory_iterator(dir_.File("quarvel-backup"))) {
    if (entry.is_regular_file()) backedUp.push_back(entry.path().filename().string());
  }
  std::sort(backedUp.begin(), backedUp.end());
  EXPECT_EQ(backedUp, (std::vector<std::string>{"area1.JDX", "area1.JHR"}));
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".quarvel-new"), std::string::npos) << name;
    EXPECT_EQ(name.find(".QFJ"), std::string::npos) << name;
  }
}

TEST_F(FixRunTest, DryRunTellsTheChangesAndChangesNothing) {
  JamBaseBuilder builder;
  Letters(builder, 1, 5);
  builder.ActiveMsgs(9);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  const auto before = Snapshot(dir_.path());
  ProgramResult dry = Run({"--fix", "--dry-run", dir_.File("area")});
  EXPECT_EQ(dry.exitCode, 1) << dry.out;  // the errors are still there
  EXPECT_TRUE(HasLineStarting(dry.out, "Would fix: ActiveMsgs set to 5, was 9.")) << dry.out;
  EXPECT_TRUE(HasLineStarting(dry.out, "Fix of " + dir_.File("area") + " not made (dry run): 1 changes.")) << dry.out;
  // Nothing was put in place, so nothing counts as fixed.
  EXPECT_TRUE(HasLineStarting(dry.out, "Areas fixed    : 0")) << dry.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FixRunTest, BackupGoesWhereTheOptionSays) {
  JamBaseBuilder builder;
  Letters(builder, 1, 3);
  builder.ActiveMsgs(1);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  const Bytes oldJhr = ReadBytes(dir_.File("area.JHR"));
  ProgramResult fix = Run({"--fix", "--backup", dir_.File("old"), dir_.File("area")});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_FALSE(fs::exists(dir_.File("quarvel-backup")));
  ASSERT_TRUE(fs::is_directory(dir_.File("old")));
  const fs::path run = fs::directory_iterator(dir_.File("old"))->path();
  EXPECT_EQ(ReadBytes((run / "area.JHR").string()), oldJhr);
  // Named as the run names it: the folder given, then the run's own.
  EXPECT_TRUE(HasLineStarting(fix.out, dir_.File("old") + "/" + run.filename().string())) << fix.out;
}

TEST_F(FixRunTest, FixOptionsOnlyGoWithFix) {
  for (const char* option : {"--dry-run", "--backup=x"}) {
    ProgramResult run = Run({option, dir_.File("area")});
    EXPECT_EQ(run.exitCode, 254) << option;
  }
}

// A base the fix cannot mend (its texts are missing) is left as it was.
TEST_F(FixRunTest, AbandonedFixLeavesTheBaseAsItWas) {
  JamBaseBuilder builder;
  Letters(builder, 1, 3);
  builder.ActiveMsgs(7);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  fs::remove(dir_.File("area.JDT"));
  const auto before = Snapshot(dir_.path());
  ProgramResult fix = Run({"--fix", dir_.File("area")});
  EXPECT_EQ(fix.exitCode, 1) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fix of " + dir_.File("area") +
                                           " abandoned: there is no .JDT to hold the texts against")) << fix.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A base whose three files all change with a fix.
void WriteBaseWithStaleCounts(const std::string& base) {
  JamBaseBuilder builder;
  Letters(builder, 1, 6);
  builder.ActiveMsgs(2);
  ASSERT_TRUE(builder.WriteTo(base));
  Bytes jlr;
  for (std::uint32_t v : {0x1111u, 1u, 3u, 3u, 0x2222u, 2u, 678u, 900u}) AppendFixed32(jlr, v);
  ASSERT_TRUE(WriteBytes(base + ".JLR", jlr));
  Patch(base + ".JDX", [](Bytes& jdx) { jdx.insert(jdx.end(), 5, 0x55); });
}

// Killed at each step of its swap, a fix leaves the old base or the new one
// (or its journal); the next run with --fix leaves the new one, whole, and
// the backup holds the old files. The program ends itself at the step as a
// kill does, with no handler or cleanup run: SIGKILL on POSIX,
// TerminateProcess on Windows, exit code 137 on both.
TEST_F(FixRunTest, FixKilledAtEveryStepIsFinishedByTheNextRun) {
  const std::vector<std::string> exts{".JHR", ".JDX", ".JLR"};
  TempDir referenceDir;
  const std::string reference = referenceDir.File("area");
  WriteBaseWithStaleCounts(reference);
  std::map<std::string, Bytes> oldFiles, newFiles;
  for (const std::string& ext : exts) oldFiles[ext] = ReadBytes(reference + ext);
  ASSERT_EQ(RunQuarvel({"--plain", "--no-log", "--fix", reference}, {.cwd = referenceDir.path()}).exitCode, 0);
  for (const std::string& ext : exts) newFiles[ext] = ReadBytes(reference + ext);
  for (const std::string& ext : exts) ASSERT_NE(oldFiles[ext], newFiles[ext]) << ext;

  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    TempDir stepDir;
    const std::string base = stepDir.File("area");
    WriteBaseWithStaleCounts(base);
    ProgramResult killed = RunQuarvel({"--plain", "--no-log", "--fix", base},
                                      {.cwd = stepDir.path(), .env = {{"QUARVEL_TEST_FIX_STOP_AT", std::to_string(step)}}});
    EXPECT_EQ(killed.exitCode, 128 + 9) << killed.out;
    if (!fs::exists(base + ".QFJ")) {
      bool allOld = true, allNew = true;
      for (const std::string& ext : exts) {
        allOld = allOld && ReadBytes(base + ext) == oldFiles[ext];
        allNew = allNew && ReadBytes(base + ext) == newFiles[ext];
      }
      EXPECT_TRUE(allOld || allNew) << "without a journal the base is a mix";
    }
    ProgramResult next = RunQuarvel({"--plain", "--no-log", "--fix", base}, {.cwd = stepDir.path()});
    EXPECT_EQ(next.exitCode, 0) << next.out;
    for (const std::string& ext : exts) EXPECT_EQ(ReadBytes(base + ext), newFiles[ext]) << ext;
    EXPECT_FALSE(fs::exists(base + ".QFJ"));
    bool backedUp = false;
    for (const auto& entry : fs::recursive_directory_iterator(stepDir.path())) {
      std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".quarvel-new"), std::string::npos) << name << " is left over";
      if (name == "area.JHR" && entry.path().parent_path().parent_path().filename() == "quarvel-backup") {
        backedUp = backedUp || (ReadBytes(entry.path().string()) == oldFiles[".JHR"] &&
                                ReadBytes((entry.path().parent_path() / "area.JLR").string()) == oldFiles[".JLR"]);
      }
    }
    EXPECT_TRUE(backedUp) << "no backup holds the old files";
  }
}

// A base of 800 messages, its .JHR over 100 KiB, whose ActiveMsgs is wrong:
// its new .JHR and .JDX are as long as the old ones.
void WriteLargeBaseWithAStaleCount(const std::string& base) {
  JamBaseBuilder builder;
  for (std::uint32_t n = 1; n <= 800; ++n) builder.Add(Letter(n, "Somebody With A Long Name"));
  builder.ActiveMsgs(3);
  ASSERT_TRUE(builder.WriteTo(base));
}

// A disk that fills while the new files are written (here: a limit on the
// size of files the run may write): nothing is replaced, the new files go.
TEST_F(FixRunTest, FullDiskAbandonsTheFixAndLeavesTheBaseAsItWas) {
  if (HostIsWindows()) GTEST_SKIP() << "the file size limit is a POSIX shell's; the disk that fills is tested below";
  ASSERT_NO_FATAL_FAILURE(WriteLargeBaseWithAStaleCount(dir_.File("area")));
  ASSERT_GT(fs::file_size(dir_.File("area.JHR")), 100u * 1024);
  const auto before = Snapshot(dir_.path());
  // 100 blocks of 512 bytes; past them a write fails with EFBIG, as on a
  // full disk with ENOSPC.
  ProgramResult fix = RunProgram({"/bin/sh", "-c", "ulimit -f 100; trap '' XFSZ; exec \"$0\" \"$@\"", QUARVEL_BINARY,
                                  "--plain", "--no-log", "--fix", dir_.File("area")},
                                 {.cwd = dir_.path(), .timeoutSeconds = 60});
  EXPECT_EQ(fix.exitCode, 1) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fix of " + dir_.File("area") + " abandoned: cannot write " +
                                           dir_.File("area.JHR.quarvel-new")))
      << fix.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A disk with room for only part of a fix, on every system (the room the
// program is given through kTestDiskRoomVariable): wherever it runs out, in
// the new files, the backup or the journal, the fix is given up, nothing is
// replaced, and what the fix wrote is gone again.
TEST_F(FixRunTest, DiskThatFillsBeforeTheSwapLeavesTheBaseAsItWas) {
  ASSERT_NO_FATAL_FAILURE(WriteLargeBaseWithAStaleCount(dir_.File("area")));
  // The fix changes ActiveMsgs only: its new files are as long as the old.
  const std::uint64_t jhr = fs::file_size(dir_.File("area.JHR"));
  const std::uint64_t jdx = fs::file_size(dir_.File("area.JDX"));
  ASSERT_GT(jhr, 100u * 1024);
  const auto before = Snapshot(dir_.path());
  struct Case {
    const char* where;
    std::uint64_t room;
    std::string reason;
  };
  const Case cases[] = {
      {"the new index", 100, "cannot write " + dir_.File("area.JDX.quarvel-new")},
      {"the new headers", jdx + 50 * 1024, "cannot write " + dir_.File("area.JHR.quarvel-new")},
      {"the backup", 2 * jdx + jhr + 1000, "cannot back up " + dir_.File("area.JHR")},
      {"the journal", 2 * (jdx + jhr) + 10, "cannot write the journal " + dir_.File("area.QFJ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ProgramResult fix = Run({"--fix", dir_.File("area")}, {{platform::kTestDiskRoomVariable, std::to_string(c.room)}});
    EXPECT_EQ(fix.exitCode, 1) << fix.out;
    EXPECT_TRUE(HasLineStarting(fix.out, "Fix of " + dir_.File("area") + " abandoned: " + c.reason +
                                             ": " + std::strerror(ENOSPC)))
        << fix.out;
    EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 0")) << fix.out;
    EXPECT_EQ(Snapshot(dir_.path()), before);
  }
  // With room for all of it the same fix is made.
  ProgramResult fix = Run({"--fix", dir_.File("area")}, {{platform::kTestDiskRoomVariable, std::to_string(3 * (jdx + jhr))}});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Areas fixed    : 1")) << fix.out;
}

// A fix waits for a JAM writer's lock like a writer: held for a moment, the
// fix goes on after it; held longer than --wait, the area is passed over.
TEST_F(FixRunTest, FixWaitsForAWritersLock) {
  JamBaseBuilder builder;
  Letters(builder, 1, 3);
  builder.ActiveMsgs(5);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  const auto before = Snapshot(dir_.path());
  {
    HeldFile writer(dir_.File("area.JHR"), Hold::kWritingLocked);
    ASSERT_TRUE(writer.held());
    ProgramResult busy = Run({"--fix", "--wait=0", dir_.File("area")});
    EXPECT_EQ(busy.exitCode, 0) << busy.out;
    EXPECT_TRUE(HasLineStarting(busy.out, dir_.File("area") + " is being written")) << busy.out;
    EXPECT_EQ(Snapshot(dir_.path()), before);
  }
  ProgramResult fix = Run({"--fix", "--wait=0", dir_.File("area")});
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  EXPECT_TRUE(HasLineStarting(fix.out, "Fixed: ActiveMsgs set to 3, was 5.")) << fix.out;
}

// A writer that locks as JAM asks cannot take the lock while a fix holds
// it (here paused with its journal written), and takes it once the fix is
// done.
TEST_F(FixRunTest, WriterWaitsForTheFixsLock) {
  JamBaseBuilder builder;
  Letters(builder, 1, 3);
  builder.ActiveMsgs(5);
  ASSERT_TRUE(builder.WriteTo(dir_.File("area")));
  ProgramResult fix;
  std::thread run([&] { fix = Run({"--fix", dir_.File("area")}, {{"QUARVEL_TEST_FIX_PAUSE_AT", "4"}}); });
  bool journalSeen = false;
  for (int i = 0; i < 400 && !journalSeen; ++i) {
    journalSeen = fs::exists(dir_.File("area.QFJ"));
    if (!journalSeen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(journalSeen);
  if (journalSeen) {
    HeldFile writer(dir_.File("area.JHR"), Hold::kWritingLocked);
    EXPECT_FALSE(writer.held()) << "a writer got the lock while the fix held it";
  }
  run.join();
  EXPECT_EQ(fix.exitCode, 0) << fix.out;
  HeldFile writer(dir_.File("area.JHR"), Hold::kWritingLocked);
  EXPECT_TRUE(writer.held());
}

}  // namespace
}  // namespace quarvel::testing
