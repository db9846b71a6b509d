// SPDX-License-Identifier: MIT
// The built program on files it must only read: the same findings when the
// bases and their directory are read-only, not a byte or a time stamp of a
// base or a configuration file changed, and no base or configuration file
// ever opened for writing. Special files in the place of an area's files or
// of a configuration file, looping links and very long paths give their
// message and never a hang; so do files that other programs hold open.
// Every run has a hard time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "support/file_snapshot.h"
#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"
#include "support/test_areas.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kRunLimitSeconds = 20;

// Makes the directory `path`; false when it cannot be made.
bool MakeDir(const std::string& path) {
  std::error_code error;
  return fs::create_directory(path, error);
}

// Gives `path` exactly the permission bits `mode` (on Windows: read-only
// unless the owner may write).
bool SetMode(const std::string& path, fs::perms mode) {
  std::error_code error;
  fs::permissions(path, mode, fs::perm_options::replace, error);
  return !error;
}

constexpr fs::perms kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadOnlyDir = kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

ProgramResult RunBounded(const std::vector<std::string>& args, const std::string& cwd) {
  ProgramOptions options;
  options.cwd = cwd;
  options.timeoutSeconds = kRunLimitSeconds;
  return RunQuarvel(args, options);
}

std::map<std::string, FileSnapshot> SnapshotDir(const std::string& dir) {
  std::map<std::string, FileSnapshot> snapshots;
  for (const std::string& name : ListFiles(dir)) snapshots[name] = TakeSnapshot(dir + "/" + name);
  return snapshots;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// strace on this machine, able to trace a child: then every open of the
// program can be seen.
bool StraceWorks() {
  static const bool works = [] {
    if (HostIsWindows() || !fs::exists("/usr/bin/strace")) return false;
    TempDir dir;
    ProgramResult r = RunProgram({"/usr/bin/strace", "-f", "-o", dir.File("t"), "-e", "trace=open,openat", "/bin/true"},
                                 ProgramOptions{dir.path(), 20, {}, {}});
    return r.exitCode == 0 && !r.timedOut;
  }();
  return works;
}

// The paths that the traced program opened with any of write, read-write,
// create or truncate, as strace prints them.
std::vector<std::string> PathsOpenedForWriting(const std::string& trace) {
  static const std::regex kOpen(R"re(open(at)?\((AT_FDCWD, |\d+, )?"([^"]*)", ([A-Z_|]+))re");
  std::vector<std::string> paths;
  for (const std::string& line : Lines(trace)) {
    std::smatch match;
    if (!std::regex_search(line, match, kOpen)) continue;
    std::string flags = match[4];
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"}) {
      if (flags.find(flag) != std::string::npos) {
        paths.push_back(match[3]);
        break;
      }
    }
  }
  return paths;
}

// Runs the program under strace and returns the paths it opened for writing.
std::vector<std::string> TracedWrites(const std::vector<std::string>& args, const std::string& cwd,
                                      const std::string& traceFile, ProgramResult* result) {
  std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-o", traceFile, "-e", "trace=open,openat",
                                   QUARVEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // The leak checker of a sanitizer build does not work under a tracer.
  *result = RunProgram(argv, ProgramOptions{cwd, kRunLimitSeconds, {{"ASAN_OPTIONS", "detect_leaks=0"}}, {}});
  return PathsOpenedForWriting(ReadFileText(traceFile));
}

class ReadOnlyTest : public ::testing::Test {
 protected:
  // Every area checked twice: from a writable copy, then from a read-only
  // copy in a read-only directory, with the log in another, writable
  // directory.
  void ExpectSameFindingsFromReadOnlyCopies(const std::vector<TestArea>& areas);

  TempDir scratch_;
};

TEST_F(ReadOnlyTest, ReadOnlyAreasGiveTheSameFindingsAndStayUnchanged) {
  std::string fixtures = scratch_.File("fixtures");
  ASSERT_TRUE(MakeDir(fixtures));
  std::vector<TestArea> areas = CollectBuiltAndExampleAreas(fixtures);
  // The three example areas and the four built ones.
  ASSERT_GE(areas.size(), 7u);
  ExpectSameFindingsFromReadOnlyCopies(areas);
}

TEST_F(ReadOnlyTest, ReadOnlyRealSampleBasesGiveTheSameFindingsAndStayUnchanged) {
  QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
  std::vector<TestArea> areas = CollectSampleAreas();
  // general, elebbs, ra and BLOG-MTW.
  ASSERT_GE(areas.size(), 4u);
  ExpectSameFindingsFromReadOnlyCopies(areas);
}

void ReadOnlyTest::ExpectSameFindingsFromReadOnlyCopies(const std::vector<TestArea>& areas) {
  QUARVEL_EXPECT_TOOL(fs::exists("/usr/bin/strace")) << "strace is not installed (Debian package strace): opens are not traced";
  for (const TestArea& area : areas) {
    SCOPED_TRACE(area.name);
    std::string writable = scratch_.File("rw-" + area.name);
    std::string readOnly = scratch_.File("ro-" + area.name);
    std::string logDir = scratch_.File("log-" + area.name);
    for (const std::string& dir : {writable, readOnly, logDir}) ASSERT_TRUE(MakeDir(dir));
    std::string writableBase = InstallArea(area, writable);
    std::string readOnlyBase = InstallArea(area, readOnly);
    ASSERT_FALSE(writableBase.empty());
    ASSERT_FALSE(readOnlyBase.empty());
    ProgramResult reference = RunBounded({"--plain", writableBase}, logDir);
    ASSERT_FALSE(reference.timedOut);

    for (const std::string& name : ListFiles(readOnly)) ASSERT_TRUE(SetMode(readOnly + "/" + name, kReadOnlyFile));
    ASSERT_TRUE(SetMode(readOnly, kReadOnlyDir));
    std::map<std::string, FileSnapshot> before = SnapshotDir(readOnly);
    FileSnapshot dirBefore = TakeSnapshot(readOnly);
    ProgramResult run = RunBounded({"--plain", readOnlyBase}, logDir);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, reference.exitCode);
    std::vector<std::string> expected = LinesWithoutRunTime(reference.out);
    for (std::string& line : expected) {
      std::string::size_type at;
      while ((at = line.find(writable)) != std::string::npos) line.replace(at, writable.size(), readOnly);
    }
    EXPECT_EQ(LinesWithoutRunTime(run.out), expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(SnapshotDir(readOnly), before);
    // No entry was added, removed or renamed in the directory.
    EXPECT_EQ(TakeSnapshot(readOnly).mtimeNanoseconds, dirBefore.mtimeNanoseconds);
    EXPECT_EQ(ListFiles(readOnly).size(), before.size());

    if (StraceWorks()) {
      ProgramResult traced;
      std::vector<std::string> writes = TracedWrites({"--plain", readOnlyBase}, logDir, scratch_.File("trace-" + area.name), &traced);
      EXPECT_EQ(traced.exitCode, reference.exitCode);
      EXPECT_EQ(writes, std::vector<std::string>{"QUARVEL.LOG"});
    }
  }
}

// The configuration files are read where the log is written: the current
// directory. They must stay as they are, and only the log is opened to write.
TEST_F(ReadOnlyTest, ConfigurationFilesAreOnlyRead) {
  QUARVEL_EXPECT_TOOL(fs::exists("/usr/bin/strace")) << "strace is not installed (Debian package strace): opens are not traced";
  std::string areaDir = scratch_.File("areas");
  ASSERT_TRUE(MakeDir(areaDir));
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2);
  ASSERT_TRUE(builder.WriteTo(areaDir + "/one"));
  std::vector<SimpleArea> areas = {{"ONE", areaDir + "/one", true}, {"OTHER", areaDir + "/none", false}};
  for (const ConfigFile& source : SimpleConfigFiles(areas)) {
    SCOPED_TRACE(source.fileName);
    std::string cwd = scratch_.File(std::string("cwd-") + source.fileName);
    ASSERT_TRUE(MakeDir(cwd));
    ASSERT_TRUE(WriteBytes(cwd + "/" + source.fileName, source.bytes));
    ASSERT_TRUE(SetMode(cwd + "/" + source.fileName, kReadOnlyFile));
    std::map<std::string, FileSnapshot> before = SnapshotDir(cwd);
    std::map<std::string, FileSnapshot> areasBefore = SnapshotDir(areaDir);
    ProgramResult run = RunBounded({"--plain"}, cwd);
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 254) << run.exitCode;
    std::map<std::string, FileSnapshot> after = SnapshotDir(cwd);
    after.erase("QUARVEL.LOG");
    EXPECT_EQ(after, before);
    EXPECT_EQ(SnapshotDir(areaDir), areasBefore);
    if (StraceWorks()) {
      ProgramResult traced;
      std::vector<std::string> writes = TracedWrites({"--plain"}, cwd, scratch_.File("trace"), &traced);
      EXPECT_EQ(writes, std::vector<std::string>{"QUARVEL.LOG"});
    }
  }
}

