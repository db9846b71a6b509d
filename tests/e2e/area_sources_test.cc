// SPDX-License-Identifier: MIT
// The built program with the sources of areas named on the command line:
// several base paths, --scan, --fidoconfig, --crashmail-prefs and
// --jamnntpd-groups, alone and together, run in a temporary directory in
// line mode. What it prints, what it logs, its exit code and its report.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "support/file_snapshot.h"
#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/missing_tool.h"
#include "squish_writer/squish_base_builder.h"
#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

// The lines a source, a run or an area begins with, and the messages about
// source lines; the findings and totals are left to other tests.
bool IsSourceLine(const std::string& line) {
  // A prefix is matched at the start of the line, so "Headers scanned : 5" and "Expected active
  // ..." are dropped. "Can't " lets through both a source and a base that cannot be opened, and
  // "No " the two messages of a run that ends without areas.
  for (const char* prefix : {"Reading ", "Scanning ", "Can't ", "No ", "Now working on: "}) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  if (line.find(" is the same base as ") != std::string::npos) return true;
  // Both parts are needed: the colon and space follow a file name or file and line, as in
  // "cm.prefs: 1 *.MSG area passed over, not JAM". The message about an unreadable directory has
  // no such colon and comes in through the "Can't " prefix above.
  return line.find(": ") != std::string::npos && line.find("passed over") != std::string::npos;
}

// Keeps the order of the lines, so a comparison with an expected list checks the sequence of
// reading and checking as well as the text.
std::vector<std::string> SourceLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), IsSourceLine);
  return out;
}

// Googletest builds a new fixture object for each test, so each has its own directory. Tests lay
// out bases and configuration files there, run the program with that directory as its working
// directory, and compare relative paths in the output.
class AreaSourcesTest : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    std::vector<std::string> out;  // without the run-time line
    std::vector<std::string> log;  // texts, without Begin, End and the run-time line
    std::string err;
  };

  // Runs the program and hands the result to Collect. The two variables are unset by default so
  // that a setting on the developer's machine cannot name a source. Tests that pass FIDOCONFIG or
  // CMCONFIGFILE in `env` leave this default in place, so they count on a value in `env` winning
  // over `unset`.
  Run RunIn(std::vector<std::string> args, std::map<std::string, std::string> env = {},
            std::vector<std::string> unset = {"FIDOCONFIG", "CMCONFIGFILE"}) {
    args.insert(args.begin(), "--plain");
    ProgramOptions options{.cwd = dir_.path(), .timeoutSeconds = 60, .env = env, .unsetEnv = unset};
    ProgramResult result = RunQuarvel(args, options);
    // Not fatal: after a timeout the output and log are still collected, so the failed comparisons
    // show how far the run got.
    EXPECT_FALSE(result.timedOut);
    return Collect(result);
  }

  // Split from RunIn so that a test which has to start the program in its own way can still get a
  // Run. It reads the log from the test's directory, so the program must have run there.
  Run Collect(const ProgramResult& result) {
    Run run;
    run.exitCode = result.exitCode;
    run.out = LinesWithoutRunTime(result.out);
    run.err = result.err;
    for (const std::string& text : LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")))) {
      if (text != "Begin, QUARVEL" && text != "End, QUARVEL" && !IsRunTimeLine(text)) run.log.push_back(text);
    }
    // Removes the log after reading it, so that the next run in the same test is compared with its
    // own lines and not with those of an earlier run. Tests that loop over cases or call RunIn
    // several times depend on this.
    unlink(dir_.File("QUARVEL.LOG").c_str());
    return run;
  }

  // A clean base of `messages` messages at `name` (relative to the test's
  // directory), its files named with `ext` in the letter case given.
  void MakeBase(const std::string& name, std::uint32_t messages, const std::string& ext = "JHR") {
    std::filesystem::create_directories(fs::path(dir_.File(name)).parent_path());
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= messages; ++n) builder.AddMessage(n);
    std::string jdx = ext == "jhr" ? ".jdx" : ext == "Jhr" ? ".Jdx" : ".JDX";
    std::string jdt = ext == "jhr" ? ".jdt" : ext == "Jhr" ? ".Jdt" : ".JDT";
    ASSERT_TRUE(builder.WriteTo(dir_.File(name), "." + ext, jdx, jdt));
  }

  // A base whose fixed header claims one active message more than it holds.
  void MakeBadBase(const std::string& name) {
    JamBaseBuilder builder;
    builder.AddMessage(1).ActiveMsgs(2);
    ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
  }

  void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(WriteTextFile(dir_.File(name), text)); }

  TempDir dir_;
};

