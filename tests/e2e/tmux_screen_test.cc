// SPDX-License-Identifier: MIT
// The built program on a real terminal: it runs inside a detached tmux
// session of a fixed size, and the screen tmux holds afterwards is read back
// as text, as text with colours, and with the cursor position. Skipped when
// tmux is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::JamBaseBuilder;

// Runs `command` through the shell and returns its standard output.
std::string Capture(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return output;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted.push_back(c);
  }
  return quoted + "'";
}

std::string RightTrimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// One cell of a captured screen: its glyph and its colours as ANSI numbers
// (30-37/90-97 foreground, 40-47/100-107 background; 39/49 for defaults).
struct ScreenCell {
  std::string glyph;
  int foreground = 39;
  int background = 49;
};

// Reads tmux's "capture-pane -e" output: glyphs with SGR sequences between
// them. tmux sends only the changes from one cell to the next, across line
// ends too, so the colours carry over from one line to the next.
std::vector<std::vector<ScreenCell>> ParseColouredCapture(const std::string& text) {
  std::vector<std::vector<ScreenCell>> rows;
  int foreground = 39;
  int background = 49;
  for (const std::string& line : testing::Lines(text)) {
    std::vector<ScreenCell> row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end = line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') {
          std::vector<int> params;
          std::string numbers = line.substr(i + 2, end - i - 2);
          std::size_t at = 0;
          do {
            std::size_t next = numbers.find(';', at);
            std::string piece = numbers.substr(at, next == std::string::npos ? std::string::npos : next - at);
            params.push_back(piece.empty() ? 0 : std::atoi(piece.c_str()));
            at = next == std::string::npos ? numbers.size() + 1 : next + 1;
          } while (at <= numbers.size());
          for (std::size_t p = 0; p < params.size(); ++p) {
            int value = params[p];
            if (value == 0) {
              foreground = 39;
              background = 49;
            } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) {
              foreground = value;
            } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107) || value == 49) {
              background = value;
            } else if ((value == 38 || value == 48) && p + 2 < params.size() && params[p + 1] == 5) {
              int colour = params[p + 2];
              int ansi = colour < 8 ? 30 + colour : colour < 16 ? 90 + colour - 8 : value == 38 ? 39 : 49;
              if (value == 38) foreground = ansi;
              else background = ansi + 10;
              p += 2;
            }
          }
        }
        i = end + 1;
        continue;
      }
      unsigned char lead = static_cast<unsigned char>(line[i]);
      std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      row.push_back(ScreenCell{line.substr(i, length), foreground, background});
      i += length;
    }
    rows.push_back(row);
  }
  return rows;
}