// What the program does with the files of a base, traced call by call: it
// opens them to read, reads them, takes JAM's lock on byte 0 of .JHR for
// reading and gives it back, and writes, truncates or locks for writing
// nothing of them. Every area of the run, with and without --deep.
TEST_F(ReadOnlyTest, BasesAreOnlyReadAndLockedForReading) {
  QUARVEL_EXPECT_TOOL(fs::exists("/usr/bin/strace")) << "strace is not installed (Debian package strace): calls are not traced";
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace a child here";
  std::string fixtures = scratch_.File("fixtures");
  ASSERT_TRUE(MakeDir(fixtures));
  std::vector<TestArea> areas = CollectBuiltAndExampleAreas(fixtures);
  ASSERT_GE(areas.size(), 7u);
  std::vector<std::string> args = {"--plain"};
  for (const TestArea& area : areas) {
    ASSERT_FALSE(area.files.empty()) << area.name;
    args.push_back(area.files[0].substr(0, area.files[0].size() - 4));
  }
  // With -y strace names the file of every descriptor: "read(4</x/a.JHR>, ...".
  // A call that another thread interrupts ends in "<unfinished ...>" and is
  // resumed on a later line, which is not needed here.
  static const std::regex kCall(R"re(^\d+ +(\w+)\(\d+<([^>]*)>(, (.*?))?(\) += .*| <unfinished \.\.\.>)$)re");
  static const std::regex kLock(R"re(^(F_OFD_SETLK|F_SETLK), \{l_type=(F_RDLCK|F_UNLCK), l_whence=SEEK_SET, l_start=0, l_len=1\}$)re");
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "--deep" : "standard");
    std::vector<std::string> run = args;
    if (deep) run.insert(run.begin(), "--deep");
    std::string trace = scratch_.File(deep ? "trace-deep" : "trace");
    std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-y", "-s", "4096", "-o", trace, QUARVEL_BINARY};
    argv.insert(argv.end(), run.begin(), run.end());
    ProgramResult result = RunProgram(argv, ProgramOptions{fixtures, kRunLimitSeconds, {{"ASAN_OPTIONS", "detect_leaks=0"}}, {}});
    ASSERT_FALSE(result.timedOut);
    int readLocks = 0;
    int baseCalls = 0;
    for (const std::string& line : Lines(ReadFileText(trace))) {
      std::smatch match;
      if (!std::regex_search(line, match, kCall)) continue;
      const std::string call = match[1];
      const std::string path = match[2];
      std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (ext != ".JHR" && ext != ".JDX" && ext != ".JDT" && ext != ".JLR") continue;
      ++baseCalls;
      if (call == "fcntl") {
        std::string rest = match[4];
        if (rest.rfind("F_GET", 0) == 0 || rest.rfind("F_SETFL", 0) == 0 || rest.rfind("F_SETFD", 0) == 0) continue;
        std::smatch lock;
        ASSERT_TRUE(std::regex_search(rest, lock, kLock)) << line;
        EXPECT_EQ(ext, ".JHR") << line;
        if (lock[2] == "F_RDLCK") ++readLocks;
      } else {
        static const std::vector<std::string> kReads = {"read", "pread64", "lseek", "fstat", "newfstatat",
                                                        "statx", "close"};
        EXPECT_NE(std::find(kReads.begin(), kReads.end(), call), kReads.end()) << line;
      }
    }
    EXPECT_GT(baseCalls, 50);
    // Each area whose .JHR opens is locked once at least.
    EXPECT_GE(readLocks, 7) << ReadFileText(trace).substr(0, 4000);
  }
}

