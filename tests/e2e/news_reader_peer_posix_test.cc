// SPDX-License-Identifier: MIT
// A real reader reads what --fix leaves: JamNNTPd, the NNTP server of
// Debian's jamnntpd package, serves a mended area on 127.0.0.1, and a client
// here lists its articles (GROUP, XOVER) and fetches every one (ARTICLE).
// The articles must be the intact messages of the damaged base, each under
// its number with its own text and MSGID, as worked out from the damaged
// bytes alone; a reply link a newsreader follows (References) must lead to
// the message the REPLY kludge names. A clean base built here is served
// first, to hold the client and the rendering rules below to the server.
//
// The server is jamnntpd's i386 build. The amd64 build of the same package
// reads each .JDX record as 16 bytes (its JAM library keeps the record's
// 32-bit fields in `unsigned long`), so it serves a 12-message area as 6
// articles, article 2 from message 3's record: a test against it would test
// that fault. .ci/run unpacks the i386 package into build-peers/.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/damaged_bases.h"
#include "support/find_program.h"
#include "support/intact_messages.h"
#include "support/missing_tool.h"
#include "support/nntp_client.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = "AREA";
constexpr double kServerStartSeconds = 10;
constexpr double kAnswerSeconds = 10;

std::uint32_t At32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// ---------------------------------------------------------------------------
// The server.

bool IsElf32(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  in.read(head, 5);
  return in && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F' && head[4] == 1;
}

// The jamnntpd to serve with: $QUARVEL_JAMNNTPD when set (taken as given),
// else the i386 build .ci/run unpacks, else an installed one that is a
// 32-bit build. "" with `why` set when there is none.
std::string FindJamnntpd(std::string* why) {
  if (const char* given = std::getenv("QUARVEL_JAMNNTPD"); given != nullptr && *given != '\0') return given;
  std::vector<std::string> candidates = {std::string(QUARVEL_SOURCE_DIR) +
                                         "/build-peers/jamnntpd-i386/usr/sbin/jamnntpd"};
  if (std::string inPath = FindInPath("jamnntpd"); !inPath.empty()) candidates.push_back(inPath);
  candidates.push_back("/usr/sbin/jamnntpd");
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), X_OK) == 0 && IsElf32(candidate)) {
      if (access("/lib/ld-linux.so.2", X_OK) != 0) {
        *why = candidate + " needs the 32-bit loader /lib/ld-linux.so.2 (Debian package libc6-i386)";
        return "";
      }
      return candidate;
    }
  }
  *why = "no i386 build of jamnntpd (.ci/run unpacks Debian's jamnntpd:i386 into build-peers/; the amd64 build "
         "reads .JDX records as 16 bytes)";
  return "";
}

// JamNNTPd serving one group, AREA, from the base `basePath` (its files
// named .jhr, .jdx, .jdt, .jlr, as JamNNTPd opens them), with its own
// configuration files in `dir`, on a port nothing else listens on. Killed
// when the object goes.
class NewsServer {
 public:
  NewsServer(const std::string& program, const std::string& dir, const std::string& basePath)
      : program_(program), dir_(dir) {
    WriteText("jamnntpd.groups", std::string(kGroup) + " A 2:5020/1042 " + basePath + "\n");
    WriteText("jamnntpd.allow", "127.0.0.1 * *\n");
    WriteText("jamnntpd.users", "");
    // No charset is read through a table, so a text's bytes are sent as
    // they are; JamNNTPd refuses a session without a charset for posting.
    WriteText("jamnntpd.xlat", "defaultpost iso-8859-1\npost iso-8859-1 LATIN-1\n");
  }
  ~NewsServer() { Stop(); }
  NewsServer(const NewsServer&) = delete;
  NewsServer& operator=(const NewsServer&) = delete;