// One tmux server of our own, on a private socket inside the test's temp
// directory, killed when the test ends; the directory goes with it.
class TmuxScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::HostIsWindows()) GTEST_SKIP() << "tmux runs on POSIX; the Windows console is tested there through Wine";
    int status = 0;
    Capture("command -v tmux >/dev/null 2>&1", &status);
    if (status != 0) QUARVEL_SKIP_FOR_MISSING_TOOL() << "tmux is not installed (Debian package tmux)";
    // Under /tmp: the socket's path must stay short.
    tempDir_ = std::make_unique<testing::TempDir>("/tmp");
    dir_ = tempDir_->path();
    socket_ = dir_ + "/tmux.sock";
  }

  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
  }

  std::string Tmux(const std::string& arguments) {
    return Capture("timeout 5 tmux -f /dev/null -S " + ShellQuote(socket_) + " " + arguments + " 2>/dev/null");
  }

  // Starts the program on `basePath` (relative to the temp dir) in a session
  // of `columns` x `rows` and waits, at most about thirty seconds (a loaded
  // machine can hold a new tmux server back for many seconds), until it has
  // ended and its last message is on the screen. Returns its exit code, or
  // -1 when it did not end in time. `program` is the shell words that start
  // the program (this build's, unless given).
  int RunInTerminal(int columns, int rows, const std::string& basePath, const std::string& term = "xterm-256color",
                    const std::string& program = ShellQuote(QUARVEL_BINARY)) {
    std::string rcFile = dir_ + "/rc";
    std::string inner = "cd " + ShellQuote(dir_) + " && env -u NO_COLOR TERM=" + term + " " + program + " " +
                        ShellQuote(basePath) + "; echo $? > " + ShellQuote(rcFile) + "; exec sleep 60";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         ShellQuote("sh -c " + ShellQuote(inner)));
    for (int attempt = 0; attempt < 600; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      FILE* file = std::fopen(rcFile.c_str(), "r");
      if (file == nullptr) continue;
      int code = -1;
      int read = std::fscanf(file, "%d", &code);
      std::fclose(file);
      if (read == 1 && Tmux("capture-pane -p").find("Done! Total runtime:") != std::string::npos) {
        // The last frame is one write; let tmux take in whatever of it is
        // still on its way (the cursor placement at its end).
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return code;
      }
    }
    return -1;
  }

  // A base with two active headers numbered 2: four messages, one deleted,
  // and two findings of two lines each.
  void MakeBaseWithDuplicates() {
    JamBaseBuilder builder;
    builder.AddMessage(1).AddMessage(2).AddMessage(2).AddMessage(3, true);
    ASSERT_TRUE(builder.WriteTo(dir_ + "/DUPES"));
  }

  std::vector<std::string> ScreenLines() { return testing::Lines(Tmux("capture-pane -p")); }
  std::string Cursor() { return RightTrimmed(testing::Lines(Tmux("display -p '#{cursor_x} #{cursor_y}'")).at(0)); }

  std::unique_ptr<testing::TempDir> tempDir_;
  std::string dir_;
  std::string socket_;
};

// The static rows above the message window, values in place, as the
// terminal shows them (tmux drops trailing blanks).
const char* const kExpectedTop[] = {
    "┌────────────────────────────────────────────────────┐█████████████████████████",
    "│ QUARVEL 1.00                                       │ Made in Vestrimaldoriak",
    "└────────────────────────────────────────────────────┘█████████████████████████",
    "┌ Totals: ─────────────────────────────────────────────────────────────────────┐",
    "│ Headers scanned : 4                  Errors found   : 2                      │",
    "│ Headers active  : 3                  Areas scanned  : 1                      │",
    "│ Headers deleted : 1                  Areas corrupt  : 1                      │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "┌ This area: ──────────────────────────────────────────────────────────────────┐",
    "│ Headers scanned : 4                  Errors found   : 2                      │",
    "│ Headers active  : 3                  Area tag       : DUPES                  │",
    "│ Headers deleted : 1                  Current offset : 1291                   │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "┌ Messages: ───────────────────────────────────────────────────────────────────┐",
};

// The messages of the run, oldest first, as the message window holds them.
const char* const kExpectedMessages[] = {
    "│ Now working on: DUPES                                                        │",
    "│ Warning! Found active message header with MsgNum #2 at                       │",
    "│ Offset 1113, but the equivalent .JDX entry .HdrOffset set to: 1202           │",
    "│ Warning! Found active header with MsgNum 2 at offset 1202, while             │",
    "│ this number was also found in header at offset 1113!                         │",
};

constexpr const char* kEmptyMessageRow =
    "│                                                                              │";
constexpr const char* kBottomBorder =
    "└──────────────────────────────────────────────────────────────────────────────┘";

void ExpectScreen(const std::vector<std::string>& lines, int rows) {
  ASSERT_EQ(static_cast<int>(lines.size()), rows);
  const int messageBottom = rows - 5;
  for (int row = 0; row < 14; ++row) EXPECT_EQ(RightTrimmed(lines[row]), kExpectedTop[row]) << "row " << row;
  // Five findings and progress lines, then the run time on the bottom row.
  const int firstMessage = messageBottom - 5;
  for (int row = 14; row < firstMessage; ++row) EXPECT_EQ(lines[row], kEmptyMessageRow) << "row " << row;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[firstMessage + i], kExpectedMessages[i]) << "row " << firstMessage + i;
  EXPECT_EQ(lines[messageBottom].rfind("│ Done! Total runtime: ", 0), 0u) << lines[messageBottom];
  EXPECT_NE(lines[messageBottom].find(" seconds."), std::string::npos) << lines[messageBottom];
  EXPECT_EQ(lines[rows - 4], kBottomBorder);
  for (int row = rows - 3; row < rows; ++row) EXPECT_EQ(RightTrimmed(lines[row]), "") << "row " << row;
}