// What stands where an area's file or a configuration file should be.
enum class Special { kDirectory, kFifo, kDevZero, kSelfLink };

const char* SpecialName(Special special) {
  switch (special) {
    case Special::kDirectory: return "Directory";
    case Special::kFifo: return "Fifo";
    case Special::kDevZero: return "DevZero";
    case Special::kSelfLink: return "SelfLink";
  }
  return "";
}

bool MakeSpecial(Special special, const std::string& path) {
  std::error_code error;
  switch (special) {
    case Special::kDirectory: return MakeDir(path);
    case Special::kFifo: return MakeFifo(path);
    case Special::kDevZero: fs::create_symlink("/dev/zero", path, error); return !error;
    case Special::kSelfLink: fs::create_symlink(path, path, error); return !error;
  }
  return false;
}

// Windows has no FIFOs, no /dev/zero, and links need a privilege there;
// a directory in the place of a file it has like every system.
bool HostHas(Special special) { return special == Special::kDirectory || !HostIsWindows(); }

struct SpecialCase {
  Special special;
  const char* extension;  // of the area file it replaces
};

class SpecialAreaFileTest : public ::testing::TestWithParam<SpecialCase> {
 protected:
  TempDir scratch_;
};

TEST_P(SpecialAreaFileTest, GivesItsMessageAndTheRunFinishes) {
  const SpecialCase& c = GetParam();
  if (!HostHas(c.special)) GTEST_SKIP() << "Windows has no " << SpecialName(c.special);
  std::string base = scratch_.File("area");
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2).AddMessage(3);
  ASSERT_TRUE(builder.WriteTo(base));
  std::string replaced = base + c.extension;
  ASSERT_TRUE(fs::remove(replaced));
  ASSERT_TRUE(MakeSpecial(c.special, replaced));

  ProgramResult run = RunBounded({"--plain", base}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  std::vector<std::string> lines = Lines(run.out);
  std::string ext = c.extension;
  if (ext == ".JHR") {
    EXPECT_TRUE(Contains(lines, "Can't open " + replaced + "!")) << run.out;
    EXPECT_EQ(run.exitCode, 0);
  } else if (ext == ".JDX") {
    EXPECT_TRUE(Contains(lines, "Can't open " + replaced + "?!")) << run.out;
    EXPECT_EQ(run.exitCode, 0);
  } else {
    // Not a file with a size: the texts count as 0 bytes long, so every
    // message whose text does not start at 0 is a finding.
    EXPECT_TRUE(Contains(lines, "But the .JDT file is only 0 bytes!")) << run.out;
    EXPECT_EQ(run.exitCode, 1);
  }
  EXPECT_TRUE(Contains(lines, "Areas scanned  : 1")) << run.out;
}

