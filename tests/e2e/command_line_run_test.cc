// SPDX-License-Identifier: MIT
// The built program's command line at work: each option with its value after
// "=" and as the next argument, the short options, where the log goes, and
// which areas --area selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jam_writer/jam_base_builder.h"
#include "support/host.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;
using Lines_ = std::vector<std::string>;

class CommandLineRunTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args) {
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = 60;
    ProgramResult result = RunQuarvel(args, options);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  // An area of `messages` active messages; with `broken` its second header
  // has the first one's number.
  void WriteArea(const std::string& name, std::uint32_t messages = 3, bool broken = false) {
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= messages; ++n) builder.AddMessage(broken && n == 2 ? 1 : n);
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
  }

  // The "Now working on:" lines of a run's output.
  static Lines_ Headings(const std::string& out) {
    Lines_ headings;
    for (const std::string& line : Lines(out)) {
      if (line.rfind("Now working on: ", 0) == 0) headings.push_back(line.substr(16));
    }
    return headings;
  }

  TempDir dir_;
};

// Each option that takes a value does the same with "--opt=VALUE" as with
// "--opt VALUE": the same output, log, exit code and files written.
TEST_F(CommandLineRunTest, EveryValueOptionTakesItsValueInBothForms) {
  WriteArea("msg/one");
  WriteArea("msg/two", 5, /*broken=*/true);
  struct Case {
    const char* name;
    const char* value;
    int exitCode;
    const char* writes;  // a file the run writes, or ""
  };
  const Case cases[] = {
      {"--report", "r.json", 1, "r.json"},
      {"--max-messages", "4", 254, ""},
      {"--log", "other.log", 1, "other.log"},
      {"--area", "msg/one", 0, ""},
      {"--area", "!msg/two", 0, ""},
      {"--scan", "msg", 1, ""},
      {"--wait", "0", 1, ""},
      {"--format", "jam", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> base = {"--plain"};
    if (std::string(c.name) != "--scan") base.insert(base.end(), {"msg/one", "msg/two"});
    std::vector<std::string> joined = base;
    joined.push_back(std::string(c.name) + "=" + c.value);
    std::vector<std::string> separate = base;
    separate.insert(separate.end(), {c.name, c.value});

    std::string logFile = dir_.File(std::string(c.name) == "--log" ? c.writes : "QUARVEL.LOG");
    // One run: what it printed, its log and the file it wrote, the files
    // then removed for the next run.
    auto runOnce = [&](const std::vector<std::string>& args, std::string* log, std::string* written) {
      ProgramResult result = Run(args);
      *log = ReadFileText(logFile);
      *written = *c.writes ? ReadFileText(dir_.File(c.writes)) : "";
      fs::remove(logFile);
      if (*c.writes) fs::remove(dir_.File(c.writes));
      return result;
    };
    std::string firstLog, firstFile, secondLog, secondFile;
    fs::remove(logFile);
    ProgramResult first = runOnce(joined, &firstLog, &firstFile);
    ProgramResult second = runOnce(separate, &secondLog, &secondFile);

    EXPECT_EQ(first.exitCode, c.exitCode) << first.out << first.err;
    EXPECT_EQ(second.exitCode, c.exitCode) << second.out << second.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(LinesWithoutRunTime(first.out), LinesWithoutRunTime(second.out));
    EXPECT_EQ(LogTexts(firstLog).size(), LogTexts(secondLog).size());
    EXPECT_FALSE(LogTexts(firstLog).empty());
    if (*c.writes) {
      EXPECT_FALSE(firstFile.empty());
      EXPECT_FALSE(secondFile.empty());
    }
  }
}

TEST_F(CommandLineRunTest, ShortOptions) {
  WriteArea("area");
  ProgramResult help = Run({"-h"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, Run({"--help"}).out);
  EXPECT_NE(help.out.find("Usage: quarvel"), std::string::npos);

  ProgramResult version = Run({"-V"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "QUARVEL 1.00\n");

  ProgramResult quiet = Run({"-q", "area"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.out, Run({"--quiet", "area"}).out);

  // -v is no short option; a wrong one is refused like a wrong long one.
  ProgramResult wrong = Run({"-v", "area"});
  EXPECT_EQ(wrong.exitCode, 254);
  EXPECT_NE(wrong.err.find("unknown option: -v"), std::string::npos);
  EXPECT_NE(wrong.err.find("Usage: quarvel"), std::string::npos);
}

// The blank the old line would not take: a limit given as two arguments.
TEST_F(CommandLineRunTest, MessageLimitAsTwoArguments) {
  WriteArea("area", 6);
  ProgramResult result = Run({"--plain", "--max-messages", "5", "area"});
  EXPECT_EQ(result.exitCode, 254);
  // The stop as it always read, then the option that lifts it.
  EXPECT_EQ(Lines(result.out), (Lines_{"Now working on: area", "Cannot handle areas with more than 5 messages!",
                                        "Give --max-messages=N to raise the limit, 0 for none."}));
  EXPECT_EQ(Run({"--plain", "--max-messages", "6", "area"}).exitCode, 0);
}

TEST_F(CommandLineRunTest, LogGoesWhereItIsToldOrNowhere) {
  WriteArea("area");
  fs::create_directories(dir_.File("logs"));
  ProgramResult told = Run({"--plain", "--log=logs/q.log", "area"});
  EXPECT_EQ(told.exitCode, 0);
  EXPECT_EQ(told.err, "");
  EXPECT_FALSE(fs::exists(dir_.File("QUARVEL.LOG")));
  Lines_ logged = LogTexts(ReadFileText(dir_.File("logs/q.log")));
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged.front(), "Begin, QUARVEL");
  EXPECT_EQ(logged[1], "Now working on: area");
  EXPECT_EQ(logged.back(), "End, QUARVEL");

  // Appended to, as QUARVEL.LOG is.
  Run({"--plain", "--log", "logs/q.log", "area"});
  EXPECT_EQ(LogTexts(ReadFileText(dir_.File("logs/q.log"))).size(), 8u);

  ProgramResult none = Run({"--plain", "--no-log", "area"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(Lines(none.out).size(), 8u);
  EXPECT_FALSE(fs::exists(dir_.File("QUARVEL.LOG")));

  // A log the line names that cannot be written is said on standard error;
  // the run itself is the same.
  ProgramResult unwritable = Run({"--plain", "--log=no/such/dir/q.log", "area"});
  EXPECT_EQ(unwritable.exitCode, 0);
  EXPECT_EQ(Lines(unwritable.out).size(), 8u);
  EXPECT_EQ(unwritable.err, "quarvel: cannot write the log no/such/dir/q.log; the run goes on without it\n");
  EXPECT_FALSE(fs::exists(dir_.File("QUARVEL.LOG")));
}

TEST_F(CommandLineRunTest, AreaPatternsSelectByTag) {
  for (const char* name : {"msg/fido.local", "msg/fido.test", "msg/r20.sysop", "msg/R20.TEST", "msg/netmail"}) {
    WriteArea(name);
  }
  struct Case {
    std::vector<std::string> patterns;
    Lines_ checked;
  };
  const Case cases[] = {
      {{}, {"fido.local", "fido.test", "netmail", "r20.sysop", "R20.TEST"}},
      {{"--area=FIDO.*"}, {"fido.local", "fido.test"}},
      {{"--area=fido.*", "--area", "r20.*"}, {"fido.local", "fido.test", "r20.sysop", "R20.TEST"}},
      {{"--area=!*.test"}, {"fido.local", "netmail", "r20.sysop"}},
      {{"--area=r20.*", "--area=!*.test"}, {"r20.sysop"}},
      {{"--area=?etmail"}, {"netmail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.patterns));
    std::vector<std::string> args = {"--plain", "--scan=msg"};
    args.insert(args.end(), c.patterns.begin(), c.patterns.end());
    ProgramResult result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // The tag of a scanned area is its path below the directory; the scan
    // sorts by path, byte by byte.
    Lines_ sorted = c.checked;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Headings(result.out), sorted);
  }
  // A pattern that leaves no area: the stop of a source without areas.
  ProgramResult none = Run({"--plain", "--scan=msg", "--area=nothing"});
  EXPECT_EQ(none.exitCode, 254);
  EXPECT_EQ(Lines(none.out), (Lines_{"Scanning msg for JAM bases..", "No JAM areas found.."}));
}

// One base under two names, by a link to its directory, by hard links of its
// files, or by a second spelling of its path, is checked once, under the tag
// that came first; a copy is a base of its own.
TEST_F(CommandLineRunTest, TheSameBaseListedTwiceIsCheckedOnce) {
  WriteArea("msg/area", 3, /*broken=*/true);
  fs::create_directories(dir_.File("hard"));
  for (const char* ext : {".JHR", ".JDX", ".JDT"}) {
    fs::create_hard_link(dir_.File(std::string("msg/area") + ext), dir_.File(std::string("hard/area") + ext));
    fs::copy_file(dir_.File(std::string("msg/area") + ext), dir_.File(std::string("copy") + ext));
  }
  std::vector<std::string> args = {"--plain", "--report=r.json", "msg/area", "hard/area", "./msg/../msg/area", "copy"};
  Lines_ expected = {"hard/area is the same base as msg/area, checked once",
                     "./msg/../msg/area is the same base as msg/area, checked once"};
  // Symbolic links need rights on Windows that Wine does not give.
  if (!HostIsWindows()) {
    fs::create_directory_symlink("msg", dir_.File("linked"));
    args.push_back("linked/area");
    expected.push_back("linked/area is the same base as msg/area, checked once");
  }
  ProgramResult result = Run(args);
  EXPECT_EQ(result.exitCode, 1);
  Lines_ lines = Lines(result.out);
  ASSERT_GT(lines.size(), expected.size());
  EXPECT_EQ(Lines_(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(Headings(result.out), (Lines_{"msg/area", "copy"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Areas scanned  : 2"), lines.end());
  Lines_ logged = LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")));
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
  }
  nlohmann::json report = nlohmann::json::parse(ReadFileText(dir_.File("r.json")));
  ASSERT_EQ(report["areas"].size(), 2u);
  EXPECT_EQ(report["areas"][0]["tag"], "msg/area");
  EXPECT_EQ(report["areas"][1]["tag"], "copy");
}

}  // namespace
}  // namespace quarvel::testing