TEST_F(AreaSourcesTest, SeveralBasePathsAreCheckedInOrderWithAndWithoutExtensions) {
  MakeBase("clean", 2);
  MakeBadBase("broken");
  MakeBase("msg/lower", 3, "jhr");
  // Six arguments name four bases. "msg/LOWER.JDX" differs from "msg/lower.jhr" in letter case and
  // in the file it points to, yet counts as the same base. Nothing exists for "missing.jhr", so
  // its extension is not taken off and the message reads "missing.jhr.JHR".
  Run run = RunIn({"clean", "broken", "clean.JHR", "msg/lower.jhr", "msg/LOWER.JDX", "missing.jhr"});
  EXPECT_EQ(run.exitCode, 1);  // broken's active count is off
  // A name with its extension is the base without it: the same base as the
  // one named before, so it is checked once.
  std::vector<std::string> expected = {"clean.JHR is the same base as clean, checked once",
                                       "msg/LOWER.JDX is the same base as msg/lower.jhr, checked once",
                                       "Now working on: clean",
                                       "Now working on: broken",
                                       "Expected active (JHR.ActiveMsgs): 2",
                                       "Found active   : 1",
                                       "Now working on: msg/lower.jhr",
                                       "Now working on: missing.jhr",
                                       "Can't open missing.jhr.JHR!"};
  // Copied before the totals are added, because those are expected in the output and not in the
  // log.
  std::vector<std::string> log = expected;
  // The sixes agree with the 2 + 1 + 3 messages of the bases that exist, and the 4 with the areas
  // worked on, missing.jhr among them. The two repeated names add nothing.
  for (const std::string& line : TotalsLines(6, 6, 0, 1, 4, 1)) expected.push_back(line);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.log, log);
  EXPECT_EQ(run.err, "");
}

TEST_F(AreaSourcesTest, ScanChecksEveryBaseUnderTheDirectorySortedAndSkipsLinkedDirectories) {
  if (HostIsWindows()) GTEST_SKIP() << "symbolic links need rights on Windows (and Wine has none)";
  MakeBase("msg/zeta", 1);
  MakeBase("msg/Alpha", 2, "jhr");
  MakeBase("msg/echo/mixed", 1, "Jhr");
  MakeBadBase("msg/echo/broken");
  Write("msg/readme.txt", "not a base\n");
  ASSERT_TRUE(SquishBaseBuilder().WriteTo(dir_.File("msg/squish"), nullptr, ".sqd", ".sqi"));  // empty
  // This link leads from msg/echo back up to msg, and the next one from msg to itself. A scan that
  // followed either would find the same bases again under longer names such as "echo/loop/zeta",
  // or not come to an end.
  fs::create_directory_symlink("..", dir_.File("msg/echo/loop"));
  fs::create_directory_symlink(dir_.File("msg"), dir_.File("msg/again"));
  Run run = RunIn({"--scan=msg"});
  EXPECT_EQ(run.exitCode, 1);
  // A tag is the path below the scanned directory without extension, so "echo/broken" and not
  // "msg/echo/broken". The Squish base is listed too, although the heading speaks of JAM bases.
  const std::vector<std::string> expected = {"Scanning msg for JAM bases..", "Now working on: Alpha",
                                             "Now working on: echo/broken", "Now working on: echo/mixed",
                                             "Now working on: squish",      "Now working on: zeta"};
  EXPECT_EQ(SourceLines(run.out), expected);
  EXPECT_EQ(SourceLines(run.log), expected);
  // Alpha has 2 messages, echo/broken, echo/mixed and zeta have 1 each and the empty Squish base
  // none, which makes 5. The areas come to 5 as well because the empty base is counted.
  EXPECT_TRUE(std::find(run.out.begin(), run.out.end(), "Headers scanned : 5") != run.out.end());
  EXPECT_TRUE(std::find(run.out.begin(), run.out.end(), "Areas scanned  : 5") != run.out.end());
}

