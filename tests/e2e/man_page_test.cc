// SPDX-License-Identifier: MIT
// The manual page man/quarvel.1 against the built program: groff renders it
// without a single warning, it has the sections a reader looks for, it
// describes exactly the options that `quarvel --help` lists, and it names
// the version the program reports.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/find_program.h"
#include "support/missing_tool.h"
#include "support/run_program.h"

namespace quarvel::testing {
namespace {

const std::string kManPage = std::string(QUARVEL_SOURCE_DIR) + "/man/quarvel.1";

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
  std::string groff = FindInPath("groff");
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

// The page as man shows it on a terminal of 80 columns (groff with the same
// line length where man is not installed): left-aligned, so no line has its
// blanks stretched to fill it. Two blanks stand only after the end of a
// sentence (groff's sentence space) and before the text of a tagged
// paragraph, whose column is fixed.
TEST(ManPageTest, ReadsCleanlyAtEightyColumns) {
  std::string man = FindInPath("man");
  std::string groff = FindInPath("groff");
  if (man.empty() && groff.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "neither man nor groff is installed (Debian: man-db, groff-base)";
  ProgramOptions options{.env = {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}}, .unsetEnv = {"MAN_KEEP_FORMATTING"}};
  ProgramResult render = man.empty() ? RunProgram({groff, "-man", "-Tutf8", "-P-cbou", "-rLL=78n", kManPage}, options)
                                     : RunProgram({man, "-l", kManPage}, options);
  ASSERT_FALSE(render.timedOut);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  std::string text = std::regex_replace(render.out, std::regex("(.\b|\x1b\\[[0-9;]*m)"), "");
  std::vector<std::string> lines = Lines(text);
  ASSERT_GT(lines.size(), 100u);
  // The tagged paragraphs' text column: 7 for the page, 7 more for a tag.
  constexpr std::size_t kTagColumn = 14;
  static const std::regex kRun("([^ ])( {2,})");
  int stretched = 0;
  for (std::size_t n = 1; n + 1 < lines.size(); ++n) {  // not the title and footer lines
    const std::string& line = lines[n];
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    for (std::sregex_iterator it(line.begin() + static_cast<long>(first), line.end(), kRun), end; it != end; ++it) {
      std::size_t blanks = static_cast<std::size_t>((*it)[2].length());
      std::size_t endColumn = first + static_cast<std::size_t>(it->position(2)) + blanks;
      char before = (*it)[1].str().back();
      bool sentenceEnd = blanks == 2 && std::string(".!?:)").find(before) != std::string::npos;
      // A closing quotation mark after a sentence's end (UTF-8 ends in 0x9D).
      bool quotedEnd = blanks == 2 && static_cast<unsigned char>(before) == 0x9D;
      if (sentenceEnd || quotedEnd || endColumn == kTagColumn) continue;
      ++stretched;
      ADD_FAILURE() << "blanks stretched in line " << n << ": \"" << line << "\"";
    }
  }
  EXPECT_EQ(stretched, 0);
}

// Every option name ("--plain", "-q") written in `text`.
std::set<std::string> OptionNamesIn(const std::string& text) {
  static const std::regex kName(R"((^|[\[| ])(--?[A-Za-z][A-Za-z0-9-]*|--)(?=[\]=\[| ]|$))");
  std::set<std::string> names;
  for (const std::string& line : Lines(text)) {
    for (std::sregex_iterator it(line.begin(), line.end(), kName), end; it != end; ++it) names.insert((*it)[2]);
  }
  return names;
}

// The synopses, where a reader looks first, list every option --help knows:
// the README's (the first block under "## Command line") and the man page's.
TEST(ManPageTest, SynopsesListEveryOptionOfHelp) {
  std::set<std::string> help = OptionsInHelp(Help());
  ASSERT_TRUE(help.count("--quiet") && help.count("-q") && help.count("--area")) << Help();

  std::string readme = ReadFileText(std::string(QUARVEL_SOURCE_DIR) + "/README.md");
  std::size_t section = readme.find("\n## Command line\n");
  ASSERT_NE(section, std::string::npos);
  std::string block;
  bool inBlock = false;
  for (const std::string& line : Lines(readme.substr(section + 1))) {
    bool code = line.rfind("    ", 0) == 0;
    if (code) block += line + "\n";
    if (inBlock && !code && !line.empty()) break;
    inBlock = inBlock || code;
  }
  ASSERT_NE(block.find("quarvel "), std::string::npos) << block;
  std::set<std::string> readmeNames = OptionNamesIn(block);

  std::string roff = ReadFileText(kManPage);
  std::size_t from = roff.find(".SH SYNOPSIS");
  std::size_t to = roff.find(".SH", from + 1);
  ASSERT_NE(from, std::string::npos);
  std::string synopsis;
  for (const std::string& line : Lines(roff.substr(from, to - from))) synopsis += PlainRoff(line) + "\n";
  std::set<std::string> manNames = OptionNamesIn(synopsis);

  for (const std::string& option : help) {
    EXPECT_TRUE(readmeNames.count(option)) << option << " is not in the README's synopsis";
    EXPECT_TRUE(manNames.count(option)) << option << " is not in the man page's SYNOPSIS";
  }
}

}  // namespace
}  // namespace quarvel::testing
