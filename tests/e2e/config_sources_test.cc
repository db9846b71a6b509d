// SPDX-License-Identifier: MIT
// The built program, run without an argument in a directory that holds
// configuration files and the JAM bases they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "jam_writer/jam_base_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::Bytes;
using testing::TempDir;

// The exit code starts at -1, which no test here expects.
struct RunResult {
  int exitCode = -1;
  std::vector<std::string> stdoutLines;
  std::vector<std::string> logTexts;  // the text of each log line, after "QRVL "
};

// A clean base of `messages` active messages at `name` in `dir`.
void MakeBase(const TempDir& dir, const std::string& name, std::uint32_t messages) {
  testing::JamBaseBuilder builder;
  // With `messages` at 0 the loop adds nothing and the base is written without messages.
  for (std::uint32_t n = 1; n <= messages; ++n) builder.AddMessage(n);
  ASSERT_TRUE(builder.WriteTo(dir.File(name)));
}

// A base whose fixed header claims one active message more than it holds.
void MakeBadBase(const TempDir& dir, const std::string& name) {
  testing::JamBaseBuilder builder;
  builder.AddMessage(1).ActiveMsgs(2);
  ASSERT_TRUE(builder.WriteTo(dir.File(name)));
}

void Write(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  ASSERT_TRUE(testing::WriteBytes(dir.File(name), bytes));
}

// Runs the program without a base path, in line mode, with `dir` as the
// current directory.
RunResult RunQuarvelIn(const TempDir& dir) {
  // The log is read whole and is not removed, and the program appends to it. A test therefore
  // calls this once for each directory; a second run there would return the log lines of both.
  testing::ProgramResult run = testing::RunQuarvel({"--plain"}, {.cwd = dir.path(), .timeoutSeconds = 30});
  EXPECT_FALSE(run.timedOut);
  return {run.exitCode, testing::Lines(run.out), testing::LogTexts(testing::ReadFileText(dir.File("QUARVEL.LOG")))};
}

// Compares whole lines, so the blanks in front of the colon in "Areas scanned  : 3" count as well.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The lines among `lines` that start with one of the `prefixes`, in order.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    for (const std::string& prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        // Without this break a line that fits two prefixes would be listed twice.
        break;
      }
    }
  }
  return out;
}

// Keeps the lines that tell which source was read, how reading it failed and which areas were
// checked. "No " covers both "No command line parameters.." and "No JAM areas found..". The totals
// fall outside these prefixes, so tests look them up with Has.
const std::vector<std::string> kSourceLines = {"Reading ", "Error reading", "No ", "Now working on: "};

TEST(ConfigSourcesTest, NoSourceIsFatal) {
  TempDir dir;
  RunResult run = RunQuarvelIn(dir);
  EXPECT_EQ(run.exitCode, 254);
  const std::vector<std::string> expected = {"No command line parameters & no areafile found!"};
  EXPECT_EQ(Matching(run.stdoutLines, kSourceLines), expected);
  // The whole log is compared: a fatal stop leaves no "End, QUARVEL" line behind its message.
  EXPECT_EQ(run.logTexts, (std::vector<std::string>{"Begin, QUARVEL", expected[0]}));
}

TEST(ConfigSourcesTest, KelvoAreasAreCheckedInFileOrderAndLaterSourcesIgnored) {
  TempDir dir;
  MakeBase(dir, "net", 3);
  MakeBase(dir, "local", 2);
  MakeBadBase(dir, "broken");
  // NET.Mail ends in a backslash and still finds the base "net". HUDSON is of another type and has
  // no base on disk, so it must be left out without a line.
  Write(dir, "areafile.kv", testing::BuildKelvoAreaFile({.unitCount = 4,
                                                    .areas = {{"NET.Mail", "net\\"},
                                                              {"HUDSON", "hudson", 1},
                                                              {"BROKEN", "broken"},
                                                              {"LOCAL", "local"}}}));
  // Both later lists name a good base, so had either been read, its "Reading" line and its area
  // would show up in the comparison below.
  Write(dir, "fastecho.cfg", testing::BuildFastEchoConfig({.areas = {{"FE", "net"}}}));
  Write(dir, "areas.xm", testing::BuildXmailAreas({{"XM", "net"}}));

  RunResult run = RunQuarvelIn(dir);
  EXPECT_EQ(run.exitCode, 1);  // the broken area's count is off
  const std::vector<std::string> expected = {"Reading Kelvo areafile", "Now working on: NET.Mail",
                                             "Now working on: BROKEN", "Now working on: LOCAL"};
  EXPECT_EQ(Matching(run.stdoutLines, kSourceLines), expected);
  EXPECT_EQ(Matching(run.logTexts, kSourceLines), expected);
  // HUDSON is not counted among the 3 areas. The headers are 3 from net, 1 from broken and 2 from
  // local, 6 in all; the wrong claim in the broken base's fixed header does not change the number
  // of active ones, which is counted from the messages.
  EXPECT_TRUE(Has(run.stdoutLines, "Areas scanned  : 3"));
  EXPECT_TRUE(Has(run.stdoutLines, "Areas corrupt  : 1"));
  EXPECT_TRUE(Has(run.stdoutLines, "Headers scanned : 6"));
  EXPECT_TRUE(Has(run.stdoutLines, "Headers active  : 6"));
  // A corrupt area is no fatal stop, so the log is closed as usual even with exit code 1.
  EXPECT_EQ(run.logTexts.back(), "End, QUARVEL");
}

