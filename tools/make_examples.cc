// SPDX-License-Identifier: MIT
// Writes the small example message bases that ship in examples/:
//
//   clean      a tidy echomail area: ten messages, two of them deleted
//   broken     an area with one of each kind of damage the checker reports
//   lowercase  a tidy area whose files are named .jhr/.jdx/.jdt, as tossers
//              on Unix write them
//   areafile.kv  a Kelvo area file that lists the three (plus one Squish
//              area and one passed-over JAM area, which a checker must skip)
//
// Usage: make_examples DIR
// The output depends on nothing but this file: no clock, no randomness, so
// every run writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "jam_writer/jam_base_builder.h"

namespace {

using quarvel::testing::AppendSubfield;
using quarvel::testing::Bytes;
using quarvel::testing::JamBaseBuilder;
using quarvel::testing::JamCrc32;
using quarvel::testing::MessageSpec;
namespace t = quarvel::testing;

struct Letter {
  std::uint32_t msgNum;
  const char* from;
  const char* fromAddress;
  const char* to;
  const char* subject;
  std::vector<std::string> body;
};

constexpr std::uint32_t kFirstDate = 1700000000;  // 14 Nov 2023, 22:13:20 UTC

// One echomail message the way a tosser stores it: the kludges and the
// SEEN-BY/PATH lines as subfields, the body in .JDT with CR line ends.
MessageSpec MakeMessage(const Letter& letter, std::uint32_t serial, std::uint32_t* textOffset) {
  MessageSpec msg;
  msg.msgNum = letter.msgNum;
  msg.dateWritten = kFirstDate + serial * 3917;
  char msgId[64];
  std::snprintf(msgId, sizeof msgId, "%s %08x", letter.fromAddress, 0x65a1c000u + serial * 0x1d3u);
  msg.msgIdCrc = JamCrc32(msgId);
  msg.replyCrc = 0xFFFFFFFFu;  // no REPLYID subfield
  AppendSubfield(msg.subfields, t::kSubfieldOAddress, letter.fromAddress);
  AppendSubfield(msg.subfields, t::kSubfieldSenderName, letter.from);
  AppendSubfield(msg.subfields, t::kSubfieldReceiverName, letter.to);
  AppendSubfield(msg.subfields, t::kSubfieldSubject, letter.subject);
  AppendSubfield(msg.subfields, t::kSubfieldMsgId, msgId);
  AppendSubfield(msg.subfields, t::kSubfieldPid, "GoldED+/LNX 1.1.5");
  AppendSubfield(msg.subfields, t::kSubfieldTzUtcInfo, "0100");
  AppendSubfield(msg.subfields, t::kSubfieldSeenBy2D, "292/854 5020/1042 5030/722");
  AppendSubfield(msg.subfields, t::kSubfieldPath2D, "5020/1042 292/854");
  msg.overrideUserCrc = true;
  msg.userCrc = JamCrc32(letter.to);

  std::string text;
  for (const std::string& line : letter.body) text += line + "\r";
  text += "\r--- GoldED+/LNX 1.1.5\r * Origin: Example Point of Presence (";
  text += letter.fromAddress;
  text += ")\r";
  msg.text.assign(text.begin(), text.end());
  msg.txtOffset = *textOffset;
  msg.txtLen = static_cast<std::uint32_t>(text.size());
  *textOffset += msg.txtLen;
  return msg;
}

const std::vector<Letter>& CleanLetters() {
  static const std::vector<Letter> letters = {
      {1, "Anna Berg", "2:292/854", "All", "New echo rules",
       {"Hello all,", "", "from next month on the moderator asks that quotes be kept short.",
        "Please trim what you reply to."}},
      {2, "Jens Ulrich", "2:5020/1042", "Anna Berg", "Re: New echo rules",
       {"Hello Anna!", "", " AB> Please trim what you reply to.", "", "Fair enough. I will."}},
      {3, "Maria Costa", "2:5030/722", "All", "Tosser for Linux?",
       {"Hi all,", "", "which tosser do you run on Linux these days, and does it keep", "JAM bases tidy?"}},
      {4, "Jens Ulrich", "2:5020/1042", "Maria Costa", "Re: Tosser for Linux?",
       {"Hi Maria,", "", "hpt, for years now. No complaints."}},
      {5, "Peter Holm", "2:292/100", "Maria Costa", "Re: Tosser for Linux?",
       {"Hello Maria!", "", "Same here: hpt with GoldED for reading. Works fine with JAM."}},
      {6, "Anna Berg", "2:292/854", "Peter Holm", "Re: Tosser for Linux?",
       {"Hello Peter,", "", "do you pack the bases by hand or from cron?"}},
      {7, "Peter Holm", "2:292/100", "Anna Berg", "Re: Tosser for Linux?",
       {"Hi Anna,", "", "from cron, every Sunday at four in the morning."}},
      {8, "Maria Costa", "2:5030/722", "All", "Thanks",
       {"Thanks everybody, hpt it is."}},
      {9, "Sven Larsen", "2:201/330", "All", "Nodelist segment",
       {"Hello all,", "", "the new segment is out; please send your changes by Friday."}},
      {10, "Anna Berg", "2:292/854", "Sven Larsen", "Re: Nodelist segment",
       {"Hi Sven,", "", "no changes here. Thanks for the work!"}},
  };
  return letters;
}

std::string Describe(const char* name, const JamBaseBuilder& builder) {
  Bytes jhr, jdx, jdt;
  builder.Build(&jhr, &jdx, &jdt);
  std::string text = name;
  text += ": header offsets";
  char number[32];
  for (std::uint32_t offset : builder.HeaderOffsets()) {
    std::snprintf(number, sizeof number, " %lu", static_cast<unsigned long>(offset));
    text += number;
  }
  std::snprintf(number, sizeof number, "; .JHR %zu", jhr.size());
  text += number;
  std::snprintf(number, sizeof number, ", .JDX %zu", jdx.size());
  text += number;
  std::snprintf(number, sizeof number, ", .JDT %zu bytes", jdt.size());
  text += number;
  return text;
}

// Ten messages, numbers 1 to 10; 4 and 8 deleted. ActiveMsgs 8, all consistent.
bool WriteClean(const std::string& dir) {
  JamBaseBuilder builder;
  builder.BaseMsgNum(1);
  std::uint32_t textOffset = 0;
  std::uint32_t serial = 0;
  for (const Letter& letter : CleanLetters()) {
    MessageSpec msg = MakeMessage(letter, serial++, &textOffset);
    msg.deleted = letter.msgNum == 4 || letter.msgNum == 8;
    builder.Add(msg);
  }
  std::printf("%s\n", Describe("clean", builder).c_str());
  return builder.WriteTo(dir + "/clean");
}

// Five messages, numbers 501 to 505, files named in lower case.
bool WriteLowercase(const std::string& dir) {
  JamBaseBuilder builder;
  builder.BaseMsgNum(501);
  std::uint32_t textOffset = 0;
  std::uint32_t serial = 20;
  for (std::size_t i = 0; i < 5; ++i) {
    Letter letter = CleanLetters()[i];
    letter.msgNum = 501 + static_cast<std::uint32_t>(i);
    builder.Add(MakeMessage(letter, serial++, &textOffset));
  }
  std::printf("%s\n", Describe("lowercase", builder).c_str());
  return builder.WriteTo(dir + "/lowercase", ".jhr", ".jdx", ".jdt");
}

// BaseMsgNum 100 and 8 index records (numbers 100 to 107). In file order:
//   #100  fine
//   #101  fine
//   #102  deleted, with a TxtOffset far beyond .JDT: deleted headers are not tested
//   #101  again: a duplicate of the second header; its index record is the
//         second header's, so it also fails the index test
//   #103  TxtOffset beyond the end of .JDT
//   #99   below BaseMsgNum
//   #104  its index record points at the first header instead
//   #105  fine
//   #112  above the highest number the index covers (107)
//   #106  fine
//   #107  fine
// then 37 stray bytes after the last header (a header cut short), and an
// ActiveMsgs of 12 where 10 active headers are found.
bool WriteBroken(const std::string& dir) {
  const std::vector<Letter>& letters = CleanLetters();
  const std::uint32_t numbers[] = {100, 101, 102, 101, 103, 99, 104, 105, 112, 106, 107};
  JamBaseBuilder builder;
  builder.BaseMsgNum(100).IndexRecords(8).ActiveMsgs(12);
  std::uint32_t textOffset = 0;
  std::uint32_t serial = 40;
  std::vector<MessageSpec> specs;
  for (std::size_t i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
    Letter letter = letters[i % letters.size()];
    letter.msgNum = numbers[i];
    // The texts of the third and fifth headers were never written to .JDT.
    std::uint32_t unwritten = textOffset;
    bool textLost = i == 2 || i == 4;
    specs.push_back(MakeMessage(letter, serial++, textLost ? &unwritten : &textOffset));
    if (textLost) specs.back().text.clear();
  }
  const std::uint32_t jdtSize = textOffset;
  builder.TextBytes(jdtSize);
  specs[2].deleted = true;
  specs[2].txtOffset = jdtSize + 40000;
  specs[3].indexed = false;  // the index keeps the first #101
  specs[4].txtOffset = jdtSize + 1532;
  specs[6].overrideIndexOffset = true;
  specs[6].indexOffset = 1024;
  specs[8].indexed = false;  // #112 has no record: the index ends at #107
  for (const MessageSpec& msg : specs) builder.Add(msg);

  Bytes jhr, jdx, jdt;
  builder.Build(&jhr, &jdx, &jdt);
  // The start of a header that a crashed tosser never finished.
  const std::uint8_t partial[37] = {'J', 'A', 'M', 0, 1, 0, 0, 0, 0xB2, 0};
  jhr.insert(jhr.end(), partial, partial + sizeof partial);
  std::printf("%s; .JHR with stray bytes %zu\n", Describe("broken", builder).c_str(), jhr.size());
  std::string base = dir + "/broken";
  return t::WriteBytes(base + ".JHR", jhr) && t::WriteBytes(base + ".JDX", jdx) &&
         t::WriteBytes(base + ".JDT", jdt);
}

bool WriteAreaFile(const std::string& dir) {
  // Records of base length 256 and 8 units of 9 bytes: a stride of 328.
  t::KelvoFileLayout layout{.firstRecord = 6, .baseLength = 256, .unitCount = 8};
  layout.areas = {
      {"EXAMPLE.CLEAN", "clean", t::kKelvoJamBase, 0},
      {"NETMAIL", "netmail", 2, 0},  // a Squish base: not a JAM area
      {"EXAMPLE.BROKEN", "broken", t::kKelvoJamBase, 0},
      {"EXAMPLE.PASSIVE", "passive", t::kKelvoJamBase, t::kKelvoSkipFlag},
      {"EXAMPLE.LOWERCASE", "lowercase", t::kKelvoJamBase, 0},
  };
  return t::WriteBytes(dir + "/areafile.kv", t::BuildKelvoAreaFile(layout));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!WriteClean(dir) || !WriteBroken(dir) || !WriteLowercase(dir) || !WriteAreaFile(dir)) {
    std::fprintf(stderr, "make_examples: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
