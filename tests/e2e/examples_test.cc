// SPDX-License-Identifier: MIT
// Runs the built program on a copy of the example areas in examples/ and
// compares every line it prints with what the area check must find there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using quarvel::testing::LinesWithoutRunTime;
using quarvel::testing::LogTexts;
using quarvel::testing::ProgramResult;
using quarvel::testing::ReadFileText;
using quarvel::testing::TotalsLines;

// A run of the program or of the generator ends within this.
constexpr double kRunLimitSeconds = 60;

const std::vector<std::string> kBrokenFindings = {
    "Warning! Found active header with MsgNum 101 at offset 1842, while",
    "this number was also found in header at offset 1289!",
    "Warning! Found active message header with MsgNum #101 at",
    "Offset 1842, but the equivalent .JDX entry .HdrOffset set to: 1289",
    "Message at offset 2128 has a TxtOffset of 2783",
    "But the .JDT file is only 1251 bytes!",
    "Message at offset 2409 has msgnum #99, BaseMsgNum is 100!",
    "Warning! Found active message header with MsgNum #104 at",
    "Offset 2688, but the equivalent .JDX entry .HdrOffset set to: 1024",
    "Message at offset 3228 has msgnum #112, Highest should be 107!",
    "Possibly trailing data in Header file?",
    "Expected active (JHR.ActiveMsgs): 12",
    "Found active   : 10",
};

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quarvel::testing::CopyExamples(dir_.path());
  }

  // Runs the program with --plain and `argument` (none when empty) in the copy.
  ProgramResult Run(const std::string& argument) {
    std::vector<std::string> args = {"--plain"};
    if (!argument.empty()) args.push_back(argument);
    ProgramResult run = quarvel::testing::RunQuarvel(args, {.cwd = dir_.path(), .timeoutSeconds = kRunLimitSeconds});
    EXPECT_FALSE(run.timedOut);
    return run;
  }

  // The log's message texts, time stamps and the Begin and End lines taken off.
  std::vector<std::string> LoggedTexts() {
    std::vector<std::string> texts;
    for (const std::string& text : LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")))) {
      if (text != "Begin, QUARVEL" && text != "End, QUARVEL") texts.push_back(text);
    }
    return texts;
  }

  // Every stdout line but the run time, which depends on the clock; there
  // must be exactly one run-time line.
  static std::vector<std::string> WithoutRunTime(const ProgramResult& run) {
    int runTimeLines = 0;
    std::vector<std::string> lines = LinesWithoutRunTime(run.out, &runTimeLines);
    EXPECT_EQ(runTimeLines, 1) << "run-time lines";
    return lines;
  }

  quarvel::testing::TempDir dir_;
};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ExamplesTest, EachAreaAloneGivesExactlyItsFindingsAndTotals) {
  struct Case {
    const char* base;
    std::vector<std::string> findings;
    std::vector<std::string> totals;
    int exitCode;
  };
  const Case cases[] = {
      {"clean", {}, TotalsLines(10, 8, 2, 0, 1, 0), 0},
      {"broken", kBrokenFindings, TotalsLines(11, 10, 1, 7, 1, 1), 1},
      {"lowercase", {}, TotalsLines(5, 5, 0, 0, 1, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    fs::remove(dir_.File("QUARVEL.LOG"));
    ProgramResult run = Run(c.base);
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::vector<std::string> messages = Concat({{"Now working on: " + std::string(c.base)}, c.findings});
    EXPECT_EQ(WithoutRunTime(run), Concat({messages, c.totals}));
    std::vector<std::string> logged = LoggedTexts();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind("Done! Total runtime: ", 0), 0u);
    logged.pop_back();
    EXPECT_EQ(logged, messages);
  }
}

TEST_F(ExamplesTest, AreaFileRunChecksTheListedJamAreasInOrder) {
  ProgramResult run = Run("");
  EXPECT_EQ(run.exitCode, 1);
  // NETMAIL is a Squish base and EXAMPLE.PASSIVE carries the skip bit.
  std::vector<std::string> expected = Concat({
      {"Reading Kelvo areafile", "Now working on: EXAMPLE.CLEAN", "Now working on: EXAMPLE.BROKEN"},
      kBrokenFindings,
      {"Now working on: EXAMPLE.LOWERCASE"},
      TotalsLines(26, 23, 3, 7, 3, 1),
  });
  EXPECT_EQ(WithoutRunTime(run), expected);
}

// The indented lines of the README's "Output" section, indent taken off.
std::vector<std::string> ReadmeOutputSample() {
  std::vector<std::string> sample;
  bool inOutput = false;
  for (const std::string& line : quarvel::testing::Lines(ReadFileText(std::string(QUARVEL_SOURCE_DIR) + "/README.md"))) {
    if (line.rfind("## ", 0) == 0) inOutput = line == "## Output";
    if (inOutput && line.rfind("    ", 0) == 0) sample.push_back(line.substr(4));
  }
  return sample;
}

// The README shows what the quick start's run on the examples prints in line
// mode, line by line; only the run time may differ.
TEST_F(ExamplesTest, ReadmeOutputSectionIsWhatTheExamplesPrint) {
  std::vector<std::string> sample = ReadmeOutputSample();
  ProgramResult run = Run("");
  std::vector<std::string> printed = quarvel::testing::Lines(run.out);
  ASSERT_EQ(sample.size(), printed.size()) << run.out;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    if (quarvel::testing::IsRunTimeLine(printed[i])) {
      EXPECT_TRUE(quarvel::testing::IsRunTimeLine(sample[i])) << "README line " << i << ": " << sample[i];
    } else {
      EXPECT_EQ(sample[i], printed[i]) << "README line " << i;
    }
  }
}

// What a run leaves in examples/ (the quick start's QUARVEL.LOG) is no
// example file: only the example files are copied and compared.
TEST_F(ExamplesTest, CheckingLeavesTheExampleFilesUnchanged) {
  Run("broken");
  Run("");
  const std::string examples = std::string(QUARVEL_SOURCE_DIR) + "/examples";
  for (const std::string& name : quarvel::testing::ExampleFiles(examples)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFileText(dir_.File(name)), ReadFileText(examples + "/" + name));
  }
}

// The committed files are what tools/make_examples writes. make_examples is
// built beside the program; without it there is nothing to compare.
TEST_F(ExamplesTest, GeneratorWritesTheCommittedFiles) {
  // Beside the program, with the same extension (".exe" on Windows).
  fs::path generator = fs::path(QUARVEL_BINARY).parent_path() / ("make_examples" + fs::path(QUARVEL_BINARY).extension().string());
  if (!fs::exists(generator)) GTEST_SKIP() << generator << " is not built";
  quarvel::testing::TempDir out;
  ProgramResult run = quarvel::testing::RunProgram({generator.string(), out.path()}, {.timeoutSeconds = kRunLimitSeconds});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> committed, generated;
  // .gitattributes is no example, nor what a run left (QUARVEL.LOG).
  committed = quarvel::testing::ExampleFiles(std::string(QUARVEL_SOURCE_DIR) + "/examples");
  for (const auto& entry : fs::directory_iterator(out.path())) generated.push_back(entry.path().filename().string());
  std::sort(committed.begin(), committed.end());
  std::sort(generated.begin(), generated.end());
  ASSERT_EQ(generated, committed);
  for (const std::string& name : committed) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFileText(out.File(name)) == ReadFileText(std::string(QUARVEL_SOURCE_DIR) + "/examples/" + name))
        << "examples/" << name << " differs from what make_examples writes";
  }
}

}  // namespace
