// SPDX-License-Identifier: MIT
// A quiet run (for cron, which mails whatever a job prints) is never silent
// about what it did not check: areas that could not be opened, lines of a
// source it could not understand and the areas a source lists that are not
// JAM are printed even when nothing else is wrong. The exit code stays that
// of the check: an area that cannot be opened is no error.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/host.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Lines_ = std::vector<std::string>;

class QuietRunTest : public ::testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> args) {
    ProgramOptions options{.cwd = dir_.path(), .timeoutSeconds = 60, .unsetEnv = {"FIDOCONFIG", "CMCONFIGFILE"}};
    ProgramResult result = RunQuarvel(args, options);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  // A clean base of `messages` messages; with `dupe` its second message has
  // the first one's number (two errors).
  void MakeBase(const std::string& name, std::uint32_t messages = 2, bool dupe = false) {
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= messages; ++n) builder.AddMessage(dupe && n == 2 ? 1 : n);
    ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
  }

  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    std::FILE* file = std::fopen(dir_.File(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  TempDir dir_;
};

// A fidoconfig whose JAM areas are clean apart from one whose base is gone
// and one without its index, with a line it cannot understand, two Squish
// areas whose bases are gone and one *.MSG area; and a CrashMail prefs file
// with an *.MSG area.
class QuietRunWithGapsTest : public QuietRunTest {
 protected:
  void SetUp() override {
    MakeBase("msg/clean");
    MakeBase("msg/noindex");
    fs::remove(dir_.File("msg/noindex.JDX"));
    Write("config",
          "EchoArea CLEAN msg/clean -b Jam\n"
          "EchoArea GONE msg/gone -b Jam\n"
          "EchoArea NOINDEX msg/noindex -b Jam\n"
          "EchoArea SQ.ONE msg/sq1 -b Squish\n"
          "EchoArea SQ.TWO msg/sq2\n"
          "EchoArea FILES msg/files -b Msg\n"
          "EchoArea HALF nopath -b Jam\n");
    Write("cm.prefs",
          "AREA NET 2:200/1 MSG msg/net\n"
          "AREA CLEAN2 2:200/1 JAM msg/clean\n");
  }

  // The Squish areas are checked, and their bases are not there.
  const Lines_ notChecked_ = {
      "config:7: EchoArea HALF without a base path (one with / or \\), line passed over",
      "config: 1 *.MSG area passed over, not JAM",
      "cm.prefs: 1 *.MSG area passed over, not JAM",
      "Now working on: GONE",
      "Can't open msg/gone.JHR!",
      "Now working on: NOINDEX",
      "Can't open msg/noindex.JDX?!",
      "Now working on: SQ.ONE",
      "Can't open msg/sq1.SQD!",
      "Now working on: SQ.TWO",
      "Can't open msg/sq2.SQD!",
  };
};

TEST_F(QuietRunWithGapsTest, EverythingNotCheckedIsPrintedInAnOtherwiseCleanRun) {
  ProgramResult quiet = Run({"--quiet", "--fidoconfig=config", "--crashmail-prefs=cm.prefs", "--report=r.json"});
  EXPECT_EQ(quiet.exitCode, 0);  // what could not be opened is no error
  EXPECT_EQ(Lines(quiet.out), notChecked_);
  EXPECT_EQ(quiet.err, "");

  // The report counts what each source passed over.
  std::ifstream in(dir_.File("r.json"));
  Json report = Json::parse(in);
  ASSERT_EQ(report["sources"].size(), 2u);
  EXPECT_EQ(report["sources"][0]["skippedAreas"], (Json{{"squish", 0}, {"msg", 1}}));
  EXPECT_EQ(report["sources"][1]["skippedAreas"], (Json{{"squish", 0}, {"msg", 1}}));
  EXPECT_EQ(report["source"], report["sources"][0]);
  EXPECT_EQ(report["exitCode"], 0);

  // The same lines stand in a plain run and in the log, in the same order.
  ProgramResult plain = Run({"--plain", "--fidoconfig=config", "--crashmail-prefs=cm.prefs"});
  Lines_ shown = Lines(plain.out);
  std::size_t at = 0;
  for (const std::string& line : notChecked_) {
    auto found = std::find(shown.begin() + static_cast<long>(at), shown.end(), line);
    ASSERT_NE(found, shown.end()) << line;
    at = static_cast<std::size_t>(found - shown.begin());
  }
  Lines_ logged = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
  for (const std::string& line : notChecked_) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
  }
}