TEST(ConfigSourcesTest, FastEchoUnderUpperCaseNameIsReadWhenThereIsNoAreafile) {
  TempDir dir;
  MakeBase(dir, "one", 1);
  MakeBase(dir, "two", 4);
  // The upper-case name matters where file names are case-sensitive: the program has to find it
  // there as well. The tag Fido.ONE is expected in lower case below, unlike a Kelvo tag, which
  // keeps its case.
  Write(dir, "FASTECHO.CFG", testing::BuildFastEchoConfig({.revision = 6,
                                                      .nodeCount = 2,
                                                      .extensionLength = 100,
                                                      .areas = {{"Fido.ONE", "one\\"}, {"TWO", "two"}}}));
  Write(dir, "areas.xm", testing::BuildXmailAreas({{"XM", "one"}}));

  RunResult run = RunQuarvelIn(dir);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> expected = {"Reading Fastecho config file..", "Now working on: fido.one",
                                             "Now working on: two"};
  EXPECT_EQ(Matching(run.stdoutLines, kSourceLines), expected);
  EXPECT_EQ(Matching(run.logTexts, kSourceLines), expected);
  EXPECT_TRUE(Has(run.stdoutLines, "Areas scanned  : 2"));
  // One message in the first base and four in the second.
  EXPECT_TRUE(Has(run.stdoutLines, "Headers scanned : 5"));
  EXPECT_TRUE(Has(run.stdoutLines, "Errors found   : 0"));
}

TEST(ConfigSourcesTest, XmailIsTheLastSource) {
  TempDir dir;
  MakeBase(dir, "a", 2);
  MakeBase(dir, "b", 1);
  // Beta stands before Alpha to show that file order is kept and nothing is sorted. Skip points to
  // the good base "a" but has type 2, so it is left out and "a" is checked once, under Alpha.
  Write(dir, "areas.xm", testing::BuildXmailAreas({{"Beta", "b"}, {"Skip", "a", 2}, {"Alpha", "a"}}));

  RunResult run = RunQuarvelIn(dir);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> expected = {"Reading xMail config files..", "Now working on: Beta",
                                             "Now working on: Alpha"};
  EXPECT_EQ(Matching(run.stdoutLines, kSourceLines), expected);
  EXPECT_TRUE(Has(run.stdoutLines, "Areas scanned  : 2"));
  // One header from "b" and two from "a"; had Skip been checked too, there would be 5.
  EXPECT_TRUE(Has(run.stdoutLines, "Headers scanned : 3"));
}

// A source that opens but lists no JAM area, or cannot be read, ends the
// run; the later sources are not read even when they list areas.
TEST(ConfigSourcesTest, TheFirstSourceThatOpensDecides) {
  // `expected` serves twice: as the source lines printed and, after the opening line, as the
  // entire log.
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
    std::vector<std::string> expected;
  };
  Bytes shortFastEcho = testing::BuildFastEchoConfig({});
  testing::Truncate(shortFastEcho, 100);
  // The cases fail in two ways. A list that reads well but holds no usable area, such as the xMail
  // one with an empty tag and a type 2 entry, ends with "No JAM areas found..". A broken areafile
  // header stops the run by itself, while a cut fastecho.cfg reports its error and then the
  // missing areas too.
  const Case cases[] = {
      {"areafile without JAM areas", "areafile.kv",
       testing::BuildKelvoAreaFile({.areas = {{"SKIPPED", "a", 3, 0x0010}, {"SQUISH", "a", 2}}}),
       {"Reading Kelvo areafile", "No JAM areas found.."}},
      {"3-byte areafile", "areafile.kv", Bytes{6, 0, 244},
       {"Reading Kelvo areafile", "Error reading AREAFILE header"}},
      {"fastecho.cfg without its main block", "fastecho.cfg", shortFastEcho,
       {"Reading Fastecho config file..", "Error reading fastecho.cfg!", "No JAM areas found.."}},
      {"areas.xm without JAM areas", "areas.xm", testing::BuildXmailAreas({{"", "a"}, {"SQUISH", "a", 2}}),
       {"Reading xMail config files..", "No JAM areas found.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps the files and the log of the case before out of this
    // one.
    TempDir dir;
    MakeBase(dir, "a", 1);
    Write(dir, c.file, c.bytes);
    // Every source after this one lists the good area.
    if (std::string(c.file) == "areafile.kv") {
      Write(dir, "fastecho.cfg", testing::BuildFastEchoConfig({.areas = {{"FE", "a"}}}));
    }
    Write(dir, "areas.xm", testing::BuildXmailAreas({{"XM", "a"}}));
    // The line above has just overwritten areas.xm with a good list. For the case that tests
    // areas.xm itself, its own bytes have to be put back, or the run would find an area and
    // succeed.
    if (std::string(c.file) == "areas.xm") Write(dir, c.file, c.bytes);

    RunResult run = RunQuarvelIn(dir);
    EXPECT_EQ(run.exitCode, 254);
    EXPECT_EQ(Matching(run.stdoutLines, kSourceLines), c.expected);
    // No closing line is expected, since all of these runs end in a fatal stop.
    std::vector<std::string> log = {"Begin, QUARVEL"};
    log.insert(log.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(run.logTexts, log);
  }
}

}  // namespace
}  // namespace quarvel
