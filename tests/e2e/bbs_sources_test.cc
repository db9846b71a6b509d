// SPDX-License-Identifier: MIT
// The built program with the area lists of GoldED+, MBSE and ViSiON/3, run in
// a temporary directory in line mode: what it prints and logs, its exit code
// and the sources its report names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/bbs_file_builder.h"
#include "support/host.h"
#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

// The lines a source or an area begins with, the fatal stops, and the
// messages about parts of a source.
bool IsSourceLine(const std::string& line) {
  // rfind with position 0 can match only at the very start of the line, so a heading such as
  // "Areas scanned : 2" is dropped and a "No " further along a line does not count.
  for (const char* prefix : {"Reading ", "Can't ", "No ", "Now working on: "}) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  // The texts tested from here on follow a tag or a file name, so they are looked for anywhere in
  // the line: "mareas.data: not an MBSE area file" is kept for its ": not an ".
  if (line.find(" is the same base as ") != std::string::npos) return true;
  return line.find("passed over") != std::string::npos || line.find(": not an ") != std::string::npos ||
         line.find("no areas read") != std::string::npos;
}

// GoogleTest builds a new fixture for each test, so each one starts in an empty directory of its
// own. A test first lays out its bases and lists by names relative to that directory, then calls
// RunIn, which makes the same directory the program's current one.
class BbsSourcesTest : public ::testing::Test {
 protected:
  // Both lists hold just what IsSourceLine lets through, in the order written, so a test can
  // compare them whole and catch a missing, extra or misplaced line.
  struct Run {
    int exitCode = -1;
    std::vector<std::string> lines;  // the source lines printed
    std::vector<std::string> log;    // the source lines logged
  };

  // The variables in `unset` could otherwise lead the program to a configuration of the machine
  // the test runs on. A name may stand in both `env` and `unset`, as MBSE_ROOT does in the MBSE
  // test, which counts on the value in `env` to win.
  Run RunIn(std::vector<std::string> args, std::map<std::string, std::string> env = {},
            std::vector<std::string> unset = {"FIDOCONFIG", "CMCONFIGFILE", "MBSE_ROOT", "FTND_ROOT", "GOLDED",
                                              "GED"}) {
    args.insert(args.begin(), "--plain");
    // Unless the caller names a home directory, it lies inside the temporary one, so a search
    // below HOME cannot find the user's own files.
    if (env.count("HOME") == 0) env["HOME"] = dir_.File("home");
    ProgramOptions options{.cwd = dir_.path(), .timeoutSeconds = 60, .env = env, .unsetEnv = unset};
    ProgramResult result = RunQuarvel(args, options);
    // These are EXPECT and not ASSERT because an ASSERT returns without a value, which a function
    // that returns a Run cannot do.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.err, "");
    Run run;
    run.exitCode = result.exitCode;
    for (const std::string& line : LinesWithoutRunTime(result.out)) {
      if (IsSourceLine(line)) run.lines.push_back(line);
    }
    for (const std::string& text : LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")))) {
      if (IsSourceLine(text)) run.log.push_back(text);
    }
    // The program appends to its log. Left in place, it would give the next RunIn of the same test
    // the lines of this run as well.
    fs::remove(dir_.File("QUARVEL.LOG"));
    return run;
  }

  // `name` carries no extension. The parent directories are made first, so a test can name a deep
  // path at once; the messages are numbered 1 to `messages`. A failed ASSERT here leaves this
  // helper only, not the test that called it.
  void MakeBase(const std::string& name, std::uint32_t messages) {
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= messages; ++n) builder.AddMessage(n);
    ASSERT_TRUE(builder.WriteTo(dir_.File(name)));
  }

  // Nothing here creates directories, and no test makes bbs/configs or home/.golded beforehand, so
  // WriteTextFile is relied on to do it.
  void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(WriteTextFile(dir_.File(name), text)); }

  // Needs an earlier RunIn with --report=report.json. RunIn does not remove the report, so after a
  // later run without that option this would still return the sources of the earlier one.
  nlohmann::json ReportSources() {
    return nlohmann::json::parse(ReadFileText(dir_.File("report.json")))["sources"];
  }

  TempDir dir_;
};