void ExpectColours(const std::vector<std::vector<ScreenCell>>& cells) {
  ASSERT_GE(cells.size(), 14u);
  struct Case {
    int row, column;
    const char* glyph;
    int foreground, background;
  };
  const Case cases[] = {
      {0, 0, "┌", 36, 40},   // borders cyan
      {0, 60, "█", 31, 40},  // banner: red top band
      {1, 60, "i", 30, 47},  // white-on-grey middle band (black on light grey)
      {2, 60, "█", 34, 40},  // blue bottom band
      {1, 2, "Q", 37, 40},   // title in light grey
      {3, 2, "T", 36, 40},   // caption in the border's colour
      {4, 2, "H", 93, 40},   // labels yellow
      {10, 39, "A", 93, 40},
      {4, 20, "4", 37, 40},  // values light grey
      {13, 79, "┐", 36, 40},
  };
  for (const Case& c : cases) {
    ASSERT_LT(static_cast<std::size_t>(c.column), cells[c.row].size()) << c.row;
    const ScreenCell& cell = cells[c.row][c.column];
    EXPECT_EQ(cell.glyph, c.glyph) << c.row << "," << c.column;
    EXPECT_EQ(cell.foreground, c.foreground) << c.row << "," << c.column;
    EXPECT_EQ(cell.background, c.background) << c.row << "," << c.column;
  }
}

TEST_F(TmuxScreenTest, EightyByTwentyFive) {
  MakeBaseWithDuplicates();
  ASSERT_EQ(RunInTerminal(80, 25, "DUPES"), 1);
  ExpectScreen(ScreenLines(), 25);
  ExpectColours(ParseColouredCapture(Tmux("capture-pane -e -p")));
  // Where output goes on after the run: the message window's bottom border.
  EXPECT_EQ(Cursor(), "0 21");
}

TEST_F(TmuxScreenTest, HundredByFiftyKeepsTheLayoutAtTheLeft) {
  MakeBaseWithDuplicates();
  ASSERT_EQ(RunInTerminal(100, 50, "DUPES"), 1);
  std::vector<std::string> lines = ScreenLines();
  ExpectScreen(lines, 50);
  ExpectColours(ParseColouredCapture(Tmux("capture-pane -e -p")));
  EXPECT_EQ(Cursor(), "0 46");
}

// A fix run has the areas fixed on the Totals window's bottom border, in
// the border's colour with the value in the values' colour; the rest of the
// Totals and This-area windows is what a plain run shows. A dry run mends
// nothing and counts nothing, as its closing lines do.
TEST_F(TmuxScreenTest, FixRunShowsTheAreasFixedUnderTheTotals) {
  struct Case {
    const char* options;
    int exitCode;
    const char* bottomBorder;
  };
  const Case cases[] = {
      {"--fix --dry-run", 1, "└───────────────────────────────────────── Areas fixed: 0 ─────────────────────┘"},
      {"--fix", 0, "└───────────────────────────────────────── Areas fixed: 1 ─────────────────────┘"},
  };
  MakeBaseWithDuplicates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(RunInTerminal(80, 25, "DUPES", "xterm-256color", ShellQuote(QUARVEL_BINARY) + " " + c.options),
              c.exitCode);
    std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 25u);
    for (int row = 0; row < 14; ++row) {
      EXPECT_EQ(RightTrimmed(lines[row]), row == 7 ? c.bottomBorder : kExpectedTop[row]) << "row " << row;
    }
    EXPECT_EQ(lines[21], kBottomBorder);
    std::vector<std::vector<ScreenCell>> cells = ParseColouredCapture(Tmux("capture-pane -e -p"));
    ASSERT_GE(cells.size(), 8u);
    ASSERT_GE(cells[7].size(), 80u);
    for (int column : {0, 41, 43, 54, 58, 79}) EXPECT_EQ(cells[7][column].foreground, 36) << column;
    EXPECT_EQ(cells[7][56].foreground, 37);
    Tmux("kill-server");
    std::remove((dir_ + "/rc").c_str());
  }
}

