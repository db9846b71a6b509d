// Runs the built program on a copy of the example areas in examples/ and
// compares every line it prints with what the area check must find there.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

struct Totals {
  unsigned scanned, active, deleted, errors, areas, corrupt;
};

std::string Labelled(const char* label, unsigned value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%u", label, value);
  return line;
}

std::vector<std::string> TotalsLines(const Totals& t) {
  return {
      Labelled("Headers scanned : ", t.scanned), Labelled("Headers active  : ", t.active),
      Labelled("Headers deleted : ", t.deleted), Labelled("Errors found   : ", t.errors),
      Labelled("Areas scanned  : ", t.areas),    Labelled("Areas corrupt  : ", t.corrupt),
  };
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // stdout
};

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("quarvel-examples-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(fs::path(QUARVEL_SOURCE_DIR) / "examples", dir_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with --plain and `argument` (none when empty) in the copy.
  ProgramRun RunQuarvel(const std::string& argument) {
    std::string command = "cd " + ShellQuoted(dir_.string());
    command += " && ";
    command += ShellQuoted(QUARVEL_BINARY);
    command += " --plain ";
    command += argument;
    command += " > stdout.txt 2> stderr.txt";
    int status = std::system(command.c_str());
    ProgramRun run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.lines = SplitLines(ReadText(dir_ / "stdout.txt"));
    return run;
  }

  // The log's message texts, time stamps and the Begin and End lines taken off.
  std::vector<std::string> LoggedTexts() {
    std::vector<std::string> texts;
    std::string log = ReadText(dir_ / "QUARVEL.LOG");
    for (std::string line : SplitLines(log)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t tag = line.find(" QRVL ");
      if (tag == std::string::npos) continue;
      std::string text = line.substr(tag + 6);
      if (text != "Begin, QUARVEL" && text != "End, QUARVEL") texts.push_back(text);
    }
    return texts;
  }

  // Every stdout line but the run time, which depends on the clock.
  static std::vector<std::string> WithoutRunTime(const ProgramRun& run) {
    std::vector<std::string> lines;
    bool seen = false;
    for (const std::string& line : run.lines) {
      if (line.rfind("Done! Total runtime: ", 0) == 0 && line.size() > 30 &&
          line.substr(line.size() - 9) == " seconds.") {
        seen = true;
        continue;
      }
      lines.push_back(line);
    }
    EXPECT_TRUE(seen) << "no run-time line";
    return lines;
  }

  fs::path dir_;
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
    Totals totals;
    int exitCode;
  };
  const Case cases[] = {
      {"clean", {}, {10, 8, 2, 0, 1, 0}, 0},
      {"broken", kBrokenFindings, {11, 10, 1, 7, 1, 1}, 1},
      {"lowercase", {}, {5, 5, 0, 0, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    fs::remove(dir_ / "QUARVEL.LOG");
    ProgramRun run = RunQuarvel(c.base);
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::vector<std::string> messages = Concat({{"Now working on: " + std::string(c.base)}, c.findings});
    EXPECT_EQ(WithoutRunTime(run), Concat({messages, TotalsLines(c.totals)}));
    std::vector<std::string> logged = LoggedTexts();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind("Done! Total runtime: ", 0), 0u);
    logged.pop_back();
    EXPECT_EQ(logged, messages);
  }
}

TEST_F(ExamplesTest, AreaFileRunChecksTheListedJamAreasInOrder) {
  ProgramRun run = RunQuarvel("");
  EXPECT_EQ(run.exitCode, 1);
  // NETMAIL is a Squish base and EXAMPLE.PASSIVE carries the skip bit.
  std::vector<std::string> expected = Concat({
      {"Reading Kelvo areafile", "Now working on: EXAMPLE.CLEAN", "Now working on: EXAMPLE.BROKEN"},
      kBrokenFindings,
      {"Now working on: EXAMPLE.LOWERCASE"},
      TotalsLines({26, 23, 3, 7, 3, 1}),
  });
  EXPECT_EQ(WithoutRunTime(run), expected);
}

// The log that a run of the quick start leaves in examples/ is no example file.
bool IsRunOutput(const fs::path& path) { return path.filename() == "QUARVEL.LOG"; }

TEST_F(ExamplesTest, CheckingLeavesTheExampleFilesUnchanged) {
  RunQuarvel("broken");
  RunQuarvel("");
  for (const auto& entry : fs::directory_iterator(fs::path(QUARVEL_SOURCE_DIR) / "examples")) {
    if (IsRunOutput(entry.path())) continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(ReadText(dir_ / entry.path().filename()), ReadText(entry.path()));
  }
}

// The committed files are what tools/make_examples writes. make_examples is
// built beside the program; without it there is nothing to compare.
TEST_F(ExamplesTest, GeneratorWritesTheCommittedFiles) {
  fs::path generator = fs::path(QUARVEL_BINARY).parent_path() / "make_examples";
  if (!fs::exists(generator)) GTEST_SKIP() << generator << " is not built";
  fs::path out = dir_ / "generated";
  fs::create_directories(out);
  std::string command = ShellQuoted(generator.string());
  command += ' ';
  command += ShellQuoted(out.string());
  command += " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> committed, generated;
  for (const auto& entry : fs::directory_iterator(fs::path(QUARVEL_SOURCE_DIR) / "examples")) {
    std::string name = entry.path().filename().string();
    if (name[0] != '.' && !IsRunOutput(entry.path())) committed.push_back(name);  // .gitattributes is no output
  }
  for (const auto& entry : fs::directory_iterator(out)) generated.push_back(entry.path().filename().string());
  std::sort(committed.begin(), committed.end());
  std::sort(generated.begin(), generated.end());
  ASSERT_EQ(generated, committed);
  for (const std::string& name : committed) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadText(out / name) == ReadText(fs::path(QUARVEL_SOURCE_DIR) / "examples" / name))
        << "examples/" << name << " differs from what make_examples writes";
  }
}

}  // namespace