TEST_F(BbsSourcesTest, MbseAreasAreCheckedFromTheFileOrTheRootDirectories) {
  MakeBase("mbse/var/mail/fido/test", 2);
  MakeBase("mbse/var/mail/local/chat", 1);
  // "Old" is the inactive area, its last field being false, and no base is made for it; it must
  // leave no line at all. "Local chat" has an empty tag, so its heading shows the name instead.
  MbseFileLayout layout{16, 804, 48,
                        {{"Fidonet test", "FIDO.TEST", "mbse/var/mail/fido/test"},
                         {"Old", "OLD", "mbse/var/mail/old", false},
                         {"Local chat", "", "mbse/var/mail/local/chat"}}};
  fs::create_directories(dir_.File("mbse/etc"));
  ASSERT_TRUE(WriteBytes(dir_.File("mbse/etc/mareas.data"), BuildMbseAreaFile(layout)));
  const std::vector<std::string> areas = {"Now working on: FIDO.TEST", "Now working on: Local chat"};
  {
    // The path is given relative to the current directory, and the printed line, the log and the
    // report all repeat it just as it was given.
    Run run = RunIn({"--mbse=mbse/etc/mareas.data", "--report=report.json"});
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> expected = {"Reading MBSE areas mbse/etc/mareas.data.."};
    expected.insert(expected.end(), areas.begin(), areas.end());
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.log, expected);
    EXPECT_EQ(ReportSources(), nlohmann::json::parse(R"([{"kind":"mbse","file":"mbse/etc/mareas.data"}])"));
  }
  // Each variable is tried alone, as the other one stays in RunIn's unset list. The root only
  // locates etc/mareas.data: the base paths inside the file begin with "mbse/" and still count
  // from the current directory.
  for (const char* variable : {"MBSE_ROOT", "FTND_ROOT"}) {
    SCOPED_TRACE(variable);
    Run run = RunIn({"--mbse"}, {{variable, dir_.File("mbse")}});
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> expected = {"Reading MBSE areas " + dir_.File("mbse") + "/etc/mareas.data.."};
    expected.insert(expected.end(), areas.begin(), areas.end());
    EXPECT_EQ(run.lines, expected);
  }
}

TEST_F(BbsSourcesTest, AnMbseFileWhoseHeaderDoesNotFitStopsTheRun) {
  MakeBase("one", 1);
  Bytes cut = BuildMbseAreaFile({16, 804, 0, {{"One", "ONE", "one"}, {"Two", "TWO", "one"}}});
  // One byte less leaves the second area's record incomplete. The first area is whole, and "one"
  // is also named on the command line, yet neither is checked: the run stops before its first "Now
  // working on:" line.
  cut.resize(cut.size() - 1);
  ASSERT_TRUE(WriteBytes(dir_.File("mareas.data"), cut));
  Run run = RunIn({"one", "--mbse=mareas.data"});
  EXPECT_EQ(run.exitCode, 254);
  const std::vector<std::string> expected = {"Reading MBSE areas mareas.data..",
                                             "mareas.data: not an MBSE area file"};
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.log, expected);
  // A file that does not open stops the run before any "Reading" line, so the error stands alone.
  Run missing = RunIn({"--mbse=nosuch.data"});
  EXPECT_EQ(missing.exitCode, 254);
  EXPECT_EQ(missing.lines, std::vector<std::string>{"Can't open nosuch.data!"});
}