std::vector<SpecialCase> AllSpecialAreaFiles() {
  std::vector<SpecialCase> cases;
  for (Special s : {Special::kDirectory, Special::kFifo, Special::kDevZero, Special::kSelfLink}) {
    for (const char* ext : {".JHR", ".JDX", ".JDT"}) cases.push_back({s, ext});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SpecialAreaFileTest, ::testing::ValuesIn(AllSpecialAreaFiles()),
                         [](const auto& info) {
                           return std::string(SpecialName(info.param.special)) + "In" + (info.param.extension + 1);
                         });

class SpecialPathTest : public ::testing::Test {
 protected:
  TempDir scratch_;
};

TEST_F(SpecialPathTest, AreaPathThroughALinkLoopCannotBeOpened) {
  if (HostIsWindows()) GTEST_SKIP() << "links need a privilege on Windows";
  std::string a = scratch_.File("a");
  std::string b = scratch_.File("b");
  fs::create_symlink(b, a);
  fs::create_symlink(a, b);
  std::string base = a + "/area";
  ProgramResult run = RunBounded({"--plain", base}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(Lines(run.out).at(1), "Can't open " + base + ".JHR!") << run.out;
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(SpecialPathTest, BasePathOf4000CharactersIsNamedInFull) {
  std::string base = scratch_.path() + "/";
  while (base.size() < 4000) base += "x";
  ProgramResult run = RunBounded({"--plain", base}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "Now working on: " + base);
  EXPECT_EQ(lines[1], "Can't open " + base + ".JHR!");
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> logged = LogTexts(ReadFileText(scratch_.File("QUARVEL.LOG")));
  EXPECT_TRUE(Contains(logged, "Can't open " + base + ".JHR!"));
}

TEST_F(SpecialPathTest, AreaAtTheEndOfAPathOf4000CharactersIsChecked) {
  // Directories of 200 characters each, made one inside the other.
  std::string dir = scratch_.path();
  std::string component(200, 'd');
  while (dir.size() + component.size() + 10 < 4000) {
    dir += "/" + component;
    ASSERT_TRUE(MakeDir(dir));
  }
  std::string base = dir + "/";
  while (base.size() < 4000) base += "a";
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2, true).AddMessage(3);
  ASSERT_TRUE(builder.WriteTo(base));
  ProgramResult run = RunBounded({"--plain", base}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> lines = Lines(run.out);
  EXPECT_TRUE(Contains(lines, "Now working on: " + base));
  EXPECT_TRUE(Contains(lines, "Headers scanned : 3")) << run.out;
}

class SpecialConfigFileTest : public ::testing::TestWithParam<Special> {
 protected:
  TempDir scratch_;
};

// Each configuration file is something that cannot be read as a file: none
// is a source, and the run stops with its fatal message, never waiting.
TEST_P(SpecialConfigFileTest, NoneIsASourceAndTheRunStops) {
  if (!HostHas(GetParam())) GTEST_SKIP() << "Windows has no " << SpecialName(GetParam());
  for (const char* name : {"areafile.kv", "fastecho.cfg", "areas.xm"}) {
    ASSERT_TRUE(MakeSpecial(GetParam(), scratch_.File(name))) << name;
  }
  ProgramResult run = RunBounded({"--plain"}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{"No command line parameters & no areafile found!"});
  EXPECT_EQ(run.exitCode, 254);
}

// One special file in front of a good xMail area file: the special one is
// passed over like a missing one and the xMail areas are checked.
TEST_P(SpecialConfigFileTest, ALaterSourceIsStillRead) {
  if (!HostHas(GetParam())) GTEST_SKIP() << "Windows has no " << SpecialName(GetParam());
  std::string areaDir = scratch_.File("areas");
  ASSERT_TRUE(MakeDir(areaDir));
  JamBaseBuilder builder;
  builder.AddMessage(1);
  ASSERT_TRUE(builder.WriteTo(areaDir + "/good"));
  ASSERT_TRUE(WriteBytes(scratch_.File("areas.xm"), SimpleXmailAreas({{"GOOD", areaDir + "/good", true}})));
  ASSERT_TRUE(MakeSpecial(GetParam(), scratch_.File("areafile.kv")));
  ASSERT_TRUE(MakeSpecial(GetParam(), scratch_.File("fastecho.cfg")));
  ProgramResult run = RunBounded({"--plain"}, scratch_.path());
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(Contains(Lines(run.out), "Now working on: GOOD")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SpecialConfigFileTest,
                         ::testing::Values(Special::kDirectory, Special::kFifo, Special::kDevZero, Special::kSelfLink),
                         [](const auto& info) { return std::string(SpecialName(info.param)); });

// The log: every line shown before a fatal stop is in it; a run that cannot
// have it (another holds it, or it cannot be made) shows the same and ends
// the same, and says nothing about the log.
class LogSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    areaDir_ = scratch_.File("area");
    ASSERT_TRUE(MakeDir(areaDir_));
    base_ = areaDir_ + "/faulty";
    JamBaseBuilder builder;
    MessageSpec farText;
    farText.msgNum = 4;
    farText.txtOffset = 5000;
    builder.AddMessage(1).AddMessage(2).AddMessage(2).Add(farText).AddMessage(5).ActiveMsgs(9).TextBytes(100);
    ASSERT_TRUE(builder.WriteTo(base_));
  }

  std::string Dir(const std::string& name) {
    std::string dir = scratch_.File(name);
    EXPECT_TRUE(MakeDir(dir));
    return dir;
  }

  TempDir scratch_;
  std::string areaDir_;
  std::string base_;
};

TEST_F(LogSafetyTest, EveryLineShownBeforeAFatalStopIsLogged) {
  std::string cwd = Dir("cwd");
  ProgramResult run = RunBounded({"--plain", "--max-messages=4", base_}, cwd);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 254);
  std::vector<std::string> shown = Lines(run.out);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[shown.size() - 2], "Cannot handle areas with more than 4 messages!");
  EXPECT_EQ(shown.back(), "Give --max-messages=N to raise the limit, 0 for none.");
  std::vector<std::string> expected = {"Begin, QUARVEL"};
  expected.insert(expected.end(), shown.begin(), shown.end());
  EXPECT_EQ(LogTexts(ReadFileText(cwd + "/QUARVEL.LOG")), expected);
}