// Too small a terminal, or one that cannot place the cursor, gets plain
// lines instead of the layout.
TEST_F(TmuxScreenTest, SmallOrDumbTerminalsGetLines) {
  MakeBaseWithDuplicates();
  struct Case {
    int columns, rows;
    const char* term;
  };
  for (const Case& c : {Case{79, 25, "xterm-256color"}, Case{80, 18, "xterm-256color"}, Case{80, 25, "dumb"}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + c.term);
    ASSERT_EQ(RunInTerminal(c.columns, c.rows, "DUPES", c.term), 1);
    std::vector<std::string> lines = ScreenLines();
    ASSERT_FALSE(lines.empty());
    std::string screen = Tmux("capture-pane -p");
    EXPECT_EQ(screen.find("┌"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Headers scanned : 4"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Areas corrupt  : 1"), std::string::npos) << screen;
    Tmux("kill-server");
    std::remove((dir_ + "/rc").c_str());
  }
}

// The Windows build in the same terminal, through Wine: its console draws
// the frame's cells with WriteConsoleOutputW, and the pane must then hold
// the same text, the same cursor and the same colours as this build's
// screen. Wine's console writes light grey and black, the PC's defaults, as
// the terminal's default colours; they are compared as such. Small
// consoles get plain lines. Runs where QUARVEL_WINE_EXE names a built
// quarvel.exe and wine is installed (.ci/windows); skipped elsewhere.
TEST_F(TmuxScreenTest, WineConsoleShowsTheSameScreen) {
  const char* exe = std::getenv("QUARVEL_WINE_EXE");
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "QUARVEL_WINE_EXE does not name a built quarvel.exe";
  int status = 0;
  std::string wine = RightTrimmed(Capture("command -v wine", &status));
  if (status != 0 || wine.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "wine is not installed";
  if (!wine.empty() && wine.back() == '\n') wine.pop_back();
  const std::string program = "env WINEDEBUG=-all " + ShellQuote(wine) + " " + ShellQuote(exe);
  MakeBaseWithDuplicates();

  // Blanks at the end of a row are dropped: Wine's console may clear the
  // rest of a row rather than write its blanks, and tmux gives no cells for
  // that.
  auto normalised = [](std::vector<std::vector<ScreenCell>> cells) {
    for (auto& row : cells) {
      while (!row.empty() && row.back().glyph == " ") row.pop_back();
      for (ScreenCell& cell : row) {
        if (cell.foreground == 39) cell.foreground = 37;
        if (cell.background == 49) cell.background = 40;
      }
    }
    return cells;
  };
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 50}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    ASSERT_EQ(RunInTerminal(columns, rows, "DUPES"), 1);
    std::vector<std::string> nativeLines = ScreenLines();
    std::string nativeCursor = Cursor();
    auto nativeCells = normalised(ParseColouredCapture(Tmux("capture-pane -e -p")));
    Tmux("kill-server");
    std::remove((dir_ + "/rc").c_str());

    ASSERT_EQ(RunInTerminal(columns, rows, "DUPES", "xterm-256color", program), 1);
    std::vector<std::string> wineLines = ScreenLines();
    ExpectScreen(wineLines, rows);
    EXPECT_EQ(wineLines, nativeLines);
    EXPECT_EQ(Cursor(), nativeCursor);
    auto wineCells = normalised(ParseColouredCapture(Tmux("capture-pane -e -p")));
    ExpectColours(wineCells);
    ASSERT_EQ(wineCells.size(), nativeCells.size());
    for (std::size_t row = 0; row < wineCells.size(); ++row) {
      ASSERT_EQ(wineCells[row].size(), nativeCells[row].size()) << "row " << row;
      for (std::size_t column = 0; column < wineCells[row].size(); ++column) {
        const ScreenCell& a = wineCells[row][column];
        const ScreenCell& b = nativeCells[row][column];
        EXPECT_TRUE(a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background)
            << row << "," << column << ": " << a.glyph << " " << a.foreground << "/" << a.background << " against "
            << b.glyph << " " << b.foreground << "/" << b.background;
      }
    }
    Tmux("kill-server");
    std::remove((dir_ + "/rc").c_str());
  }

  // Too small a console: plain lines, whatever TERM says.
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 18}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    ASSERT_EQ(RunInTerminal(columns, rows, "DUPES", "xterm-256color", program), 1);
    std::string screen = Tmux("capture-pane -p");
    EXPECT_EQ(screen.find("┌"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Headers scanned : 4"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Areas corrupt  : 1"), std::string::npos) << screen;
    Tmux("kill-server");
    std::remove((dir_ + "/rc").c_str());
  }
}