TEST_F(BbsSourcesTest, Vision3AreasAreCheckedBelowTheRootsData) {
  // The three bases match three ways to find one: a path below bbs/data, an empty base_path, for
  // which the tag in lower case is looked up in msgbases (FSX_GEN gives fsx_gen), and an absolute
  // path outside the root, used as it stands.
  MakeBase("bbs/data/msgbases/general", 2);
  MakeBase("bbs/data/msgbases/fsx_gen", 1);
  MakeBase("shared/netmail", 1);
  // A Windows path holds backslashes, which JSON escapes.
  std::string netmail = dir_.File("shared/netmail");
  // The search goes on two characters later, past the inserted backslash and the one it escapes.
  // With a step of one it would find the old backslash again and never end: in a\b the hit is at
  // 1, the text becomes a\\b, and the search resumes at 3, on the b.
  for (std::size_t at = netmail.find('\\'); at != std::string::npos; at = netmail.find('\\', at + 2)) {
    netmail.insert(at, 1, '\\');
  }
  Write("bbs/configs/message_areas.json",
        R"([{"id": 1, "tag": "GENERAL", "base_path": "msgbases/general", "area_type": "local"},
            {"id": 2, "tag": "FSX_GEN", "base_path": "", "area_type": "echomail"},
            {"id": 2, "tag": "TWICE", "base_path": "msgbases/general"},
            {"id": 3, "tag": "NETMAIL", "base_path": ")" +
            netmail + R"(", "area_type": "netmail"}])");
  Run run = RunIn({"--vision3=bbs", "--report=report.json"});
  EXPECT_EQ(run.exitCode, 0);
  // "area 3" is the position in the list counted from 1, not the id, which is 2. The duplicate
  // costs only itself: NETMAIL after it is still checked and the exit code stays 0.
  const std::vector<std::string> expected = {
      "Reading ViSiON/3 areas bbs/configs/message_areas.json..",
      "bbs/configs/message_areas.json: area 3 (TWICE): id 2 is that of an earlier area, passed over",
      "Now working on: GENERAL", "Now working on: FSX_GEN", "Now working on: NETMAIL"};
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.log, expected);
  EXPECT_EQ(ReportSources(),
            nlohmann::json::parse(R"([{"kind":"vision3","file":"bbs/configs/message_areas.json"}])"));
  // Without DIR the current directory is the root.
  Run missing = RunIn({"--vision3"});
  EXPECT_EQ(missing.exitCode, 254);
  EXPECT_EQ(missing.lines, std::vector<std::string>{"Can't open configs/message_areas.json!"});
}

TEST_F(BbsSourcesTest, TheNewSourcesCombineWithTheOthersInCommandLineOrder) {
  MakeBase("one", 1);
  MakeBase("bbs/data/msgbases/general", 1);
  MakeBase("mbse/area", 1);
  // With no base_path at all the area is found as with an empty one, by its tag in lower case:
  // bbs/data/msgbases/general.
  Write("bbs/configs/message_areas.json", R"([{"id": 1, "tag": "GENERAL"}])");
  ASSERT_TRUE(WriteBytes(dir_.File("mareas.data"), BuildMbseAreaFile({16, 804, 0, {{"Area", "MBSE.AREA", "mbse/area"}}})));
  Write("config", "EchoArea FIDO ./one -b jam\n");
  Run run = RunIn({"--mbse=mareas.data", "one", "--vision3=bbs", "--fidoconfig=config", "--report=report.json"});
  EXPECT_EQ(run.exitCode, 0);
  // Every source is read, and duplicates are settled, before the first area is checked. The areas
  // then follow in the order of the arguments, with "one" between the MBSE and the ViSiON/3 area.
  const std::vector<std::string> expected = {
      "Reading MBSE areas mareas.data..", "Reading ViSiON/3 areas bbs/configs/message_areas.json..",
      "Reading fidoconfig config..",
      // FIDO's base is one's: checked once, under the tag that came first.
      "FIDO is the same base as one, checked once",
      "Now working on: MBSE.AREA",        "Now working on: one",
      "Now working on: GENERAL"};
  EXPECT_EQ(run.lines, expected);
  // The bare "one" is a source too, without a file. The fidoconfig stays in the list although its
  // single area was dropped as a duplicate.
  const nlohmann::json sources = nlohmann::json::parse(R"([{"kind":"mbse","file":"mareas.data"},
      {"kind":"command-line","file":null}, {"kind":"vision3","file":"bbs/configs/message_areas.json"},
      {"kind":"fidoconfig","file":"config"}])");
  EXPECT_EQ(ReportSources(), sources);
}