TEST_F(LogSafetyTest, LogHeldByAnotherRunIsLeftAloneAndNothingIsSaid) {
  ProgramResult reference = RunBounded({"--plain", base_}, Dir("reference"));
  ASSERT_FALSE(reference.timedOut);
  ASSERT_EQ(reference.exitCode, 1);

  std::string cwd = Dir("cwd");
  std::string log = cwd + "/QUARVEL.LOG";
  ASSERT_TRUE(WriteBytes(log, Bytes{'\r', '\n', ' ', ' ', 'x'}));
  FileSnapshot before;
  ProgramResult run;
  {
    HeldFile held(log, Hold::kLikeARun);
    ASSERT_TRUE(held.held());
    before = TakeSnapshot(log);
    run = RunBounded({"--plain", base_}, cwd);
  }
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, reference.exitCode);
  EXPECT_EQ(LinesWithoutRunTime(run.out), LinesWithoutRunTime(reference.out));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TakeSnapshot(log), before);
}

TEST_F(LogSafetyTest, LogThatCannotBeCreatedChangesNothingElse) {
  ProgramResult reference = RunBounded({"--plain", base_}, Dir("reference"));
  ASSERT_FALSE(reference.timedOut);

  std::string cwd = Dir("cwd");
  // Permission bits do not stop every user; a directory in the log's place does.
  ASSERT_TRUE(MakeDir(cwd + "/QUARVEL.LOG"));
  ProgramResult run = RunBounded({"--plain", base_}, cwd);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, reference.exitCode);
  EXPECT_EQ(LinesWithoutRunTime(run.out), LinesWithoutRunTime(reference.out));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(ListFiles(cwd + "/QUARVEL.LOG").empty());
}