// As root every directory can be read, so the program runs as nobody for
// this; without setpriv (util-linux) a root run cannot show it.
TEST_F(AreaSourcesTest, ScanPassesOverADirectoryItCannotRead) {
  if (HostIsWindows()) GTEST_SKIP() << "Windows has no owner permission bits that keep a directory from its owner";
  // Stays empty for an ordinary user, so the argument list then begins with the program itself.
  std::vector<std::string> prefix;
  if (RunningAsRoot()) {
    if (!fs::exists("/usr/bin/setpriv")) QUARVEL_SKIP_FOR_MISSING_TOOL() << "running as root and /usr/bin/setpriv is missing (Debian package util-linux)";
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  MakeBase("msg/a", 1);
  MakeBase("msg/locked/hidden", 1);
  MakeBase("msg/z", 2);
  // The program itself, and the directory it runs and logs in, must be
  // reachable for nobody.
  std::string program = dir_.File("quarvel");
  ASSERT_TRUE(CopyFileBytes(QUARVEL_BINARY, program));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  for (const std::string& name : ListFiles(dir_.File("msg"))) chmod(dir_.File("msg/" + name).c_str(), 0644);
  // Has to come after the loop over the files: once the mode is 0, an owner who is not root can no
  // longer reach what lies inside.
  ASSERT_EQ(chmod(dir_.File("msg/locked").c_str(), 0), 0);
  std::vector<std::string> argv = prefix;
  // RunIn cannot be used here, as the program may need the setpriv prefix and is the copy in the
  // test's directory. That is why --plain is given by hand.
  argv.insert(argv.end(), {program, "--plain", "--scan=msg"});
  ProgramResult result = RunProgram(argv, {.cwd = dir_.path(), .timeoutSeconds = 60});
  ASSERT_FALSE(result.timedOut);
  Run run = Collect(result);
  // A directory passed over does not raise the exit code; the bases that could be reached are in
  // order, so the run ends with 0.
  EXPECT_EQ(run.exitCode, 0) << result.out << result.err;
  const std::vector<std::string> expected = {"Scanning msg for JAM bases..",
                                             "Can't read directory msg/locked (Permission denied), passed over",
                                             "Now working on: a", "Now working on: z"};
  EXPECT_EQ(SourceLines(run.out), expected);
  EXPECT_EQ(SourceLines(run.log), expected);
}

TEST_F(AreaSourcesTest, FidoconfigFromTheEnvironmentWithARelativeInclude) {
  MakeBase("msg/netmail", 1);
  MakeBase("msg/fido.test", 3);
  MakeBadBase("msg/broken");
  ASSERT_TRUE(SquishBaseBuilder().AddMessage().WriteTo(dir_.File("msg/squish"), nullptr, ".sqd", ".sqi"));
  // The include stands before SQUISH.AREA, so the areas of etc/areas are expected ahead of it. Its
  // path is taken from the directory of the run: from the directory of the configuration file it
  // would be etc/etc/areas. [configdir] in contrast stands for etc, which makes [msgbase] the msg
  // directory.
  Write("etc/config",
        "address 2:5020/9999.99\n"
        "set msgbase=[configdir]../msg\n"
        "NetmailArea NETMAIL [msgbase]/netmail -b Jam\n"
        "EchoAreaDefaults -b jam\n"
        "include etc/areas\n"
        "EchoArea SQUISH.AREA [msgbase]/squish -b squish\n"
        "EchoArea RELATIVE msgbase -b jam\n");
  // These lines give no -b, so their type comes from the EchoAreaDefaults line that precedes the
  // include. The condition is written to hold on the host the test runs on, which keeps BROKEN in
  // the list.
  Write("etc/areas",
        "EchoArea FIDO.TEST [msgbase]/fido.test 2:5020/1\n"
        "if [OS]==" + std::string(HostIsWindows() ? "WIN" : "UNIX") + "\n"
        "EchoArea BROKEN [msgbase]/broken\n"
        "endif\n");
  const std::vector<std::string> expected = {
      "Reading fidoconfig etc/config..",
      "etc/config:7: EchoArea RELATIVE without a base path (one with / or \\), line passed over",
      "Now working on: NETMAIL", "Now working on: FIDO.TEST", "Now working on: BROKEN",
      "Now working on: SQUISH.AREA"};
  Run run = RunIn({"--fidoconfig"}, {{"FIDOCONFIG", "etc/config"}});
  EXPECT_EQ(SourceLines(run.out), expected);
  EXPECT_EQ(SourceLines(run.log), expected);
  EXPECT_EQ(run.exitCode, 1);  // BROKEN's active count is off
  // Without a source option the variable is not looked at.
  Run withoutOption = RunIn({}, {{"FIDOCONFIG", "etc/config"}});
  EXPECT_EQ(SourceLines(withoutOption.out),
            std::vector<std::string>{"No command line parameters & no areafile found!"});
  EXPECT_EQ(withoutOption.exitCode, 254);
  // =FILE wins over the variable.
  Run named = RunIn({"--fidoconfig=etc/config"}, {{"FIDOCONFIG", "nosuch"}});
  EXPECT_EQ(SourceLines(named.out), expected);
}

TEST_F(AreaSourcesTest, CrashMailPrefsFromItsDefaultPlaces) {
  MakeBase("msg/alpha", 2);
  MakeBase("msg/other", 1);
  // Each line takes another path: BAD is left out without a message, ALPHA is checked, MSGAREA is
  // counted in a summary, BROKEN has no base and is left out quietly as pass-through, and NETMAIL
  // without a base gets a message with its line number, 5.
  Write("crashmail.prefs",
        "AREA \"BAD\" 2:200/1.0 JAM \"msg/bad\"\n"
        "AREA \"ALPHA\" 2:200/1.0 JAM \"msg/alpha\"\n"
        "AREA \"MSGAREA\" 2:200/1.0 MSG \"msg/msgarea\"\n"
        "AREA \"BROKEN\" 2:200/1.0\n"
        "NETMAIL \"NETMAIL\" 2:200/1.0\n");
  Write("other.prefs", "AREA OTHER 2:200/1 JAM msg/other\n");
  Run run = RunIn({"--crashmail-prefs"});
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> expected = {
      "Reading CrashMail prefs crashmail.prefs..",
      "crashmail.prefs:5: NETMAIL NETMAIL cannot be pass-through, line passed over",
      "crashmail.prefs: 1 *.MSG area passed over, not JAM",  // MSGAREA; BAD is never checked
      "Now working on: ALPHA"};
  EXPECT_EQ(SourceLines(run.out), expected);
  EXPECT_EQ(SourceLines(run.log), expected);
  // crashmail.prefs still lies in the directory, so this also shows that the variable goes before
  // the default file. The tag and path without quotes are read like quoted ones.
  Run fromVariable = RunIn({"--crashmail-prefs"}, {{"CMCONFIGFILE", "other.prefs"}});
  EXPECT_EQ(SourceLines(fromVariable.out),
            (std::vector<std::string>{"Reading CrashMail prefs other.prefs..", "Now working on: OTHER"}));
}

// The groups file that Debian's jamnntpd package installs: its bases live on
// a DOS drive, so each area is a base that cannot be opened.
TEST_F(AreaSourcesTest, JamNntpdGroupsFromTheDefaultFile) {
  if (!fs::exists("/etc/jamnntpd.groups")) QUARVEL_SKIP_FOR_MISSING_TOOL() << "/etc/jamnntpd.groups is not installed (Debian package jamnntpd)";
  Run run = RunIn({"--jamnntpd-groups"});
  std::vector<std::string> lines = SourceLines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Reading JamNNTPd groups /etc/jamnntpd.groups..");
  // An administrator may have edited the installed file. The full list is compared when it still
  // equals the packaged example; otherwise the check ends with the first line.
  if (TakeSnapshot("/etc/jamnntpd.groups") == TakeSnapshot("/usr/share/doc/jamnntpd/examples/jamnntpd.groups")) {
    const std::vector<std::string> expected = {"Reading JamNNTPd groups /etc/jamnntpd.groups..",
                                               "Now working on: NETMAIL",
                                               "Can't open c:\\fido\\areas\\NETMAIL.JHR!",
                                               "Now working on: R20_TEKNISKT_RASERI",
                                               "Can't open c:\\fido\\areas\\R20_TEKNISKT_RASERI.JHR!",
                                               "Now working on: R20_AMIGA",
                                               "Can't open c:\\fido\\areas\\R20_AMIGA.JHR!",
                                               "Now working on: RU.COMP.HUMOR",
                                               "Can't open c:\\fido\\areas\\RU.COMP.HUMOR.JHR!",
                                               "Now working on: LOCAL",
                                               "Can't open c:\\fido\\areas\\LOCAL.JHR!"};
    EXPECT_EQ(lines, expected);
    // A base that cannot be opened is reported but does not by itself change the exit code, even
    // when it is true of every area.
    EXPECT_EQ(run.exitCode, 0);
  }
}

TEST_F(AreaSourcesTest, SourcesCombinedAreReadInCommandLineOrderAndReported) {
  MakeBase("one", 1);
  MakeBase("two", 2);
  MakeBase("tree/t1", 1);
  MakeBase("tree/t2", 1);
  Write("cm.prefs", "AREA CM 2:200/1 JAM two\n");
  Write("groups", "NNTP A 2:200/1 one\n");
  Write("config", "EchoArea FIDO ./tree/t1 -b jam\n");
  // The bases "one" and "two" are each named on the command line and by a configuration file, and
  // tree/t1 by the scan and by the fidoconfig. "two.JHR" comes after the prefs file, so that base
  // keeps the tag CM.
  Run run = RunIn({"one", "--crashmail-prefs=cm.prefs", "--scan=tree", "two.JHR", "one", "--fidoconfig=config",
                   "--jamnntpd-groups=groups", "--report=report.json"});
  EXPECT_EQ(run.exitCode, 0);
  // Every source is read before the first area is checked. A base listed
  // again, by any source, is checked once, under the tag that came first.
  const std::vector<std::string> expected = {"Reading CrashMail prefs cm.prefs..",
                                             "Scanning tree for JAM bases..",
                                             "Reading fidoconfig config..",
                                             "Reading JamNNTPd groups groups..",
                                             "two.JHR is the same base as CM, checked once",
                                             "one is the same base as one, checked once",
                                             "FIDO is the same base as t1, checked once",
                                             "NNTP is the same base as one, checked once",
                                             "Now working on: one",
                                             "Now working on: CM",
                                             "Now working on: t1",
                                             "Now working on: t2"};
  EXPECT_EQ(SourceLines(run.out), expected);
  // The four bases hold 1 + 2 + 1 + 1 messages; a base checked twice would push the total above 5.
  EXPECT_TRUE(std::find(run.out.begin(), run.out.end(), "Headers scanned : 5") != run.out.end());

  nlohmann::json report = nlohmann::json::parse(ReadFileText(dir_.File("report.json")));
  // Neighbouring base paths share one entry: "two.JHR" and the second "one" make up the fourth.
  // The first "one" has its own entry because other sources lie between. A command-line entry has
  // no file, hence null.
  const nlohmann::json sources = {{{"kind", "command-line"}, {"file", nullptr}},
                                  {{"kind", "crashmail-prefs"}, {"file", "cm.prefs"}},
                                  {{"kind", "scan"}, {"file", "tree"}},
                                  {{"kind", "command-line"}, {"file", nullptr}},
                                  {{"kind", "fidoconfig"}, {"file", "config"}},
                                  {{"kind", "jamnntpd-groups"}, {"file", "groups"}}};
  EXPECT_EQ(report["sources"], sources);
  // The single "source" key holds the first entry of the list.
  EXPECT_EQ(report["source"], sources[0]);
  std::vector<std::string> basePaths;
  for (const nlohmann::json& area : report["areas"]) basePaths.push_back(area["basePath"].get<std::string>());
  // The path is the one from the source that named the base first: "tree/t1" from the scan, not
  // "./tree/t1" from the fidoconfig.
  EXPECT_EQ(basePaths, (std::vector<std::string>{"one", "two", "tree/t1", "tree/t2"}));
}

TEST_F(AreaSourcesTest, SourceThatCannotBeOpenedStopsTheRunBeforeAnyArea) {
  MakeBase("one", 1);
  MakeBase("tree/t", 1);
  Write("cm.prefs", "AREA CM 2:200/1 JAM one\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  // Sources are opened in order and the first failure ends the run. In the first case tree is not
  // scanned, while in the second the prefs file has already been read and so its line remains. No
  // case reaches "Now working on", although usable bases exist.
  const Case cases[] = {
      {{"one", "--fidoconfig=nosuch", "--scan=tree"}, {"Can't open nosuch!"}},
      {{"--crashmail-prefs=cm.prefs", "--scan=nodir", "one"}, {"Reading CrashMail prefs cm.prefs..", "Can't open nodir!"}},
      {{"--scan=one.JHR"}, {"Can't open one.JHR!"}},
      {{"--jamnntpd-groups=tree"}, {"Can't open tree!"}},  // a directory is no groups file
      {{"--crashmail-prefs"}, {"Can't open crashmail.prefs!"}},  // none of its default files exists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // With this file installed the option without a value would find a default, and the expected
    // failure would not occur. The case is then left out while the others still run.
    if (c.args[0] == "--crashmail-prefs" && fs::exists("/etc/ftn/crashmail.prefs")) continue;
    Run run = RunIn(c.args);
    EXPECT_EQ(run.exitCode, 254);
    EXPECT_EQ(SourceLines(run.out), c.expected);
    // The log is compared unfiltered, so nothing besides these messages may be written to it.
    EXPECT_EQ(run.log, c.expected);
  }
}

TEST_F(AreaSourcesTest, SourcesWithoutJamAreasAreFatalAsBefore) {
  Write("cm.prefs", "AREA MSGONLY 2:200/1 MSG msg/msgonly\n");
  // MSGONLY is counted in the summary, whereas the passthrough area is not, so the expected count
  // is 1 and not 2.
  Write("config", "EchoArea MSGONLY /msg/msgonly -b msg\nEchoArea PASSED passthrough\n");
  ASSERT_TRUE(fs::create_directory(dir_.File("empty")));
  Run run = RunIn({"--crashmail-prefs=cm.prefs", "--fidoconfig=config", "--scan=empty"});
  EXPECT_EQ(run.exitCode, 254);
  // Each source says what it passed over, so the stop is no riddle.
  const std::vector<std::string> expected = {"Reading CrashMail prefs cm.prefs..",
                                             "cm.prefs: 1 *.MSG area passed over, not JAM",
                                             "Reading fidoconfig config..",
                                             "config: 1 *.MSG area passed over, not JAM",
                                             "Scanning empty for JAM bases..",
                                             "No JAM areas found.."};
  EXPECT_EQ(SourceLines(run.out), expected);
  EXPECT_EQ(run.log, expected);
}

TEST_F(AreaSourcesTest, ReportOfTheConfigurationChainKeepsOneSource) {
  MakeBase("net", 1);
  Write("crashmail.prefs", "AREA NOT.READ 2:200/1 JAM net\n");  // read only when named
  // With no source option the program looks for configuration files itself and finds this one.
  ASSERT_TRUE(WriteBytes(dir_.File("areas.xm"), BuildXmailAreas({{"NET", "net"}})));
  Run run = RunIn({"--report=report.json"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(SourceLines(run.out), (std::vector<std::string>{"Reading xMail config files..", "Now working on: NET"}));
  nlohmann::json report = nlohmann::json::parse(ReadFileText(dir_.File("report.json")));
  const nlohmann::json source = {{"kind", "xmail"}, {"file", "areas.xm"}};
  EXPECT_EQ(report["source"], source);
  // Built with array() because braces around a single json value may be taken as a copy of that
  // value instead of a list with one element.
  EXPECT_EQ(report["sources"], nlohmann::json::array({source}));
}

}  // namespace
}  // namespace quarvel::testing