TEST_F(BbsSourcesTest, GoldedAreasAndTheAreafilesTheyNameAreChecked) {
  MakeBase("msg/netmail", 1);
  MakeBase("msg/fido", 2);
  MakeBase("msg/cm", 1);
  Write("home/.golded/golded.cfg",
        "; GoldED+ on a test system\n"
        "IF LINUX\n"
        "AREADEF NETMAIL \"Netmail\" A Net JAM " + dir_.File("msg/netmail") + " . (Loc Pvt)\n"
        "ELSE\n"
        "AREADEF NETMAIL.W32 \"Netmail\" A Net JAM " + dir_.File("msg/netmail") + " . (Loc Pvt)\n"
        "ENDIF\n"
        "AREADEF DOSAREA \"Written on DOS\" A Echo JAM c:\\fido\\jam\\dosarea\\ . (Loc)\n"
        "AREADEF OLDHUDSON \"Hudson\" A Echo Hudson 12 . (Loc)\n"
        "AREADEF OLDMSG \"*.MSG\" A Echo Opus c:\\fido\\msg\\ . (Loc)\n"
        "AREAFILE Fidoconfig " + dir_.File("fido/config") + "\n"
        "AREAFILE Crashmail %CMPREFS%\n"
        "AREAFILE Squish c:\\squish\\squish.cfg\n");
  Write("fido/config", "EchoArea FIDO " + dir_.File("msg/fido") + " -b jam\n");
  // The prefs are reached through %CMPREFS%, which the run sets to "cm.prefs"; both that name and
  // msg/cm count from the current directory.
  Write("cm.prefs", "AREA CM 2:200/1 JAM msg/cm\n");
  // Without =FILE the file is found below the home directory.
  Run run = RunIn({"--golded", "--report=report.json"}, {{"CMPREFS", "cm.prefs"}});
  EXPECT_EQ(run.exitCode, 0);
  const std::string cfg = dir_.File("home") + "/.golded/golded.cfg";
  // The areas of golded.cfg come first, then those of the files it names, in the order of their
  // AREAFILE lines. DOSAREA loses its trailing backslash before .JHR is added, and a base that
  // cannot be opened leaves the exit code at 0. The Hudson area gets no line here; the count of 1
  // is the Opus area alone.
  const std::vector<std::string> expected = {
      "Reading GoldED+ config " + cfg + "..",
      "Reading fidoconfig " + dir_.File("fido/config") + "..",
      "Reading CrashMail prefs cm.prefs..",
      cfg + ":12: AREAFILE Squish is not read (only Fidoconfig and Crashmail are), passed over",
      cfg + ": 1 *.MSG area passed over, not JAM",
      // LINUX holds on Linux, WIN32 on Windows.
      HostIsWindows() ? "Now working on: NETMAIL.W32" : "Now working on: NETMAIL",
      "Now working on: DOSAREA",
      "Can't open c:\\fido\\jam\\dosarea.JHR!",
      "Now working on: FIDO",
      "Now working on: CM"};
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.log, expected);
  // json::array keeps the outer list an array, while the inner lists of string-keyed pairs become
  // objects. The two area files that were read are not sources of their own in the report.
  EXPECT_EQ(ReportSources(),
            nlohmann::json::array(
                {{{"kind", "golded"}, {"file", cfg}, {"skippedAreas", {{"msg", 1}, {"squish", 0}}}}}));
  Run missing = RunIn({"--golded=nosuch.cfg"});
  EXPECT_EQ(missing.exitCode, 254);
  EXPECT_EQ(missing.lines, std::vector<std::string>{"Can't open nosuch.cfg!"});
}

}  // namespace
}  // namespace quarvel::testing
