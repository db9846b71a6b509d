// The manual page man/quarvel.1 against the built program: groff renders it
// without a single warning, it has the sections a reader looks for, it
// describes exactly the options that `quarvel --help` lists, and it names
// the version the program reports.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/missing_tool.h"
#include "support/run_program.h"

namespace quarvel::testing {
namespace {

const std::string kManPage = std::string(QUARVEL_SOURCE_DIR) + "/man/quarvel.1";

// The full path of `program` found on PATH, or "".
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The option names ("--plain", "--max-messages", "--") in `--help` output:
// the bracketed ones of the usage lines and the first column of the option
// table (lines that start with blanks and a dash; the column ends at the
// first two blanks; names may be listed with ", " between them).
std::set<std::string> OptionsInHelp(const std::string& help) {
  static const std::regex kBracketed(R"(\[(-[^\] =\[]*))");
  static const std::regex kName(R"(^(-[^ =\[,]*))");
  std::set<std::string> options;
  for (const std::string& line : Lines(help)) {
    for (std::sregex_iterator it(line.begin(), line.end(), kBracketed), end; it != end; ++it) {
      options.insert((*it)[1]);
    }
    std::size_t first = line.find_first_not_of(' ');
    if (first == 0 || first == std::string::npos || line[first] != '-') continue;
    std::string column = line.substr(first, line.find("  ", first) - first);
    std::stringstream names(column);
    std::string name;
    while (std::getline(names, name, ',')) {
      name.erase(0, name.find_first_not_of(' '));
      std::smatch match;
      if (std::regex_search(name, match, kName)) options.insert(match[1]);
    }
  }
  return options;
}

// A roff line with its request name, font escapes, \c and quotes taken off,
// and "\-" made a plain dash.
std::string PlainRoff(std::string line) {
  if (!line.empty() && line[0] == '.') {
    std::size_t space = line.find(' ');
    line = space == std::string::npos ? "" : line.substr(space + 1);
  }
  line = std::regex_replace(line, std::regex(R"(\\f(\[[A-Z]*\]|[A-Z]))"), "");
  line = std::regex_replace(line, std::regex(R"(\\c|\\%|")"), "");
  return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

// The option names in the tags (the line after each .TP or .TQ) of the
// OPTIONS section of the page's roff source.
std::set<std::string> OptionsInManPage(const std::string& roff) {
  static const std::regex kName(R"((^|[ ,])(-[^ =\[,]*))");
  std::set<std::string> options;
  bool inOptions = false;
  bool tagNext = false;
  for (const std::string& line : Lines(roff)) {
    if (line.rfind(".SH", 0) == 0) {
      inOptions = PlainRoff(line) == "OPTIONS";
      continue;
    }
    if (!inOptions) continue;
    if (line == ".TP" || line == ".TQ") {
      tagNext = true;
      continue;
    }
    if (!tagNext) continue;
    tagNext = false;
    std::string tag = PlainRoff(line);
    for (std::sregex_iterator it(tag.begin(), tag.end(), kName), end; it != end; ++it) options.insert((*it)[2]);
  }
  return options;
}

std::string Help() {
  ProgramResult help = RunQuarvel({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  return help.out;
}

TEST(ManPageTest, GroffRendersItWithoutAWarningAndWithEverySection) {
  std::string groff = FindOnPath("groff");
  if (groff.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "groff is not installed (Debian package groff-base)";
  ProgramResult render = RunProgram({groff, "-man", "-Tutf8", "-ww", kManPage}, {.env = {{"LC_ALL", "C.UTF-8"}}});
  ASSERT_FALSE(render.timedOut);
  EXPECT_EQ(render.exitCode, 0);
  EXPECT_EQ(render.err, "");
  // Section headings stand alone on their line, in bold: overstruck
  // ("N\bNA\bA...") or between SGR sequences, as grotty is set up.
  std::string text = std::regex_replace(render.out, std::regex("(.\b|\x1b\\[[0-9;]*m)"), "");
  std::size_t at = 0;
  for (std::string section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONFIGURATION FILES", "EXIT STATUS",
                              "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"}) {
    std::string heading = '\n' + section;
    heading += '\n';
    std::size_t found = text.find(heading, at);
    EXPECT_NE(found, std::string::npos) << section << " missing or out of order";
    if (found != std::string::npos) at = found;
  }
}

TEST(ManPageTest, OptionsAreExactlyThoseOfHelp) {
  std::set<std::string> help = OptionsInHelp(Help());
  // The reading of --help must find what it always lists.
  ASSERT_TRUE(help.count("--help") && help.count("--version") && help.count("--")) << Help();
  std::set<std::string> page = OptionsInManPage(ReadFileText(kManPage));
  for (const std::string& option : help) EXPECT_TRUE(page.count(option)) << option << " is not in the man page's OPTIONS";
  for (const std::string& option : page) EXPECT_TRUE(help.count(option)) << option << " is in the man page but not in --help";
}

TEST(ManPageTest, OptionReadersFindAddedOptions) {
  // A help text and a page with one option more than today's, in the
  // shapes the two are written in.
  std::string help =
      "Usage: quarvel [--plain] [--report=FILE]\n"
      "               [--deep] [--] [BASEPATH]\n"
      "\n"
      "  --plain            lines\n"
      "  -q, --quiet        fewer lines, for a run\n"
      "                     from cron (- for none)\n"
      "  --                 end of options\n";
  EXPECT_EQ(OptionsInHelp(help), (std::set<std::string>{"--plain", "--report", "--deep", "-q", "--quiet", "--"}));
  std::string roff =
      ".SH SYNOPSIS\n.B quarvel\n.RB [ \\-\\-deep ]\n.SH OPTIONS\n.TP\n.B \\-\\-plain\nLines.\n"
      ".TP\n.BI \\-\\-report= file\nA report.\n.TP\n.BR \\-q \", \" \\-\\-quiet\nFewer.\n.TP\n.B \\-\\-\nEnd.\n"
      ".SH EXIT STATUS\n.TP\n.B 0\nClean.\n";
  EXPECT_EQ(OptionsInManPage(roff), (std::set<std::string>{"--plain", "--report", "-q", "--quiet", "--"}));
}

TEST(ManPageTest, NamesTheVersionTheProgramReports) {
  ProgramResult version = RunQuarvel({"--version"});
  ASSERT_EQ(version.exitCode, 0);
  std::string roff = ReadFileText(kManPage);
  std::string title = roff.substr(0, roff.find('\n'));
  ASSERT_EQ(title.rfind(".TH QUARVEL 1 ", 0), 0u) << title;
  std::string shown = version.out.substr(0, version.out.find('\n'));
  EXPECT_NE(title.find("\"" + shown + "\""), std::string::npos) << title << " does not name " << shown;
}

}  // namespace
}  // namespace quarvel::testing