// Ctrl+C typed at the terminal while the full screen waits for an area a
// writer holds locked: the run ends with "Interrupted by signal 2" in the
// message window and in the log before the End line, exit code 130, and the
// cursor visible again. This build's screen, and the Windows build's console
// through Wine where QUARVEL_WINE_EXE names it (Wine turns the terminal's
// SIGINT into the console's Ctrl+C event).
TEST_F(TmuxScreenTest, CtrlCEndsTheRunAndLeavesTheTerminalUsable) {
  std::vector<std::pair<std::string, std::string>> programs = {{"native", ShellQuote(QUARVEL_BINARY)}};
  const char* exe = std::getenv("QUARVEL_WINE_EXE");
  if (exe != nullptr && *exe != '\0') {
    int status = 0;
    std::string wine = RightTrimmed(Capture("command -v wine", &status));
    if (!wine.empty() && wine.back() == '\n') wine.pop_back();
    if (status == 0 && !wine.empty()) programs.push_back({"wine", "env WINEDEBUG=-all " + ShellQuote(wine) + " " + ShellQuote(exe)});
  }
  for (const char* name : {"first", "busy"}) {
    JamBaseBuilder builder;
    builder.AddMessage(1).AddMessage(2);
    ASSERT_TRUE(builder.WriteTo(dir_ + "/" + name));
  }
  testing::HeldFile writer(dir_ + "/busy.JHR", testing::Hold::kWritingLocked);
  ASSERT_TRUE(writer.held());
  for (const auto& [which, program] : programs) {
    SCOPED_TRACE(which);
    std::string rcFile = dir_ + "/rc";
    std::remove(rcFile.c_str());
    std::remove((dir_ + "/QUARVEL.LOG").c_str());
    // The shell ignores the terminal's SIGINT, so that it lives to write the
    // exit code; the program sets its own handler.
    std::string inner = "trap '' INT; cd " + ShellQuote(dir_) + " && env -u NO_COLOR TERM=xterm-256color " + program +
                        " --wait=60 first busy; echo $? > " + ShellQuote(rcFile) + "; exec sleep 60";
    Tmux("new-session -d -x 80 -y 25 " + ShellQuote("sh -c " + ShellQuote(inner)));
    // The screen shows no new frame while the lock is waited for: the log
    // tells when the run has come to busy.
    bool waiting = false;
    for (int attempt = 0; attempt < 400 && !waiting; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      waiting = testing::ReadFileText(dir_ + "/QUARVEL.LOG").find("Now working on: busy") != std::string::npos;
    }
    ASSERT_TRUE(waiting) << Tmux("capture-pane -p");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Tmux("send-keys C-c");
    int code = -1;
    for (int attempt = 0; attempt < 400 && code < 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      FILE* file = std::fopen(rcFile.c_str(), "r");
      if (file == nullptr) continue;
      if (std::fscanf(file, "%d", &code) != 1) code = -1;
      std::fclose(file);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(code, 130);
    std::string screen = Tmux("capture-pane -p");
    EXPECT_NE(screen.find("Interrupted by signal 2"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("is being written"), std::string::npos) << screen;
    EXPECT_EQ(testing::Lines(Tmux("display -p '#{cursor_flag}'")).at(0), "1") << "the cursor is hidden";
    std::vector<std::string> logged = testing::LogTexts(testing::ReadFileText(dir_ + "/QUARVEL.LOG"));
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2], "Interrupted by signal 2");
    EXPECT_EQ(logged.back(), "End, QUARVEL");
    Tmux("kill-server");
  }
}

}  // namespace
}  // namespace quarvel