// Other programs holding the log. One that keeps writers out (Windows
// sharing) makes the run go on without its log, as another run does, and
// the log stays as it was; a viewer that shares the file leaves it to the run.
TEST_F(LogSafetyTest, LogHeldByAnotherProgram) {
  ProgramResult reference = RunBounded({"--plain", base_}, Dir("reference"));
  ASSERT_FALSE(reference.timedOut);
  const bool windows = HostIsWindows();
  struct Case {
    const char* name;
    Hold hold;
    bool logged;
  };
  const Case cases[] = {
      {"viewer sharing all", Hold::kReadingSharingAll, true},
      {"viewer keeping writers out", Hold::kReadingSharingReads, false},
      {"writer sharing reads", Hold::kWritingSharingReads, !windows},
      {"exclusive holder", Hold::kExclusive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cwd = Dir(std::string("cwd-") + std::to_string(&c - cases));
    std::string log = cwd + "/QUARVEL.LOG";
    ASSERT_TRUE(WriteBytes(log, Bytes{'\r', '\n', ' ', ' ', 'x'}));
    FileSnapshot before = TakeSnapshot(log);
    ProgramResult run;
    {
      HeldFile held(log, c.hold);
      if (!held.held()) {
        EXPECT_FALSE(windows) << "Windows can hold a file this way";
        continue;  // POSIX has no such holder
      }
      run = RunBounded({"--plain", base_}, cwd);
    }
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, reference.exitCode);
    EXPECT_EQ(LinesWithoutRunTime(run.out), LinesWithoutRunTime(reference.out));
    EXPECT_EQ(run.err, "");
    if (c.logged) {
      std::vector<std::string> texts = LogTexts(ReadFileText(log));
      ASSERT_GE(texts.size(), 2u);
      EXPECT_EQ(texts[1], "Begin, QUARVEL");  // after the line that was there
    } else {
      EXPECT_EQ(TakeSnapshot(log), before);
    }
  }
}