// With errors as well, the quiet run prints what it always did, with the
// lines about the sources in their place before the areas.
TEST_F(QuietRunWithGapsTest, WithErrorsTheNotCheckedLinesStandInTheirPlace) {
  MakeBase("msg/clean", 2, /*dupe=*/true);
  ProgramResult quiet = Run({"--quiet", "--fidoconfig=config", "--crashmail-prefs=cm.prefs"});
  EXPECT_EQ(quiet.exitCode, 1);
  Lines_ lines = Lines(quiet.out);
  ASSERT_GT(lines.size(), notChecked_.size());
  EXPECT_EQ(Lines_(lines.begin(), lines.begin() + 3), Lines_(notChecked_.begin(), notChecked_.begin() + 3));
  EXPECT_EQ(lines[3], "Now working on: CLEAN");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Can't open msg/gone.JHR!"), lines.end());
  // CLEAN2 of the prefs file is CLEAN's base: checked once, under CLEAN.
  EXPECT_EQ(lines.back(), "Areas corrupt  : 1");
}

TEST_F(QuietRunTest, ARunInWhichNoAreaOpensSaysSoForEachArea) {
  // A prefs file that points at a directory that has moved.
  Write("cm.prefs",
        "AREA ONE 2:200/1 JAM moved/one\n"
        "AREA TWO 2:200/1 JAM moved/two\n"
        "AREA THREE 2:200/1 JAM moved/three\n");
  ProgramResult quiet = Run({"-q", "--crashmail-prefs=cm.prefs"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(Lines(quiet.out), (Lines_{"Now working on: ONE", "Can't open moved/one.JHR!", "Now working on: TWO",
                                      "Can't open moved/two.JHR!", "Now working on: THREE",
                                      "Can't open moved/three.JHR!"}));
}

// A source with nothing but areas that are not JAM stops as before, and the
// quiet run says why.
TEST_F(QuietRunTest, ASourceWithOnlyAreasThatAreNotJam) {
  Write("config", "EchoArea FILES1 msg/files1 -b msg\nEchoArea FILES msg/files -b msg\n");
  ProgramResult quiet = Run({"--quiet", "--fidoconfig=config"});
  EXPECT_EQ(quiet.exitCode, 254);
  EXPECT_EQ(Lines(quiet.out), (Lines_{"config: 2 *.MSG areas passed over, not JAM", "No JAM areas found.."}));
}

// Areas that --area leaves out are neither checked nor counted as passed over.
TEST_F(QuietRunTest, AreasLeftOutByTagAreNotCounted) {
  MakeBase("msg/keep");
  Write("config", "EchoArea KEEP msg/keep -b Jam\nEchoArea SQ msg/sq -b msg\nEchoArea OTHER.SQ msg/osq -b msg\n");
  ProgramResult quiet = Run({"--quiet", "--fidoconfig=config", "--area=!other.*"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(Lines(quiet.out), Lines_{"config: 1 *.MSG area passed over, not JAM"});
  ProgramResult none = Run({"--quiet", "--fidoconfig=config", "--area=keep"});
  EXPECT_EQ(none.out, "");
}

// An area a writer holds locked past the wait is passed over with its
// notice, which a quiet run prints; the exit code stays 0.
TEST_F(QuietRunTest, AnAreaBeingWrittenIsPrinted) {
  MakeBase("msg/busy");
  MakeBase("msg/clean");
  HeldFile writer(dir_.File("msg/busy.JHR"), Hold::kWritingLocked);
  ASSERT_TRUE(writer.held());
  ProgramResult quiet = Run({"--quiet", "--wait=0", "msg/clean", "msg/busy"});
  EXPECT_EQ(quiet.exitCode, 0);
  Lines_ lines = Lines(quiet.out);
  ASSERT_EQ(lines.size(), 2u) << quiet.out;
  EXPECT_EQ(lines[0], "Now working on: msg/busy");
  EXPECT_EQ(lines[1].rfind("msg/busy is being written (locked by ", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace quarvel::testing