  // Starts it and waits until it takes connections. JamNNTPd binds its port
  // without SO_REUSEADDR, so a port taken between the choice and the bind
  // makes it exit: then another port is tried.
  bool Start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreeLocalPort();
      if (port_ == 0) break;
      if (Launch() && WaitUntilServing()) return true;
      Stop();
    }
    return false;
  }

  int port() const { return port_; }

  // The server's own log and console output, for a failure's message.
  std::string Output() const {
    return "jamnntpd log:\n" + ReadFileText(dir_ + "/jamnntpd.log") + "jamnntpd output:\n" +
           ReadFileText(dir_ + "/jamnntpd.out");
  }

 private:
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }

  bool Launch() {
    const std::string portText = std::to_string(port_);
    std::vector<std::string> argv = {program_, "-port", portText, "-groups", "jamnntpd.groups", "-allow",
                                     "jamnntpd.allow", "-users", "jamnntpd.users", "-xlat", "jamnntpd.xlat",
                                     "-logfile", "jamnntpd.log"};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const std::string out = dir_ + "/jamnntpd.out";
    std::error_code ignored;
    fs::remove(dir_ + "/jamnntpd.log", ignored);
    fs::remove(out, ignored);
    // Only async-signal-safe calls after fork: the test binary may run threads.
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      int devNull = open("/dev/null", O_RDONLY);
      if (devNull >= 0) dup2(devNull, 0);
      int sink = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (sink >= 0) {
        dup2(sink, 1);
        dup2(sink, 2);
      }
      execv(args[0], args.data());
      _exit(127);
    }
    return true;
  }

  // Its log says when it listens on the port. A connection alone would not
  // tell: another server may hold the port, and this one then exits.
  bool WaitUntilServing() {
    const std::string listening = "is running on port " + std::to_string(port_);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(kServerStartSeconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;  // it ended (its port was taken, or it could not start)
        return false;
      }
      if (ReadFileText(dir_ + "/jamnntpd.log").find(listening) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string program_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// ---------------------------------------------------------------------------
// What a reader is shown.

// JamNNTPd sends a text line by line: a CR ends a line, LF and soft CR
// (8Dh) are left out, the text ends at its first NUL; trailing blanks and
// control characters of a line are dropped (except in the signature line
// "-- "). Long lines are wrapped as format=flowed: a line that ends in a
// space goes on in the next line; a line that starts with a space or
// "From " gets one space more in front; a line "." is sent as "..".
// Computed from a text's bytes alone.
bool IsSignatureLine(const std::string& line) { return line == "-- "; }

std::string WithoutTrailingBlanks(std::string line) {
  if (IsSignatureLine(line)) return line;
  while (!line.empty() && static_cast<unsigned char>(line.back()) < 33) line.pop_back();
  return line;
}

std::vector<std::string> ShownLines(const Bytes& text) {
  std::string kept;
  for (std::uint8_t byte : text) {
    if (byte == 0) break;
    if (byte != '\n' && byte != 0x8D) kept.push_back(static_cast<char>(byte));
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < kept.size()) {
    std::size_t end = kept.find('\r', start);
    if (end == std::string::npos) end = kept.size();
    lines.push_back(WithoutTrailingBlanks(kept.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// The lines of an article's body as sent, read back: the inverse of the
// stuffing and wrapping above.
std::vector<std::string> ReadBack(const std::vector<std::string>& sent) {
  std::vector<std::string> lines;
  std::string pending;
  bool continued = false;
  for (std::string line : sent) {
    if (line == "..") line = ".";
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    pending = continued ? pending + line : line;
    continued = !line.empty() && line.back() == ' ' && !IsSignatureLine(line);
    if (!continued) lines.push_back(WithoutTrailingBlanks(pending));
  }
  if (continued) lines.push_back(WithoutTrailingBlanks(pending));
  return lines;
}

// A subfield's text as JamNNTPd shows it in a header line: at most 199
// bytes, up to a NUL.
std::string ShownField(const Bytes& data) {
  std::string text(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 199));
  return text.substr(0, text.find('\0'));
}

std::vector<std::string> SubfieldTexts(const Bytes& subfields, std::uint16_t loId) {
  std::vector<std::string> texts;
  for (std::size_t at = 0; at + 8 <= subfields.size();) {
    std::uint32_t length = At32(subfields, at + 4);
    if (length > subfields.size() - at - 8) break;
    if ((subfields[at] | (subfields[at + 1] << 8)) == loId) {
      texts.push_back(ShownField(Bytes(subfields.begin() + at + 8, subfields.begin() + at + 8 + length)));
    }
    at += 8 + length;
  }
  return texts;
}

// One article as the client got it.
struct Article {
  std::vector<std::string> msgIds;           // X-JAM-MSGID lines, in order
  std::optional<std::uint32_t> references;  // the article a References line names
  std::vector<std::string> lines;            // the body, read back
};

struct ServedArea {
  std::string problem;  // empty when every answer came as NNTP says
  std::uint32_t first = 0, last = 0;
  std::vector<std::uint32_t> listed;  // the numbers XOVER lists, in order
  std::map<std::uint32_t, Article> articles;
};

std::uint32_t ParseNumber(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Reads the group as a newsreader does: GROUP, XOVER over its range, then
// ARTICLE for every article listed.
ServedArea ReadGroup(int port) {
  ServedArea area;
  NntpClient client(kAnswerSeconds);
  if (!client.Connect(port)) {
    area.problem = client.error();
    return area;
  }
  std::string status = client.Command(std::string("GROUP ") + kGroup);
  unsigned long count = 0, first = 0, last = 0;
  if (std::sscanf(status.c_str(), "211 %lu %lu %lu", &count, &first, &last) != 3) {
    area.problem = "GROUP: " + status + " " + client.error();
    return area;
  }
  area.first = static_cast<std::uint32_t>(first);
  area.last = static_cast<std::uint32_t>(last);
  if (count > 0) {
    status = client.Command("XOVER " + std::to_string(first) + "-" + std::to_string(last));
    std::vector<std::string> overview;
    if (status.compare(0, 3, "224") != 0 || !client.ReadBlock(&overview)) {
      area.problem = "XOVER: " + status + " " + client.error();
      return area;
    }
    for (const std::string& line : overview) area.listed.push_back(ParseNumber(line));
  }
  for (std::uint32_t number : area.listed) {
    status = client.Command("ARTICLE " + std::to_string(number));
    std::vector<std::string> block;
    if (status.compare(0, 3, "220") != 0 || !client.ReadBlock(&block)) {
      area.problem = "ARTICLE " + std::to_string(number) + ": " + status + " " + client.error();
      return area;
    }
    Article article;
    auto body = std::find(block.begin(), block.end(), std::string());
    for (auto line = block.begin(); line != body; ++line) {
      if (line->rfind("X-JAM-MSGID: ", 0) == 0) article.msgIds.push_back(line->substr(13));
      if (line->rfind("References: <", 0) == 0) article.references = ParseNumber(line->substr(13));
    }
    if (body != block.end()) article.lines = ReadBack(std::vector<std::string>(body + 1, block.end()));
    area.articles[number] = article;
  }
  client.Command("QUIT");
  return area;
}

// ---------------------------------------------------------------------------
// What the reader must be shown, from the bytes of the damaged base.

struct ExpectedArticle {
  std::string what;  // which message, for a failure's message
  std::optional<std::vector<std::string>> msgIds;  // unknown for a header the fix had to cut
  std::optional<std::string> replyId;
  std::vector<std::string> lines;
};

// The fix's changes that a reader sees, from its report: the headers it
// renumbered (offset to new number) and the headers it kept with their
// subfields or text cut (not intact, but kept with what was whole of them).
struct ReportedFix {
  std::map<std::uint32_t, std::uint32_t> renumbered;
  std::set<std::uint32_t> cut;
};

ReportedFix ReadReport(const std::string& path) {
  ReportedFix fix;
  std::ifstream in(path);
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  if (report.is_discarded()) {
    ADD_FAILURE() << "no report at " << path;
    return fix;
  }
  for (const auto& area : report["areas"]) {
    for (const auto& finding : area["findings"]) {
      const std::string code = finding["code"];
      if (code == "renumbered-duplicate") {
        fix.renumbered[finding["offset"].get<std::uint32_t>()] = finding["values"]["newMsgNum"].get<std::uint32_t>();
      } else if (code == "cut-text-length" || code == "cut-subfields") {
        fix.cut.insert(finding["offset"].get<std::uint32_t>());
      }
    }
  }
  return fix;
}

// Every active intact message of the damaged base under the number it must
// be served as, and every active header the fix reports kept with a cut,
// with the text bytes .JDT holds of it.
std::map<std::uint32_t, ExpectedArticle> ExpectedArticles(const Bytes& jhr, const Bytes& jdt, const ReportedFix& fix,
                                                          std::vector<std::string>* problems) {
  std::map<std::uint32_t, ExpectedArticle> expected;
  auto textOf = [&](std::uint32_t txtOffset, std::uint32_t txtLen) {
    std::uint64_t begin = std::min<std::uint64_t>(txtOffset, jdt.size());
    std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(txtOffset) + txtLen, jdt.size());
    return Bytes(jdt.begin() + static_cast<std::ptrdiff_t>(begin), jdt.begin() + static_cast<std::ptrdiff_t>(end));
  };
  auto add = [&](std::uint32_t offset, std::uint32_t msgNum, ExpectedArticle article) {
    auto renumbered = fix.renumbered.find(offset);
    const std::uint32_t number = renumbered != fix.renumbered.end() ? renumbered->second : msgNum;
    if (expected.count(number) != 0) {
      problems->push_back("#" + std::to_string(number) + " is both " + expected[number].what + " and " + article.what);
    }
    expected[number] = article;
  };
  std::set<std::uint32_t> intactOffsets;
  for (const IntactMessage& m : IntactMessages(jhr, jdt.size())) {
    intactOffsets.insert(m.offset);
    if (m.deleted) continue;
    ExpectedArticle article;
    article.what = "the message at offset " + std::to_string(m.offset);
    article.msgIds = SubfieldTexts(m.subfields, kSubfieldMsgId);
    std::vector<std::string> replies = SubfieldTexts(m.subfields, kSubfieldReplyId);
    if (!replies.empty()) article.replyId = replies[0];
    article.lines = ShownLines(textOf(At32(m.fixed, 60), At32(m.fixed, 64)));
    add(m.offset, m.msgNum, article);
  }
  for (std::uint32_t offset : fix.cut) {
    if (intactOffsets.count(offset) != 0 || static_cast<std::uint64_t>(offset) + 76 > jhr.size()) continue;
    if ((At32(jhr, offset + 52) & kMsgDeleted) != 0) continue;
    ExpectedArticle article;
    article.what = "the cut header at offset " + std::to_string(offset);
    article.lines = ShownLines(textOf(At32(jhr, offset + 60), At32(jhr, offset + 64)));
    add(offset, At32(jhr, offset + 48), article);
  }
  return expected;
}

// How the served group differs from what it must show, one line each.
std::vector<std::string> Differences(const ServedArea& served,
                                     const std::map<std::uint32_t, ExpectedArticle>& expected) {
  std::vector<std::string> differences;
  if (!served.problem.empty()) return {served.problem};
  std::vector<std::uint32_t> numbers;
  for (const auto& [number, article] : expected) numbers.push_back(number);
  if (served.listed != numbers) {
    std::string text = "listed:";
    for (std::uint32_t n : served.listed) text += " " + std::to_string(n);
    text += "; expected:";
    for (std::uint32_t n : numbers) text += " " + std::to_string(n);
    differences.push_back(text);
  }
  if (!numbers.empty() && (served.last != numbers.back() || served.first > numbers.front())) {
    differences.push_back("the group's range is " + std::to_string(served.first) + "-" + std::to_string(served.last));
  }
  for (const auto& [number, article] : served.articles) {
    auto want = expected.find(number);
    if (want == expected.end()) continue;  // listed in the line above
    const std::string name = "article " + std::to_string(number) + " (" + want->second.what + ")";
    if (article.lines != want->second.lines) {
      std::string text = name + " shows:";
      for (const std::string& line : article.lines) text += "\n  |" + line;
      text += "\nexpected:";
      for (const std::string& line : want->second.lines) text += "\n  |" + line;
      differences.push_back(text);
    }
    if (want->second.msgIds && article.msgIds != *want->second.msgIds) {
      differences.push_back(name + " has MSGID " + (article.msgIds.empty() ? "none" : article.msgIds[0]));
    }
    // A thread link must lead where the REPLY kludge points.
    if (article.references) {
      auto parent = expected.find(*article.references);
      if (!want->second.replyId || parent == expected.end() || !parent->second.msgIds ||
          parent->second.msgIds->empty() || (*parent->second.msgIds)[0] != *want->second.replyId) {
        differences.push_back(name + " refers to article " + std::to_string(*article.references) +
                              ", which is not the message its REPLY names");
      }
    }
  }
  return differences;
}

// The lines one to a line; past the first 20, only how many more there are
// (a base read wrong differs in every article).
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += lines[i] + "\n";
  if (lines.size() > 20) text += "... and " + std::to_string(lines.size() - 20) + " more\n";
  return text;
}

class NewsReaderPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    jamnntpd_ = FindJamnntpd(&why);
    if (jamnntpd_.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << why;
  }

  // Serves the base at `base` (files BASE.JHR or BASE.jhr and so on) as
  // JamNNTPd opens it, through links named as it wants them, and reads the
  // group. A missing .JLR is given as an empty one.
  ServedArea Serve(const std::string& base) {
    const fs::path served = fs::path(dir_.path()) / "served";
    fs::remove_all(served);
    fs::create_directories(served);
    for (const std::string ext : {"jhr", "jdx", "jdt", "jlr"}) {
      std::string upper = ext;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      fs::path file = base + "." + ext;
      if (!fs::exists(file)) file = base + "." + upper;
      if (!fs::exists(file)) {
        std::ofstream(served / ("area." + ext));
        continue;
      }
      fs::create_symlink(fs::absolute(file), served / ("area." + ext));
    }
    NewsServer server(jamnntpd_, dir_.path(), (served / "area").string());
    if (!server.Start()) {
      ServedArea failed;
      failed.problem = "jamnntpd did not start\n" + server.Output();
      return failed;
    }
    ServedArea area = ReadGroup(server.port());
    if (!area.problem.empty()) area.problem += "\n" + server.Output();
    return area;
  }

  // Mends the area at `base` with the built program and holds what the
  // reader is shown of it to the messages of the damaged bytes.
  void ExpectMendedBaseServedWhole(const std::string& base, const std::string& jhrExt, const std::string& jdtExt) {
    const Bytes oldJhr = ReadBytes(base + jhrExt);
    const Bytes oldJdt = ReadBytes(base + jdtExt);
    const std::string report = dir_.File("report.json");
    ProgramResult fix = RunQuarvel({"--plain", "--no-log", "--fix", "--report=" + report, base},
                                   {.cwd = dir_.path(), .timeoutSeconds = 120});
    ASSERT_EQ(fix.exitCode, 0) << fix.out;
    std::vector<std::string> problems;
    const auto expected = ExpectedArticles(oldJhr, oldJdt, ReadReport(report), &problems);
    EXPECT_EQ(Joined(problems), "");
    ASSERT_FALSE(expected.empty());
    served_ = Serve(base);
    EXPECT_EQ(Joined(Differences(served_, expected)), "") << fix.out;
  }

  std::string jamnntpd_;
  TempDir dir_;
  ServedArea served_;
};

// A clean base whose texts hold what the server renders: LF, soft CR, a
// NUL, trailing blanks, lines longer than the server wraps, a line ".",
// lines that start with a space or "From ", 8-bit bytes, an empty text; a
// deleted message and a number without a message between them.
TEST_F(NewsReaderPeerTest, CleanBaseIsServedAsItsMessagesAre) {
  const std::vector<std::string> texts = {
      std::string("Line one\r\nafter a LF\r  two blanks in front\rtrailing blanks   \r.\r.dot\rFrom here on\r") +
          "\x01KLUDGE: in the text\rSEEN-BY: 5020/1042\r" + std::string(100, 'a') + " " + std::string(20, 'b') +
          "\rword " + std::string(90, 'w') + " end\r" + std::string(30, 'x') + "  " + std::string(60, 'y') +
          "\rsoft\x8d" + "cr\r-- \r--  \r\r\rlast line without CR",
      std::string("deleted"),
      std::string(""),
      std::string("Text with a NUL\r") + std::string(1, '\0') + "what follows the NUL",
      std::string("8-bit: \x80\x81\xe9\xff and CP437 \xb3\xc4\r"),
      std::string(200, 'z') + "\r" + std::string(3, ' ') + std::string(80, 'q') + "\r",
  };
  JamBaseBuilder builder;
  std::uint32_t textOffset = 0;
  for (std::uint32_t i = 0; i < texts.size(); ++i) {
    MessageSpec m = Letter(i + 1 + (i >= 2 ? 1 : 0));  // no message #3
    m.deleted = (i == 1);  // its index record stays: the server must see the attribute
    m.text.assign(texts[i].begin(), texts[i].end());
    m.txtOffset = textOffset;
    m.txtLen = static_cast<std::uint32_t>(m.text.size());
    textOffset += m.txtLen;
    builder.Add(m);
  }
  const std::string base = dir_.File("clean");
  ASSERT_TRUE(builder.WriteTo(base));
  ASSERT_EQ(RunQuarvel({"--plain", "--no-log", "--deep", base}, {.cwd = dir_.path()}).exitCode, 0);

  std::vector<std::string> problems;
  const auto expected = ExpectedArticles(ReadBytes(base + ".JHR"), ReadBytes(base + ".JDT"), {}, &problems);
  ASSERT_EQ(Joined(problems), "");
  ASSERT_EQ(expected.size(), 5u);
  ServedArea served = Serve(base);
  EXPECT_EQ(Joined(Differences(served, expected)), "");
  EXPECT_EQ(served.listed, (std::vector<std::uint32_t>{1, 4, 5, 6, 7}));
  // The rendering rules above, seen on the first text.
  ASSERT_EQ(served.articles.count(1), 1u);
  const std::vector<std::string>& first = served.articles[1].lines;
  ASSERT_GE(first.size(), 12u);
  EXPECT_EQ(first[0], "Line one");
  EXPECT_EQ(first[1], "after a LF");
  EXPECT_EQ(first[2], "  two blanks in front");
  EXPECT_EQ(first[3], "trailing blanks");
  EXPECT_EQ(first[4], ".");
  EXPECT_EQ(first[9], std::string(100, 'a') + " " + std::string(20, 'b'));
  EXPECT_EQ(served.articles[5].lines, (std::vector<std::string>{"Text with a NUL"}));
  EXPECT_EQ(served.articles[4].lines, (std::vector<std::string>{}));
  EXPECT_EQ(served.articles[1].msgIds, (std::vector<std::string>{MsgIdOf(1)}));
}

class NewsReaderDamageTest : public NewsReaderPeerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(NewsReaderDamageTest, MendedBaseIsServedWithEveryIntactMessage) {
  const DamageCase& c = GetParam();
  const std::string base = dir_.File("area");
  JamBaseBuilder builder;
  c.setup(builder);
  ASSERT_TRUE(builder.WriteTo(base));
  if (c.damage) c.damage(base, builder.HeaderOffsets());
  ExpectMendedBaseServedWhole(base, ".JHR", ".JDT");
}

INSTANTIATE_TEST_SUITE_P(Damage, NewsReaderDamageTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// Damage a reader meets before the fix: an index record that points at
// another message's header, a message below BaseMsgNum the index cannot
// hold, a message past the end of the index. Served as it is, the group is
// not the base's messages; mended, it is.
TEST_F(NewsReaderPeerTest, DamageTheReaderSeesIsGoneAfterTheFix) {
  for (const DamageCase& c : DamageCases()) {
    const std::string name = c.name;
    if (name != "IndexRecordPointingElsewhere" && name != "NumberBelowBaseLowersIt" &&
        name != "NumberAboveTheIndexIsCovered") {
      continue;
    }
    SCOPED_TRACE(name);
    TempDir caseDir(dir_.path());
    const std::string base = caseDir.File("area");
    JamBaseBuilder builder;
    c.setup(builder);
    ASSERT_TRUE(builder.WriteTo(base));
    const Bytes jhr = ReadBytes(base + ".JHR");
    const Bytes jdt = ReadBytes(base + ".JDT");
    std::vector<std::string> problems;
    const auto expected = ExpectedArticles(jhr, jdt, {}, &problems);
    ASSERT_EQ(Joined(problems), "");
    EXPECT_NE(Joined(Differences(Serve(base), expected)), "") << "the damage does not show";
    ASSERT_EQ(RunQuarvel({"--plain", "--no-log", "--fix", base}, {.cwd = caseDir.path()}).exitCode, 0);
    EXPECT_EQ(Joined(Differences(Serve(base), expected)), "");
  }
}

// Real bases Husky's tools damaged: hpt's stale bytes between headers, and
// hptutil pack's wrong reply links and wrapped highwater. After the fix a
// reader threads every one of the pack's 104 replies under its parent.
TEST_F(NewsReaderPeerTest, BasesHuskysToolsDamagedAreServedWholeAfterTheFix) {
  QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES();
  const std::string husky = HuskySamplesDir();
  for (const char* sample : {"hpt-hk.jam.longname/hk.jam.longname", "hptutil-pack-hk.jam.talk/hk.jam.talk"}) {
    SCOPED_TRACE(sample);
    const fs::path from = fs::path(husky) / sample;
    const std::string base =
        CopySampleBase(from.string(), (fs::path(dir_.path()) / from.parent_path().filename()).string());
    ExpectMendedBaseServedWhole(base, ".jhr", ".jdt");
    if (from.filename() == "hk.jam.talk") {
      int threaded = 0;
      for (const auto& [number, article] : served_.articles) threaded += article.references ? 1 : 0;
      EXPECT_EQ(threaded, 104);
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