// A base whose files another program holds open: a tosser writing one of
// them, or a reader, changes nothing about the check. Only a program that
// lets nobody else open the file (a Windows sharing mode) keeps it from
// being read: the header and index files then cannot be opened, while the
// texts file's size is still known.
TEST(BaseHeldTest, FilesHeldByAnotherProgram) {
  TempDir scratch;
  std::string base = scratch.File("held");
  JamBaseBuilder builder;
  MessageSpec farText;
  farText.msgNum = 3;
  farText.txtOffset = 5000;
  builder.AddMessage(1).AddMessage(2).Add(farText).AddMessage(4, true).TextBytes(100);
  ASSERT_TRUE(builder.WriteTo(base));
  ProgramResult reference = RunBounded({"--plain", "held"}, scratch.path());
  ASSERT_FALSE(reference.timedOut);
  ASSERT_EQ(reference.exitCode, 1);
  const bool windows = HostIsWindows();
  struct Case {
    Hold hold;
    const char* name;
  };
  const Case holds[] = {{Hold::kWritingSharingAll, "writer sharing all"},
                        {Hold::kWritingSharingReads, "writer sharing reads"},
                        {Hold::kReadingSharingReads, "reader keeping writers out"},
                        {Hold::kExclusive, "exclusive holder"}};
  for (const Case& c : holds) {
    for (const char* ext : {".JHR", ".JDX", ".JDT"}) {
      SCOPED_TRACE(std::string(c.name) + " of " + ext);
      std::map<std::string, FileSnapshot> before = SnapshotDir(scratch.path());
      before.erase("QUARVEL.LOG");
      ProgramResult run;
      {
        HeldFile held(base + ext, c.hold);
        if (!held.held()) {
          EXPECT_FALSE(windows) << "Windows can hold a file this way";
          continue;  // POSIX has no such holder
        }
        run = RunBounded({"--plain", "held"}, scratch.path());
      }
      ASSERT_FALSE(run.timedOut);
      std::vector<std::string> lines = Lines(run.out);
      if (c.hold == Hold::kExclusive && std::string(ext) != ".JDT") {
        std::string expected = std::string(ext) == ".JHR" ? "Can't open held.JHR!" : "Can't open held.JDX?!";
        EXPECT_TRUE(Contains(lines, expected)) << run.out;
        EXPECT_EQ(run.exitCode, 0);
      } else {
        EXPECT_EQ(run.exitCode, reference.exitCode);
        EXPECT_EQ(LinesWithoutRunTime(run.out), LinesWithoutRunTime(reference.out));
      }
      std::map<std::string, FileSnapshot> after = SnapshotDir(scratch.path());
      after.erase("QUARVEL.LOG");
      EXPECT_EQ(after, before);
    }
  }
}

// Paths beyond the 260 characters that Windows' plain calls take: a base
// path given in full and one given relative to a deep current directory
// (whose full form is what is too long) are both checked. The current
// directory itself stays below 240 characters, as Windows wants it.
TEST_F(SpecialPathTest, AreasBeyond260CharactersAreChecked) {
  std::string dir = scratch_.path();
  std::string component(60, 'p');
  while (dir.size() + 1 + component.size() < 240) {
    dir += "/" + component;
    ASSERT_TRUE(MakeDir(dir));
  }
  std::string deep = dir + "/" + component;
  ASSERT_TRUE(MakeDir(deep));
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2).AddMessage(3, true);
  ASSERT_TRUE(builder.WriteTo(deep + "/area"));
  struct Case {
    std::string base;
    std::string cwd;
  };
  const Case cases[] = {
      {deep + "/area", scratch_.path()},  // in full
      {component + "/area", dir},         // relative: short itself, its full form is not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    ASSERT_GT(c.cwd.size() + 1 + c.base.size(), 260u);
    ProgramResult run = RunBounded({"--plain", c.base}, c.cwd);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_TRUE(Contains(lines, "Now working on: " + c.base)) << run.out;
    EXPECT_TRUE(Contains(lines, "Headers scanned : 3")) << run.out;
    EXPECT_TRUE(Contains(lines, "Headers deleted : 1")) << run.out;
    EXPECT_EQ(LogTexts(ReadFileText(c.cwd + "/QUARVEL.LOG")).at(0), "Begin, QUARVEL");
  }
}

}  // namespace
}  // namespace quarvel::testing
