// SPDX-License-Identifier: MIT
// The built program on JAM bases that a real tosser wrote: CrashMail's
// crashwrite puts messages into packets, crashmail tosses them into JAM echo
// areas, and crashmaint marks old messages deleted. Each base is also decoded
// here, byte by byte, so that what the program reports is compared with what
// the files hold and not only with what the test meant to write. Skipped when
// crashmail or crashwrite is not installed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jam/jam_format.h"
#include "jam_writer/jam_base_builder.h"
#include "support/file_snapshot.h"
#include "support/find_program.h"
#include "support/host.h"
#include "support/intact_messages.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// A tosser, a packet writer or the checker ends within this.
constexpr double kRunLimitSeconds = 60;


std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One message header of a .JHR as stored.
struct StoredHeader {
  std::uint32_t offset = 0;
  std::uint32_t msgNum = 0;
  std::uint32_t attribute = 0;
  std::uint32_t txtOffset = 0;
  bool deleted() const { return (attribute & kMsgDeleted) != 0; }
};

// A JAM base as its three files hold it, decoded independently of the
// program's own readers.
struct StoredBase {
  std::string problem;  // empty when the files were read and decoded whole
  std::uint32_t activeMsgs = 0;
  std::uint32_t baseMsgNum = 0;
  std::vector<StoredHeader> headers;
  std::vector<std::uint32_t> indexHdrOffsets;  // record k: message BaseMsgNum + k
  std::size_t jdtSize = 0;

  unsigned Active() const {
    return static_cast<unsigned>(std::count_if(headers.begin(), headers.end(),
                                               [](const StoredHeader& h) { return !h.deleted(); }));
  }
  unsigned Deleted() const { return static_cast<unsigned>(headers.size()) - Active(); }
};

StoredBase DecodeBase(const std::string& jhrPath, const std::string& jdxPath, const std::string& jdtPath) {
  StoredBase base;
  std::vector<std::uint8_t> jhr = ReadBytes(jhrPath);
  std::vector<std::uint8_t> jdx = ReadBytes(jdxPath);
  base.jdtSize = ReadBytes(jdtPath).size();
  if (jhr.size() < kFixedHeaderSize || !IsJamSignature(jhr.data())) {
    base.problem = "no JAM fixed header in " + jhrPath;
    return base;
  }
  base.activeMsgs = DecodeFixed32(&jhr[kFixedActiveMsgsOffset]);
  base.baseMsgNum = DecodeFixed32(&jhr[kFixedBaseMsgNumOffset]);
  std::size_t offset = kFirstHeaderOffset;
  while (offset < jhr.size()) {
    if (jhr.size() - offset < kMessageHeaderSize || !IsJamSignature(&jhr[offset])) {
      base.problem = "no whole JAM message header at offset " + std::to_string(offset);
      return base;
    }
    const std::uint8_t* h = &jhr[offset];
    StoredHeader header;
    header.offset = static_cast<std::uint32_t>(offset);
    header.msgNum = DecodeFixed32(h + kHeaderMsgNumOffset);
    header.attribute = DecodeFixed32(h + kHeaderAttributeOffset);
    header.txtOffset = DecodeFixed32(h + kHeaderTxtOffsetOffset);
    base.headers.push_back(header);
    offset += kMessageHeaderSize + DecodeFixed32(h + kHeaderSubfieldLenOffset);
  }
  if (offset != jhr.size()) base.problem = "the last header's subfields run past the end of " + jhrPath;
  for (std::size_t k = 0; k + kIndexRecordSize <= jdx.size(); k += kIndexRecordSize) {
    base.indexHdrOffsets.push_back(DecodeFixed32(&jdx[k + kIndexHdrOffsetOffset]));
  }
  return base;
}

// Every relation between the three files that the program tests, checked on
// the decoded bytes: a base for which this finds nothing must be reported
// without findings.
std::vector<std::string> Inconsistencies(const StoredBase& base) {
  std::vector<std::string> found;
  if (!base.problem.empty()) found.push_back(base.problem);
  if (base.activeMsgs != base.Active()) {
    found.push_back("ActiveMsgs " + std::to_string(base.activeMsgs) + " but " + std::to_string(base.Active()) +
                    " active headers");
  }
  std::set<std::uint32_t> seen;
  for (const StoredHeader& h : base.headers) {
    if (h.deleted()) continue;
    std::string where = "header at " + std::to_string(h.offset);
    if (!seen.insert(h.msgNum).second) found.push_back(where + ": MsgNum used twice");
    if (h.txtOffset > base.jdtSize) found.push_back(where + ": text offset past the end of .JDT");
    std::uint32_t k = h.msgNum - base.baseMsgNum;
    if (h.msgNum < base.baseMsgNum || k >= base.indexHdrOffsets.size()) {
      found.push_back(where + ": MsgNum outside the index");
    } else if (base.indexHdrOffsets[k] != h.offset) {
      found.push_back(where + ": index record points at " + std::to_string(base.indexHdrOffsets[k]));
    }
  }
  return found;
}

class TosserPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HostIsWindows()) {
      GTEST_SKIP() << "CrashMail comes from Debian here: a POSIX program that the Windows tests cannot start";
    }
    crashmail_ = FindInPath("crashmail");
    crashwrite_ = FindInPath("crashwrite");
    crashmaint_ = FindInPath("crashmaint");
    if (crashmail_.empty() || crashwrite_.empty()) {
      QUARVEL_SKIP_FOR_MISSING_TOOL() << "crashmail and crashwrite (Debian package crashmail) are not installed";
    }
    for (const char* sub : {"inbound", "outbound", "tmp", "packets", "msg", "texts"}) {
      ASSERT_TRUE(std::filesystem::create_directory(dir_.File(sub))) << sub;
    }
    WriteConfig();
  }

  // A point system 2:200/1 with a bad area and two JAM echo areas. ALPHA
  // keeps its newest two messages when crashmaint maintains it.
  void WriteConfig() {
    const std::string& d = dir_.path();
    std::ofstream prefs(Prefs());
    prefs << "SYSOP \"Test Sysop\"\n"
          << "LOGFILE \"" << d << "/crashmail.log\"\n"
          << "LOGLEVEL 3\n"
          << "DUPEFILE \"" << d << "/crashmail.dupes\" 200\n"
          << "DUPEMODE BAD\n"
          << "DEFAULTZONE 2\n"
          << "INBOUND \"" << d << "/inbound\"\n"
          << "OUTBOUND \"" << d << "/outbound\"\n"
          << "TEMPDIR \"" << d << "/tmp\"\n"
          << "CREATEPKTDIR \"" << d << "/tmp\"\n"
          << "PACKETDIR \"" << d << "/outbound\"\n"
          << "STATSFILE \"" << d << "/crashmail.stats\"\n"
          << "AKA 2:200/1.0\n"
          << "DOMAIN \"FidoNet\"\n"
          << "AREA \"BAD\" 2:200/1.0 JAM \"" << d << "/msg/bad\"\n"
          << "AREA \"ALPHA\" 2:200/1.0 JAM \"" << d << "/msg/alpha\"\n"
          << "KEEPNUM 2\n"
          << "AREA \"BETA\" 2:200/1.0 JAM \"" << d << "/msg/beta\"\n";
    ASSERT_TRUE(prefs.good());
  }

  std::string Prefs() const { return dir_.File("crashmail.prefs"); }

  ProgramResult RunPeer(const std::vector<std::string>& argv) {
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = kRunLimitSeconds;
    options.unsetEnv = {"CMCONFIGFILE"};
    ProgramResult result = RunProgram(argv, options);
    EXPECT_FALSE(result.timedOut) << argv[0];
    return result;
  }

  // One echomail message from 2:200/2 into `area`, written as a packet;
  // `subject` (number appended) is "AREA message" unless given.
  void WriteMessage(const std::string& area, int number, const std::string& subject = "") {
    std::string text = dir_.File("texts/" + area + std::to_string(number) + ".txt");
    std::ofstream(text) << "Message " << number << " in " << area << ".\nA second line of text.\n";
    ProgramResult result =
        RunPeer({crashwrite_, "DIR", dir_.File("packets"), "FROMNAME", "Peer Writer", "FROMADDR", "2:200/2",
                 "TOADDR", "2:200/1", "SUBJECT",
                 (subject.empty() ? area + " message" : subject) + " " + std::to_string(number), "AREA", area,
                 "TEXT", text, "ORIGIN", "Peer test system"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  }

  // Tosses every packet written so far; crashmail creates the bases.
  void Toss() {
    ProgramResult result = RunPeer({crashmail_, "SETTINGS", Prefs(), "TOSSDIR", dir_.File("packets"), "NOSECURITY"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ListFiles(dir_.File("packets")), std::vector<std::string>{}) << "packets left untossed:\n"
                                                                          << result.out;
  }

  // The base path (relative to the test's directory) of the base crashmail
  // made for `stem`, whatever the case of the extensions it wrote; empty when
  // its three files are not all there.
  std::string BasePath(const std::string& stem) {
    std::map<std::string, std::string> byLowerName;
    for (const std::string& name : ListFiles(dir_.File("msg"))) byLowerName[Lower(name)] = name;
    auto jhr = byLowerName.find(stem + ".jhr");
    if (jhr == byLowerName.end() || !byLowerName.count(stem + ".jdx") || !byLowerName.count(stem + ".jdt")) {
      return "";
    }
    return "msg/" + jhr->second.substr(0, jhr->second.size() - 4);
  }

  // The base's three files by the names crashmail gave them.
  StoredBase Decode(const std::string& basePath) {
    std::map<std::string, std::string> byLowerName;
    for (const std::string& name : ListFiles(dir_.File("msg"))) byLowerName[Lower(name)] = name;
    std::string stem = Lower(basePath.substr(4));
    auto file = [&](const char* ext) { return dir_.File("msg/" + byLowerName[stem + ext]); };
    return DecodeBase(file(".jhr"), file(".jdx"), file(".jdt"));
  }

  std::map<std::string, FileSnapshot> SnapshotBases() {
    std::map<std::string, FileSnapshot> snapshots;
    for (const std::string& name : ListFiles(dir_.File("msg"))) snapshots[name] = TakeSnapshot(dir_.File("msg/" + name));
    return snapshots;
  }

  // Checks one base with the program and compares what it says with the
  // bytes: the totals of the headers decoded, the one finding the oracle
  // predicts in its own words (an active count that disagrees with the
  // headers), nothing else on stdout or in the log, and not one byte of any
  // base changed.
  void ExpectRunAgreesWithBytes(const std::string& basePath, const StoredBase& stored) {
    std::vector<std::string> findings;
    if (stored.activeMsgs != stored.Active()) {
      findings.push_back("Expected active (JHR.ActiveMsgs): " + std::to_string(stored.activeMsgs));
      findings.push_back("Found active   : " + std::to_string(stored.Active()));
    }
    unsigned errors = findings.empty() ? 0 : 1;
    std::map<std::string, FileSnapshot> before = SnapshotBases();
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = kRunLimitSeconds;
    ProgramResult result = RunQuarvel({"--plain", basePath}, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, errors == 0 ? 0 : 1) << result.out;
    std::vector<std::string> expected = {"Now working on: " + basePath};
    expected.insert(expected.end(), findings.begin(), findings.end());
    std::vector<std::string> logExpected = expected;
    for (const std::string& line : TotalsLines(static_cast<unsigned>(stored.headers.size()), stored.Active(),
                                               stored.Deleted(), errors, 1, errors)) {
      expected.push_back(line);
    }
    int runTimeLines = 0;
    EXPECT_EQ(LinesWithoutRunTime(result.out, &runTimeLines), expected);
    EXPECT_EQ(runTimeLines, 1);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> logged;
    for (const std::string& text : LogTexts(ReadFileText(dir_.File("QUARVEL.LOG")))) {
      if (text != "Begin, QUARVEL" && text != "End, QUARVEL" && !IsRunTimeLine(text)) logged.push_back(text);
    }
    EXPECT_EQ(logged, logExpected);
    EXPECT_TRUE(SnapshotBases() == before) << "a base in msg/ changed while " << basePath << " was checked";
    std::filesystem::remove(dir_.File("QUARVEL.LOG"));
  }

  TempDir dir_;
  std::string crashmail_;
  std::string crashwrite_;
  std::string crashmaint_;
};

TEST_F(TosserPeerTest, TossedAreasAreCleanAndCountEveryMessage) {
  // Interleaved, so that both bases grow packet by packet.
  const std::vector<std::pair<std::string, int>> messages = {
      {"ALPHA", 1}, {"BETA", 1}, {"ALPHA", 2}, {"ALPHA", 3}, {"BETA", 2}, {"ALPHA", 4}};
  for (const auto& [area, number] : messages) WriteMessage(area, number);
  Toss();
  if (HasFatalFailure()) return;

  const std::vector<std::pair<std::string, unsigned>> areas = {{"alpha", 4}, {"beta", 2}};
  for (const auto& [stem, count] : areas) {
    SCOPED_TRACE(stem);
    std::string base = BasePath(stem);
    ASSERT_NE(base, "") << "crashmail made no JAM base " << stem;
    StoredBase stored = Decode(base);
    EXPECT_EQ(Inconsistencies(stored), std::vector<std::string>{});
    ASSERT_EQ(stored.headers.size(), count);
    EXPECT_EQ(stored.activeMsgs, count);
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(stored.headers[i].msgNum, stored.baseMsgNum + i);
    ExpectRunAgreesWithBytes(base, stored);
  }
}

// The prefs file that tossed the mail is the source of the areas: the areas
// it lists as JAM (the bad area left out) are checked, each with the headers
// its bytes hold.
TEST_F(TosserPeerTest, PrefsThatTossedTheMailListExactlyTheTossedAreas) {
  const std::vector<std::pair<std::string, int>> messages = {
      {"BETA", 1}, {"ALPHA", 1}, {"BETA", 2}, {"ALPHA", 2}, {"BETA", 3}, {"ALPHA", 3}, {"ALPHA", 4}, {"ALPHA", 5}};
  for (const auto& [area, number] : messages) WriteMessage(area, number);
  Toss();
  if (HasFatalFailure()) return;

  struct Tossed {
    std::string tag;
    std::string stem;
    unsigned count;
  };
  const std::vector<Tossed> tossed = {{"ALPHA", "alpha", 5}, {"BETA", "beta", 3}};
  unsigned headers = 0;
  for (const Tossed& area : tossed) {
    std::string base = BasePath(area.stem);
    ASSERT_NE(base, "") << "crashmail made no JAM base " << area.stem;
    StoredBase stored = Decode(base);
    ASSERT_EQ(Inconsistencies(stored), std::vector<std::string>{});
    ASSERT_EQ(stored.headers.size(), area.count);
    headers += area.count;
  }

  ProgramOptions options;
  options.cwd = dir_.path();
  options.timeoutSeconds = kRunLimitSeconds;
  options.unsetEnv = {"CMCONFIGFILE"};
  ProgramResult result = RunQuarvel({"--plain", "--crashmail-prefs=" + Prefs(), "--report=report.json"}, options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  std::vector<std::string> expected = {"Reading CrashMail prefs " + Prefs() + "..", "Now working on: ALPHA",
                                       "Now working on: BETA"};
  for (const std::string& line : TotalsLines(headers, headers, 0, 0, 2, 0)) expected.push_back(line);
  EXPECT_EQ(LinesWithoutRunTime(result.out), expected);
  EXPECT_EQ(result.err, "");

  nlohmann::json report = nlohmann::json::parse(ReadFileText(dir_.File("report.json")));
  ASSERT_EQ(report["areas"].size(), tossed.size());
  for (std::size_t i = 0; i < tossed.size(); ++i) {
    const nlohmann::json& area = report["areas"][i];
    SCOPED_TRACE(tossed[i].tag);
    EXPECT_EQ(area["tag"], tossed[i].tag);
    EXPECT_EQ(area["basePath"], dir_.File("msg/" + tossed[i].stem));
    EXPECT_EQ(area["headersScanned"], tossed[i].count);
    EXPECT_EQ(area["headersActive"], tossed[i].count);
    EXPECT_EQ(area["errors"], 0);
    EXPECT_EQ(area["findings"], nlohmann::json::array());
  }
}

// crashmaint's MAINT sets the deleted flag of the messages beyond ALPHA's
// KEEPNUM of 2, oldest first, and lowers the base's active count; it leaves
// the headers where they are.
// A type 2+ packet from 2:200/2 to 2:200/1, laid out as crashwrite lays
// out its own, holding `count` echomail messages numbered from `first`,
// alternately for ALPHA and BETA, each with a MSGID of its own.
Bytes EchomailPacket(int first, int count) {
  Bytes packet;
  auto word = [&](std::uint16_t value) {
    packet.push_back(static_cast<std::uint8_t>(value & 0xFF));
    packet.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  auto text = [&](const std::string& s) {
    packet.insert(packet.end(), s.begin(), s.end());
    packet.push_back(0);
  };
  // origNode, destNode, year, month (0-11), day, hour, minute, second, baud,
  // type 2, origNet, destNet.
  for (std::uint16_t v : {2, 1, 2026, 11, 25, 12, 0, 0, 0, 2, 200, 200}) word(v);
  packet.push_back(0xFE);  // product code (low)
  packet.push_back(1);     // revision (major)
  packet.insert(packet.end(), 8, 0);  // password
  // qOrigZone, qDestZone, auxNet, capability word copy (swapped).
  for (std::uint16_t v : {2, 2, 0, 0x0100}) word(v);
  packet.push_back(0);  // product code (high)
  packet.push_back(7);  // revision (minor)
  // capability word, origZone, destZone, origPoint, destPoint, product data.
  for (std::uint16_t v : {1, 2, 2, 0, 0, 0, 0}) word(v);
  for (int n = first; n < first + count; ++n) {
    const std::string area = n % 2 == 0 ? "ALPHA" : "BETA";
    // type 2, origNode, destNode, origNet, destNet, attribute, cost.
    for (std::uint16_t v : {2, 2, 1, 200, 200, 0, 0}) word(v);
    text("25 Dec 26  12:00:00");
    text("All");
    text("Peer Writer");
    text(area + " message " + std::to_string(n));
    char msgId[16];
    std::snprintf(msgId, sizeof msgId, "%08x", 0x6a000000 + n);
    text("AREA:" + area + "\r\x01MSGID: 2:200/2.0 " + msgId + "\rMessage " + std::to_string(n) + " in " + area +
         ".\r--- test\r * Origin: Peer test system (2:200/2.0)\r");
  }
  word(0);
  return packet;
}

// CrashMail tosses several thousand messages in batches while the program
// checks the same areas in a loop (every other run with --deep). CrashMail
// locks byte 0 of .JHR for each message it writes, and waits a second and
// tries again when it finds it locked, ten times before it gives up; the
// program holds the lock for reading while it checks an area. No run may
// report an error that the check after the toss does not report too (by
// code: crashmail's ActiveMsgs past 127 messages is a real error whose
// numbers grow), and every message must be tossed.
TEST_F(TosserPeerTest, ChecksDuringATossReportNoErrorTheTossedBasesDoNotHold) {
  constexpr int kBatches = 10;
  constexpr int kPerBatch = 300;
  using Clock = std::chrono::steady_clock;
  struct Window {
    Clock::time_point start, end;
  };
  auto writePacket = [&](int batch) {
    std::string staged = dir_.File("tmp/batch.pkt");
    ASSERT_TRUE(WriteBytes(staged, EchomailPacket(batch * kPerBatch, kPerBatch)));
    char name[16];
    std::snprintf(name, sizeof name, "%08x.pkt", 0x2e5c0000 + batch);
    std::filesystem::rename(staged, dir_.File(std::string("packets/") + name));
  };
  // The first batch makes the bases.
  writePacket(0);
  Toss();
  if (HasFatalFailure()) return;

  std::mutex mutex;
  std::vector<Window> tosses;
  std::atomic<bool> tossing{true};
  std::string tossOutput;
  std::thread tosser([&] {
    for (int batch = 1; batch < kBatches; ++batch) {
      writePacket(batch);
      Window window{Clock::now(), {}};
      ProgramResult result = RunPeer({crashmail_, "SETTINGS", Prefs(), "TOSSDIR", dir_.File("packets"), "NOSECURITY"});
      window.end = Clock::now();
      EXPECT_EQ(result.exitCode, 0) << result.out;
      {
        std::lock_guard<std::mutex> lock(mutex);
        tosses.push_back(window);
        tossOutput += result.out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tossing = false;
  });

  // The error codes a run's report holds.
  auto errorCodes = [](const std::string& reportPath) {
    std::set<std::string> codes;
    nlohmann::json report = nlohmann::json::parse(ReadFileText(reportPath), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << reportPath;
    if (report.is_discarded()) return codes;
    for (const auto& area : report["areas"]) {
      for (const auto& finding : area["findings"]) {
        if (finding["severity"] == "error") codes.insert(finding["code"].get<std::string>());
      }
    }
    return codes;
  };
  struct Run {
    Window window;
    bool deep;
    std::set<std::string> errors;
    std::string out;
  };
  std::vector<Run> runs;
  ProgramOptions options;
  options.cwd = dir_.path();
  options.timeoutSeconds = kRunLimitSeconds;
  const std::string report = dir_.File("run.json");
  while (tossing) {
    Run run{{Clock::now(), {}}, runs.size() % 2 == 1, {}, ""};
    std::vector<std::string> args = {"--plain", "--report=" + report, "--crashmail-prefs=" + Prefs()};
    if (run.deep) args.push_back("--deep");
    ProgramResult result = RunQuarvel(args, options);
    run.window.end = Clock::now();
    ASSERT_FALSE(result.timedOut);
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.out;
    run.errors = errorCodes(report);
    run.out = result.out;
    runs.push_back(std::move(run));
    // A pause between runs, as a loop in a script would make: each run that
    // meets a message being written makes CrashMail wait a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  tosser.join();

  // After the toss.
  std::set<std::string> after[2];
  for (bool deep : {false, true}) {
    std::vector<std::string> args = {"--plain", "--report=" + report, "--crashmail-prefs=" + Prefs()};
    if (deep) args.push_back("--deep");
    ProgramResult result = RunQuarvel(args, options);
    ASSERT_FALSE(result.timedOut);
    after[deep] = errorCodes(report);
  }
  int overlapped = 0;
  for (const Run& run : runs) {
    for (const std::string& code : run.errors) {
      EXPECT_TRUE(after[run.deep].count(code)) << code << " reported during the toss only:\n" << run.out;
    }
    bool overlaps = std::any_of(tosses.begin(), tosses.end(), [&](const Window& toss) {
      return run.window.start < toss.end && toss.start < run.window.end;
    });
    overlapped += overlaps;
  }
  // Every message tossed: none refused for a lock it could not get.
  EXPECT_EQ(tossOutput.find("Timeout when trying to lock"), std::string::npos) << tossOutput;
  EXPECT_EQ(ReadFileText(dir_.File("crashmail.log")).find("Timeout when trying to lock"), std::string::npos);
  std::size_t tossed = 0;
  for (const char* stem : {"alpha", "beta"}) {
    std::string base = BasePath(stem);
    ASSERT_NE(base, "") << stem;
    tossed += Decode(base).headers.size();
  }
  EXPECT_EQ(tossed, static_cast<std::size_t>(kBatches * kPerBatch));
  EXPECT_GT(overlapped, 0) << runs.size() << " runs, none while CrashMail tossed";
  RecordProperty("runs", static_cast<int>(runs.size()));
  RecordProperty("runsDuringAToss", overlapped);
  std::printf("[ toss     ] %d messages, %zu runs, %d of them while CrashMail tossed\n", kBatches * kPerBatch,
              runs.size(), overlapped);
}

class TosserMaintenanceTest : public TosserPeerTest {
 protected:
  void SetUp() override {
    TosserPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (crashmaint_.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "crashmaint (Debian package crashmail) is not installed";
  }

  // Tosses `count` messages into ALPHA (with `subject`, see WriteMessage)
  // and one into BETA, then maintains ALPHA alone.
  void TossAndMaintain(int count, const std::string& subject = "") {
    for (int number = 1; number <= count; ++number) WriteMessage("ALPHA", number, subject);
    WriteMessage("BETA", 1);
    Toss();
    if (HasFatalFailure()) return;
    ProgramResult maint = RunPeer({crashmaint_, "SETTINGS", Prefs(), "MAINT", "PATTERN", "ALPHA"});
    ASSERT_EQ(maint.exitCode, 0) << maint.out << maint.err;
    maintOutput_ = maint.out;
  }

  std::string maintOutput_;
};

TEST_F(TosserMaintenanceTest, OneDeletedMessageIsCountedAsDeleted) {
  TossAndMaintain(3);
  if (HasFatalFailure()) return;
  std::string alpha = BasePath("alpha");
  ASSERT_NE(alpha, "");
  StoredBase stored = Decode(alpha);
  EXPECT_EQ(Inconsistencies(stored), std::vector<std::string>{}) << maintOutput_;
  ASSERT_EQ(stored.headers.size(), 3u);
  EXPECT_TRUE(stored.headers[0].deleted());
  EXPECT_EQ(stored.activeMsgs, 2u);
  EXPECT_EQ(stored.Deleted(), 1u);
  ExpectRunAgreesWithBytes(alpha, stored);

  std::string beta = BasePath("beta");
  ASSERT_NE(beta, "");
  StoredBase betaStored = Decode(beta);
  EXPECT_EQ(Inconsistencies(betaStored), std::vector<std::string>{});
  EXPECT_EQ(betaStored.headers.size(), 1u);
  ExpectRunAgreesWithBytes(beta, betaStored);
}

// Deleting several messages at once, crashmaint 1.7 lowers ActiveMsgs by the
// number it meant to delete but leaves the second message's header active
// (its attribute unchanged) and garbles the text offset of the third: the base
// it leaves claims 2 active messages and holds 3 active headers. Whatever the
// tosser wrote, the run must report what the bytes hold.
TEST_F(TosserMaintenanceTest, SeveralDeletedMessagesAreReportedAsTheBytesHoldThem) {
  TossAndMaintain(5);
  if (HasFatalFailure()) return;
  std::string alpha = BasePath("alpha");
  ASSERT_NE(alpha, "");
  StoredBase stored = Decode(alpha);
  ASSERT_EQ(stored.headers.size(), 5u);
  EXPECT_EQ(stored.activeMsgs, 2u) << maintOutput_;
  EXPECT_TRUE(stored.headers[0].deleted());
  // The one disagreement the oracle predicts the program's words for is the
  // active count; anything else would need its own expectation here.
  std::vector<std::string> inconsistencies = Inconsistencies(stored);
  if (stored.activeMsgs != stored.Active()) inconsistencies.erase(inconsistencies.begin());
  ASSERT_EQ(inconsistencies, std::vector<std::string>{});
  ExpectRunAgreesWithBytes(alpha, stored);
}

// The deep check on the bases the tosser wrote, against the bytes decoded
// here on their own: each header's subfields, the index records with their
// UserCRC, what the CRCs should be (the tests' own bit-by-bit JAM CRC).
struct DeepHeader {
  std::uint32_t offset = 0;
  std::uint32_t msgNum = 0;
  std::uint32_t subfieldLen = 0;
  std::uint32_t msgIdCrc = 0;
  std::uint32_t replyCrc = 0;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  std::uint16_t revision = 0;
  bool deleted = false;
  bool pastEnd = false;     // SubfieldLen reaches past the end of .JHR
  bool chainWhole = false;  // the subfields fill SubfieldLen exactly
  std::string recipient, msgId, replyId;  // the first of each; empty where there is none
};

struct DeepBase {
  std::vector<std::uint8_t> jhr;
  std::uint64_t jdtSize = 0;
  std::uint32_t activeMsgs = 0;
  std::uint32_t baseMsgNum = 0;
  std::vector<DeepHeader> headers;  // as the chain of SubfieldLen reaches them
  std::uint64_t walkEnd = 0;        // where the chain stops holding
  std::vector<std::pair<std::uint32_t, std::uint32_t>> index;  // UserCRC, HdrOffset
  unsigned Active() const {
    return static_cast<unsigned>(std::count_if(headers.begin(), headers.end(), [](const DeepHeader& h) { return !h.deleted; }));
  }
};

DeepBase DecodeDeep(const std::string& jhrPath, const std::string& jdxPath, const std::string& jdtPath) {
  DeepBase base;
  base.jhr = ReadBytes(jhrPath);
  base.jdtSize = ReadBytes(jdtPath).size();
  const std::vector<std::uint8_t>& jhr = base.jhr;
  if (jhr.size() < kFixedHeaderSize) return base;
  base.activeMsgs = DecodeFixed32(&jhr[kFixedActiveMsgsOffset]);
  base.baseMsgNum = DecodeFixed32(&jhr[kFixedBaseMsgNumOffset]);
  std::uint64_t offset = kFirstHeaderOffset;
  base.walkEnd = offset;
  while (offset + kMessageHeaderSize <= jhr.size() && IsJamSignature(&jhr[offset])) {
    const std::uint8_t* h = &jhr[offset];
    DeepHeader header;
    header.offset = static_cast<std::uint32_t>(offset);
    header.revision = DecodeFixed16(h + 4);
    header.subfieldLen = DecodeFixed32(h + 8);
    header.msgIdCrc = DecodeFixed32(h + 16);
    header.replyCrc = DecodeFixed32(h + 20);
    header.msgNum = DecodeFixed32(h + 48);
    header.deleted = (DecodeFixed32(h + 52) & kMsgDeleted) != 0;
    header.txtOffset = DecodeFixed32(h + 60);
    header.txtLen = DecodeFixed32(h + 64);
    std::uint64_t end = offset + kMessageHeaderSize + header.subfieldLen;
    if (end > jhr.size()) {
      header.pastEnd = true;
      base.headers.push_back(header);
      base.walkEnd = offset + kMessageHeaderSize;
      break;
    }
    std::uint64_t at = offset + kMessageHeaderSize;
    bool seen[3] = {};
    header.chainWhole = true;
    while (at < end) {
      std::uint32_t datLen = end - at >= 8 ? DecodeFixed32(&jhr[at + 4]) : 0;
      if (end - at < 8 || at + 8 + datLen > end) {
        header.chainWhole = false;
        break;
      }
      std::uint16_t loId = DecodeFixed16(&jhr[at]);
      std::string data(jhr.begin() + static_cast<long>(at + 8), jhr.begin() + static_cast<long>(at + 8 + datLen));
      std::string* field[3] = {&header.recipient, &header.msgId, &header.replyId};
      if (loId >= 3 && loId <= 5 && !seen[loId - 3]) {
        seen[loId - 3] = true;
        *field[loId - 3] = data;
      }
      at += 8 + datLen;
    }
    base.headers.push_back(header);
    offset = end;
    base.walkEnd = end;
  }
  std::vector<std::uint8_t> jdx = ReadBytes(jdxPath);
  for (std::size_t k = 0; k + kIndexRecordSize <= jdx.size(); k += kIndexRecordSize) {
    base.index.emplace_back(DecodeFixed32(&jdx[k]), DecodeFixed32(&jdx[k + 4]));
  }
  return base;
}

std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// What the deep check must find in `base` (the area named `tag`), in the
// words and order of the run, the standard active-count finding in its
// place; and its error count. Damage that these bases do not hold (broken
// subfield chains, index records pointing between headers) is not predicted
// but asserted away.
std::vector<std::string> DeepExpectation(const DeepBase& base, const std::string& tag, unsigned* errors) {
  std::vector<std::string> lines;
  *errors = 0;
  auto n = [](std::uint64_t value) { return std::to_string(value); };
  for (const DeepHeader& h : base.headers) {
    if (h.pastEnd) {
      lines.push_back("Message at offset " + n(h.offset) + " has a SubfieldLen of " + n(h.subfieldLen));
      lines.push_back("But the .JHR file is only " + n(base.jhr.size()) + " bytes!");
      ++*errors;
    }
    if (h.deleted) continue;
    EXPECT_FALSE(!h.pastEnd && !h.chainWhole) << "a broken subfield chain at " << h.offset;
    EXPECT_EQ(h.revision, 1) << h.offset;
    EXPECT_FALSE(h.txtOffset <= base.jdtSize && std::uint64_t{h.txtOffset} + h.txtLen > base.jdtSize) << h.offset;
  }
  if (base.activeMsgs != base.Active()) {
    lines.push_back("Expected active (JHR.ActiveMsgs): " + n(base.activeMsgs));
    lines.push_back("Found active   : " + n(base.Active()));
    ++*errors;
  }
  std::map<std::uint32_t, const DeepHeader*> walked;
  for (const DeepHeader& h : base.headers) walked[h.offset] = &h;
  unsigned unreached = 0;
  std::vector<std::uint32_t> wrong;
  std::uint32_t firstValue = 0, firstExpected = 0;
  unsigned right = 0;
  bool wrongValuesDiffer = false;
  for (std::size_t k = 0; k < base.index.size(); ++k) {
    auto [userCrc, hdrOffset] = base.index[k];
    if (hdrOffset == 0xFFFFFFFFu) continue;
    std::uint32_t msgNum = base.baseMsgNum + static_cast<std::uint32_t>(k);
    auto it = walked.find(hdrOffset);
    if (it != walked.end()) {
      const DeepHeader& h = *it->second;
      EXPECT_EQ(h.msgNum, msgNum) << "index record " << k;
      if (h.deleted || h.pastEnd || !h.chainWhole) continue;
      // Right: the CRC of the whole recipient, or of its first 35 bytes.
      std::uint32_t expected = JamCrc32(h.recipient);
      if (userCrc == expected || userCrc == JamCrc32(h.recipient.substr(0, 35))) {
        ++right;
      } else {
        if (wrong.empty()) {
          firstValue = userCrc;
          firstExpected = expected;
        }
        if (userCrc != firstValue) wrongValuesDiffer = true;
        wrong.push_back(msgNum);
      }
      continue;
    }
    bool header = hdrOffset + kMessageHeaderSize <= base.jhr.size() && IsJamSignature(&base.jhr[hdrOffset]);
    EXPECT_TRUE(header && hdrOffset >= base.walkEnd) << "index record " << k << " points at no header";
    lines.push_back("Index record " + n(k) + " (msgnum #" + n(msgNum) + ") has HdrOffset " + n(hdrOffset) + ",");
    lines.push_back("a header beyond where the header chain broke!");
    ++unreached;
    ++*errors;
  }
  if (unreached != 0) lines.push_back("Index records pointing at headers the scan never reached: " + n(unreached));
  if (!wrong.empty() && right == 0 && !wrongValuesDiffer) {
    lines.push_back("The writer of " + tag + " does not keep UserCRC in .JDX (" + n(wrong.size()) + " records)");
  } else if (!wrong.empty()) {
    lines.push_back("Index records with a wrong UserCRC: " + n(wrong.size()) + ", the first for msgnum #" +
                    n(wrong.front()) + ",");
    lines.push_back("holds " + Hex8(firstValue) + " where its recipient needs " + Hex8(firstExpected) + "!");
    *errors += static_cast<unsigned>(wrong.size());
  }
  const char* names[2][2] = {{"MSGIDcrc", "MSGID"}, {"REPLYcrc", "REPLYID"}};
  for (int field = 0; field < 2; ++field) {
    unsigned differ = 0;
    std::string first;
    for (const DeepHeader& h : base.headers) {
      if (h.deleted || h.pastEnd || !h.chainWhole) continue;
      std::uint32_t value = field == 0 ? h.msgIdCrc : h.replyCrc;
      std::uint32_t expected = JamCrc32(field == 0 ? h.msgId : h.replyId);
      if (value == expected) continue;
      if (differ++ == 0) first = "the first at offset " + n(h.offset) + " with " + Hex8(value) + " where " + Hex8(expected) + " is due.";
    }
    if (differ == 0) continue;
    lines.push_back(std::string("Headers whose ") + names[field][0] + " is not the CRC of their " + names[field][1] +
                    ": " + n(differ) + ",");
    lines.push_back(first);
  }
  return lines;
}

class TosserDeepTest : public TosserMaintenanceTest {
 protected:
  DeepBase DecodeArea(const std::string& basePath) {
    std::map<std::string, std::string> byLowerName;
    for (const std::string& name : ListFiles(dir_.File("msg"))) byLowerName[Lower(name)] = name;
    std::string stem = Lower(basePath.substr(4));
    auto file = [&](const char* ext) { return dir_.File("msg/" + byLowerName[stem + ext]); };
    // crashmail leaves an empty lastread file: nothing for the check there.
    EXPECT_EQ(ReadBytes(file(".jlr")).size(), 0u);
    return DecodeDeep(file(".jhr"), file(".jdx"), file(".jdt"));
  }

  void ExpectDeepRunAgreesWithBytes(const std::string& basePath, const DeepBase& base) {
    unsigned errors = 0;
    std::vector<std::string> expected = {"Now working on: " + basePath};
    std::vector<std::string> found = DeepExpectation(base, basePath, &errors);
    expected.insert(expected.end(), found.begin(), found.end());
    for (const std::string& line : TotalsLines(static_cast<unsigned>(base.headers.size()), base.Active(),
                                               static_cast<unsigned>(base.headers.size()) - base.Active(), errors, 1,
                                               errors != 0 ? 1 : 0)) {
      expected.push_back(line);
    }
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = kRunLimitSeconds;
    ProgramResult result = RunQuarvel({"--plain", "--deep", basePath}, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, errors == 0 ? 0 : 1);
    EXPECT_EQ(LinesWithoutRunTime(result.out), expected);
    EXPECT_EQ(result.err, "");
  }
};

// Past 127 messages crashmail 1.7 writes an ActiveMsgs from a sign-extended
// byte; in every base it writes, each index record holds one and the same
// wrong UserCRC, and no MSGIDcrc is the CRC of its MSGID (measured here on
// amd64). The deep check sums both up: the writer does not keep UserCRC (a
// notice, no error), and one MSGIDcrc notice.
TEST_F(TosserDeepTest, TossedBaseOfMoreThan127MessagesHasTheUserCrcNoticeAndTheMsgIdNotice) {
  for (int number = 1; number <= 130; ++number) WriteMessage("BETA", number);
  Toss();
  if (HasFatalFailure()) return;
  std::string beta = BasePath("beta");
  ASSERT_NE(beta, "");
  DeepBase base = DecodeArea(beta);
  ASSERT_EQ(base.headers.size(), 130u);
  unsigned errors = 0;
  std::vector<std::string> lines = DeepExpectation(base, beta, &errors);
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("The writer of " + beta + " does not keep UserCRC in .JDX (130 records)"))
      << "the tosser wrote right UserCRCs, or more than one wrong value?";
  EXPECT_FALSE(has("Index records with a wrong UserCRC"));
  EXPECT_TRUE(has("Headers whose MSGIDcrc is not the CRC of their MSGID: ")) << "the tosser wrote right MSGIDcrcs?";
  ExpectDeepRunAgreesWithBytes(beta, base);
}

// With subjects long enough that SubfieldLen passes 127, crashmaint 1.7's
// MAINT writes each header it deletes back with that field sign-extended:
// the first header's subfields then reach past the end of the file, and the
// chain breaks after it. The standard check sees only the active count; the
// deep check names the header and every index record that points at a header
// beyond it.
TEST_F(TosserDeepTest, MaintainedBaseHasTheBrokenChainAndTheIndexRecordsItNoLongerReaches) {
  TossAndMaintain(40, "ALPHA message with a subject long enough for the test");
  if (HasFatalFailure()) return;
  std::string alpha = BasePath("alpha");
  ASSERT_NE(alpha, "");
  DeepBase base = DecodeArea(alpha);
  ASSERT_EQ(base.headers.size(), 1u) << "the chain holds: " << maintOutput_;
  EXPECT_TRUE(base.headers[0].deleted);
  EXPECT_TRUE(base.headers[0].pastEnd);
  unsigned errors = 0;
  std::vector<std::string> lines = DeepExpectation(base, alpha, &errors);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Index records pointing at headers the scan never reached: 39");
  ExpectDeepRunAgreesWithBytes(alpha, base);
}

// The bases the Debian tosser's own tools damaged, mended by --fix: the
// chain crashmaint's MAINT broke after one header, and the ActiveMsgs and
// UserCRCs crashmail writes past 127 messages. Each is clean with --deep
// after, keeps every intact message, and a second --fix leaves it alone.
class TosserFixTest : public TosserDeepTest {
 protected:
  void ExpectMended(const std::string& basePath) {
    std::map<std::string, std::string> byLowerName;
    for (const std::string& name : ListFiles(dir_.File("msg"))) byLowerName[Lower(name)] = name;
    const std::string stem = Lower(basePath.substr(4));
    const std::string jhr = dir_.File("msg/" + byLowerName[stem + ".jhr"]);
    const Bytes oldJhr = ReadBytes(jhr);
    const std::uint64_t jdtSize = ReadBytes(dir_.File("msg/" + byLowerName[stem + ".jdt"])).size();
    const std::size_t intact = IntactMessages(oldJhr, jdtSize).size();
    ProgramOptions options;
    options.cwd = dir_.path();
    options.timeoutSeconds = kRunLimitSeconds;
    ProgramResult fix = RunQuarvel({"--plain", "--no-log", "--fix", basePath}, options);
    EXPECT_EQ(fix.exitCode, 0) << fix.out;
    ProgramResult deep = RunQuarvel({"--plain", "--no-log", "--deep", basePath}, options);
    EXPECT_EQ(deep.exitCode, 0) << deep.out;
    const Bytes newJhr = ReadBytes(jhr);
    ExpectIntactKept(oldJhr, jdtSize, newJhr, {});
    // Nothing is lost: the headers whose chains broke are in the chain now,
    // their subfields cut to the whole ones.
    EXPECT_GE(IntactMessages(newJhr, jdtSize).size(), intact);
    ProgramResult again = RunQuarvel({"--plain", "--no-log", "--fix", basePath}, options);
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(ReadBytes(jhr), newJhr);
  }
};

TEST_F(TosserFixTest, ChainCrashmaintBrokeIsMendedWithEveryMessageAfterTheBreak) {
  TossAndMaintain(40, "ALPHA message with a subject long enough for the test");
  if (HasFatalFailure()) return;
  std::string alpha = BasePath("alpha");
  ASSERT_NE(alpha, "");
  ExpectMended(alpha);
  // The header crashmaint wrote back is kept too, its subfields cut to the
  // whole ones: all 40 are in the chain now.
  std::map<std::string, std::string> byLowerName;
  for (const std::string& name : ListFiles(dir_.File("msg"))) byLowerName[Lower(name)] = name;
  EXPECT_EQ(ChainMessages(ReadBytes(dir_.File("msg/" + byLowerName[Lower(alpha.substr(4)) + ".jhr"]))).size(), 40u);
}

TEST_F(TosserFixTest, GarbageActiveCountOfManyMessagesIsMended) {
  for (int number = 1; number <= 130; ++number) WriteMessage("BETA", number);
  Toss();
  if (HasFatalFailure()) return;
  std::string beta = BasePath("beta");
  ASSERT_NE(beta, "");
  ExpectMended(beta);
}

}  // namespace
}  // namespace quarvel::testing
