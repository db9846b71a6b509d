// SPDX-License-Identifier: MIT
// The deep check (--deep) on JAM bases built byte by byte, one finding and
// its edge per case. Each case runs three times: without the deep check,
// with it and no helper threads, and with it as the CPUs allow; the deep
// runs must agree line for line, and leave every standard finding as the
// run without them has it.
#include "jam/deep_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "present/run_totals.h"
#include "support/check_fixture.h"
#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

using Messages = std::vector<std::string>;
using Offsets = std::vector<std::uint32_t>;

// Turns a number into the decimal text that the expected messages are joined from. The parameter
// is 64 bits wide, so a header offset and a file size both fit without a cast.
std::string N(std::uint64_t value) { return std::to_string(value); }

// The check prints CRCs as eight upper-case digits, so small values keep their leading zeros: 0xAD
// becomes 000000AD. Eight digits and the closing null fit the 16-byte buffer.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Reads the size from disk at the moment of the call. Expected messages that quote a file size
// call it after the damage step, so they see the file as the check saw it.
std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// Relies on the order of the enum: kTextPastEnd and the codes after it belong to the deep check,
// those before it to the standard one. A standard code placed after it would drop out of the
// comparison with the run that has no deep check.
bool IsDeep(FindingCode code) { return code >= FindingCode::kTextPastEnd; }

// A message as a consistent tosser writes it: sender, recipient, subject and
// MSGID (and a REPLYID when it answers one), the CRCs that go with them, and
// 16 bytes of text at its place in .JDT.
MessageSpec Letter(std::uint32_t msgNum, const std::string& to = "All", bool reply = false) {
  // The CRCs are computed from the subfields, so they are set after the last one is appended. A
  // case that edits the subfields afterwards keeps the old CRCs unless it sets them again itself.
  MessageSpec msg;
  msg.msgNum = msgNum;
  AppendSubfield(msg.subfields, kSubfieldOAddress, "2:5020/1042");
  AppendSubfield(msg.subfields, kSubfieldSenderName, "Sysop");
  AppendSubfield(msg.subfields, kSubfieldReceiverName, to);
  AppendSubfield(msg.subfields, kSubfieldSubject, "Hello");
  AppendSubfield(msg.subfields, kSubfieldMsgId, "2:5020/1042 " + std::to_string(0x65a1c000 + msgNum));
  if (reply) AppendSubfield(msg.subfields, kSubfieldReplyId, "2:5030/722 65a1b000");
  SetCrcsFromSubfields(msg);
  // Each text has a 16-byte slot of its own, reused after a thousand messages: number 1 gets
  // offset 0, number 2 gets 16, number 1000 gets 15984 and number 1001 is back at 0. This keeps
  // high message numbers from needing a large .JDT.
  msg.txtOffset = (msgNum - 1) % 1000 * 16;
  msg.txtLen = 16;
  return msg;
}

// Works on its own copy and sets nothing but the flag. The CRCs, text range and revision stay as
// given, so a case can put faults in a deleted header and show that they raise nothing.
MessageSpec Deleted(MessageSpec msg) {
  msg.deleted = true;
  return msg;
}

// Letters 1 to `count`, consistent in every way.
void Letters(JamBaseBuilder& b, std::uint32_t count) {
  for (std::uint32_t n = 1; n <= count; ++n) b.Add(Letter(n));
}

// Rewrites the whole file after the patch has changed its bytes in memory. A failed ASSERT leaves
// this function and not its caller, so a test that must stop there has to ask HasFatalFailure()
// itself.
void PatchFile(const std::string& path, const std::function<void(Bytes&)>& patch) {
  Bytes bytes = ReadBytes(path);
  patch(bytes);
  ASSERT_TRUE(WriteBytes(path, bytes));
}

// An index record is 8 bytes, UserCRC and then HdrOffset, and `record` counts from 0. Record 2
// therefore has its HdrOffset at byte 2 * 8 + 4 = 20; its UserCRC at byte 16 is left alone, so
// that no UserCRC finding joins the one under test.
void SetIndexRecord(const std::string& base, std::uint32_t record, std::uint32_t hdrOffset) {
  PatchFile(base + ".JDX", [&](Bytes& jdx) { PutFixed32At(jdx, record * 8 + 4, hdrOffset); });
}

// One 16-byte .JLR record, its four fields in file order. Both user fields at FFFFFFFFh mark a
// record that is not in use.
Bytes Lastread(std::uint32_t userCrc, std::uint32_t userId, std::uint32_t lastRead, std::uint32_t highRead) {
  Bytes record;
  AppendFixed32(record, userCrc);
  AppendFixed32(record, userId);
  AppendFixed32(record, lastRead);
  AppendFixed32(record, highRead);
  return record;
}

// Joins the parts in order with nothing between them, so that a whole record and a cut one can be
// written as one file.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What the deep run must add to the run totals. `errors` takes in standard and deep findings
// alike, while notices add nothing to it: a case may expect messages and still have 0 here.
struct Counts {
  std::uint32_t errors;
  std::uint32_t scanned;
  std::uint32_t active;
  std::uint32_t deleted;
};

// The callbacks run in the order setup, damage, expected, the last after all three checks.
// `damage` and `expected` get the header offsets in the order the messages were added, so o[1] is
// the second header added, whatever its number. The name becomes part of the test's name, so it
// has to be unique and hold only letters, digits and underscores.
struct DeepCase {
  const char* name;
  std::function<void(JamBaseBuilder&)> setup;
  // Writes or damages the files after the builder wrote them (may be empty).
  std::function<void(const std::string& base, const Offsets&)> damage;
  // Every message of the deep run; "{base}" stands for the base path.
  std::function<Messages(const std::string& base, const Offsets&)> expected;
  Counts counts;
};

// Starts each search again from the front, so a base path that held "{base}" itself would keep the
// loop from ending. The 6 is the length of the placeholder.
std::string Expand(std::string text, const std::string& base) {
  for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
  return text;
}

// The `expected` of a case in which the deep check must stay silent.
Messages None(const std::string&, const Offsets&) { return {}; }

// The last braces of each case are errors, scanned, active and deleted, in that order. A nullptr
// for `damage` makes an empty function, which the test does not call.
const DeepCase kCases[] = {
    {"ConsistentBaseWithHuskyFieldsHasNoFinding",
     [](JamBaseBuilder& b) {
       // The recipient differs from the other letters' and there is a reply, so a correct UserCRC
       // for another name and a correct REPLYcrc are both shown to pass.
       b.Add(Letter(1)).Add(Letter(2, "Anna Berg", true)).Add(Deleted(Letter(3)));
       MessageSpec husky = Letter(4);
       husky.attribute2 = 0x800;  // Husky's own bit
       AppendSubfield(husky.subfields, kSubfieldPid, "");  // a last subfield of no data, ending the chain exactly
       b.Add(husky);
     },
     [](const std::string& base, const Offsets&) {
       PatchFile(base + ".JHR", [](Bytes& jhr) { PutFixed32At(jhr, 24, 4); });  // Husky's highwater mark: the highest
       // Both marks of the first record are 4, equal to the highest number, which is still
       // allowed. The second record is not in use, so its 99 counts for nothing.
       ASSERT_TRUE(WriteBytes(base + ".JLR", Concat({Lastread(JamCrc32("anna berg"), 1, 4, 4),
                                                     Lastread(0xFFFFFFFFu, 0xFFFFFFFFu, 99, 99)})));
     },
     None, {0, 4, 3, 1}},
    {"TextEndingAtTheEndOfTheTextFilePassesOneByteMoreFails",
     [](JamBaseBuilder& b) {
       // The three texts stand around the end of a 100-byte file: 60 + 40 = 100 just fits, 61 + 40
       // = 101 is one byte too many, and an empty text may start at 100 itself.
       MessageSpec a = Letter(1), c = Letter(2), d = Letter(3);
       a.txtOffset = 60;
       a.txtLen = 40;
       c.txtOffset = 61;
       c.txtLen = 40;
       d.txtOffset = 100;
       d.txtLen = 0;
       b.TextBytes(100).Add(a).Add(c).Add(d);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Message at offset " + N(o[1]) + " has a text of 40 bytes at TxtOffset 61",
                       "But the .JDT file is only 100 bytes!"};
     },
     {1, 3, 3, 0}},
    {"TextRangeIsAddedInSixtyFourBits",
     [](JamBaseBuilder& b) {
       // The end is 50 + 4294967280 = 4294967330. Cut to 32 bits that would be 34, which lies
       // inside the 100-byte file, and the fault would go unseen.
       MessageSpec a = Letter(1);
       a.txtOffset = 50;
       a.txtLen = 0xFFFFFFF0u;  // in 32 bits the end would wrap to 64
       b.TextBytes(100).Add(a);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Message at offset " + N(o[0]) + " has a text of 4294967280 bytes at TxtOffset 50",
                       "But the .JDT file is only 100 bytes!"};
     },
     {1, 1, 1, 0}},
    {"TextRangeIsNotTestedWhereTheTxtOffsetFailed",
     [](JamBaseBuilder& b) {
       // The TxtOffset of 101 already fails the standard test. The range 101 + 10 is past the end
       // too, but reporting it would count one fault twice, so a single error is expected.
       MessageSpec a = Letter(1);
       a.txtOffset = 101;
       a.txtLen = 10;
       b.TextBytes(100).Add(a);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Message at offset " + N(o[0]) + " has a TxtOffset of 101", "But the .JDT file is only 100 bytes!"};
     },
     {1, 1, 1, 0}},
    {"SubfieldOneByteOverSubfieldLenFails",
     [](JamBaseBuilder& b) {
       // Two subfields of 8 bytes of head and 3 of data make a SubfieldLen of 22. With its DatLen
       // raised to 4, the second, which starts at 11, ends at 11 + 8 + 4 = 23, one byte too far.
       MessageSpec a = Letter(2);
       a.subfields.clear();
       AppendSubfield(a.subfields, kSubfieldReceiverName, "All");  // 11 bytes
       AppendSubfield(a.subfields, kSubfieldPid, "GED");           // 11 bytes, DatLen at 15
       PutFixed32At(a.subfields, 15, 4);
       b.Add(Letter(1)).Add(a);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       // The offset named is that of the subfield in the file: the header's own, plus its 76 fixed
       // bytes, plus the 11 bytes of the subfield before.
       return Messages{"Message at offset " + N(o[1]) + " has a subfield (LoID 7) at offset " + N(o[1] + 76 + 11),
                       "whose 4 bytes run past its SubfieldLen of 22!"};
     },
     {1, 2, 2, 0}},
    {"ThreeBytesLeftAfterTheLastSubfieldFail",
     [](JamBaseBuilder& b) {
       // The 3 bytes after the 11 of the only subfield are fewer than the 8 a subfield head takes.
       // The MSGIDcrc still belongs to the MSGID that was cleared away, yet no notice about it is
       // expected.
       MessageSpec a = Letter(1);
       a.subfields.clear();
       AppendSubfield(a.subfields, kSubfieldReceiverName, "All");
       a.subfields.insert(a.subfields.end(), {1, 2, 3});
       b.Add(a);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Message at offset " + N(o[0]) + " has 3 stray bytes at offset " + N(o[0] + 76 + 11) + ",",
                       "too few for a subfield, at the end of its SubfieldLen of 14!"};
     },
     {1, 1, 1, 0}},
    {"HugeSubfieldLenBreaksTheChainWhileTheIndexReachesTheLaterHeaders",
     [](JamBaseBuilder& b) { b.Add(Letter(1)).Add(Deleted(Letter(2))).Add(Letter(3)).Add(Letter(4)); },
     [](const std::string& base, const Offsets& o) {
       // What a maintenance tool that got a 32-bit field wrong leaves behind.
       PatchFile(base + ".JHR", [&](Bytes& jhr) { PutFixed32At(jhr, o[1] + 8, 0xFFFFFF93u); });
     },
     [](const std::string& base, const Offsets& o) {
       // The value written, FFFFFF93h, is -109 as a signed number and 4294967187 as the unsigned
       // one the message shows. The scan ends at this header: it has counted the first letter as
       // active and this one as deleted, and 1 active does not match the 3 of the file header.
       // Letters 3 and 4 are still there, and the deep pass over the index tells their records
       // apart from those that point at nothing.
       return Messages{"Message at offset " + N(o[1]) + " has a SubfieldLen of 4294967187",
                       "But the .JHR file is only " + N(FileSize(base + ".JHR")) + " bytes!",
                       "Expected active (JHR.ActiveMsgs): 3",
                       "Found active   : 1",
                       "Index record 2 (msgnum #3) has HdrOffset " + N(o[2]) + ",",
                       "a header beyond where the header chain broke!",
                       "Index record 3 (msgnum #4) has HdrOffset " + N(o[3]) + ",",
                       "a header beyond where the header chain broke!",
                       "Index records pointing at headers the scan never reached: 2"};
     },
     {4, 2, 1, 1}},
    {"RecordsBetweenHeadersOrInTheFixedHeaderPointWhereNoHeaderStarts",
     [](JamBaseBuilder& b) { Letters(b, 3); },
     [](const std::string& base, const Offsets& o) {
       // Ten bytes past a header start lies inside that header, and offset 0 lies in the fixed
       // header of the file. Both are within the .JHR, so the finding must be that no header
       // starts there and not that the file is too short.
       SetIndexRecord(base, 1, o[1] + 10);
       SetIndexRecord(base, 2, 0);
     },
     [](const std::string&, const Offsets& o) {
       return Messages{"Warning! Found active message header with MsgNum #2 at",
                       "Offset " + N(o[1]) + ", but the equivalent .JDX entry .HdrOffset set to: " + N(o[1] + 10),
                       "Warning! Found active message header with MsgNum #3 at",
                       "Offset " + N(o[2]) + ", but the equivalent .JDX entry .HdrOffset set to: 0",
                       "Index record 1 (msgnum #2) has HdrOffset " + N(o[1] + 10) + ",",
                       "where no message header starts!",
                       "Index record 2 (msgnum #3) has HdrOffset 0,",
                       "where no message header starts!"};
     },
     {4, 3, 3, 0}},
    {"RecordWithNoWholeHeaderBeforeTheEndOfTheFileIsPastTheEnd",
     [](JamBaseBuilder& b) { Letters(b, 3); },
     [](const std::string& base, const Offsets&) {
       // A header needs 76 bytes and only 75 are left from here to the end. The offset itself is
       // inside the file, but no whole header can stand there.
       SetIndexRecord(base, 2, static_cast<std::uint32_t>(FileSize(base + ".JHR") - 75));
     },
     [](const std::string& base, const Offsets& o) {
       std::uint64_t size = FileSize(base + ".JHR");
       return Messages{"Warning! Found active message header with MsgNum #3 at",
                       "Offset " + N(o[2]) + ", but the equivalent .JDX entry .HdrOffset set to: " + N(size - 75),
                       "Index record 2 (msgnum #3) has HdrOffset " + N(size - 75) + ",",
                       "But the .JHR file is only " + N(size) + " bytes!"};
     },
     {2, 3, 3, 0}},
    {"RecordAtTheHeaderOfAnotherNumberFails",
     [](JamBaseBuilder& b) {
       // With the base at 500, record 2 belongs to number 502. This shows that the number of a
       // record is the base number plus its position.
       b.BaseMsgNum(500);
       for (std::uint32_t n = 500; n <= 502; ++n) b.Add(Letter(n));
     },
     [](const std::string& base, const Offsets& o) { SetIndexRecord(base, 2, o[0]); },
     [](const std::string&, const Offsets& o) {
       // The standard finding starts from header 502, whose record points elsewhere; the deep one
       // starts from the record and reads the number at its target. The same bad record thus
       // counts as two errors.
       return Messages{"Warning! Found active message header with MsgNum #502 at",
                       "Offset " + N(o[2]) + ", but the equivalent .JDX entry .HdrOffset set to: " + N(o[0]),
                       "Index record 2 (msgnum #502) has HdrOffset " + N(o[0]) + ",",
                       "where the header has msgnum #500!"};
     },
     {2, 3, 3, 0}},
    {"EmptyIndexRecordsAreNoFindingWhateverTheirUserCrc",
     [](JamBaseBuilder& b) { b.Add(Letter(1)).Add(Letter(2)).Add(Letter(4)); },
     [](const std::string& base, const Offsets&) {
       // Numbers 1, 2 and 4 leave the record of number 3, at byte 16, without a header. It is its
       // HdrOffset that marks it as empty, so a UserCRC of 0 in it is no fault.
       PatchFile(base + ".JDX", [](Bytes& jdx) { PutFixed32At(jdx, 2 * 8, 0); });  // record 2: UserCRC 0, HdrOffset FFFFFFFFh
       ASSERT_TRUE(WriteBytes(base + ".JLR", {}));  // an empty lastread file is fine
     },
     None, {0, 3, 3, 0}},
    {"WrongUserCrcsAreOneSummaryWithAnErrorForEachRecord",
     [](JamBaseBuilder& b) {
       // Number 2 stays correct between the wrong ones, so the count of 3 is of bad records and
       // not of a span. The summary quotes the first of them, and each one adds its own error.
       MessageSpec a = Letter(1), c = Letter(3), d = Letter(4);
       a.userCrc = 0xBE0B10BAu;
       c.userCrc = 0xBE0B10BAu;
       d.subfields.clear();  // no recipient: the record needs FFFFFFFFh
       AppendSubfield(d.subfields, kSubfieldSenderName, "Sysop");
       d.userCrc = 0x12345678u;
       // Clearing the subfields took the MSGID away as well. FFFFFFFFh is the value for a header
       // that has none, so only the UserCRC is wrong here.
       d.msgIdCrc = 0xFFFFFFFFu;
       b.Add(a).Add(Letter(2)).Add(c).Add(d).Add(Deleted(Letter(5)));
     },
     [](const std::string& base, const Offsets&) {
       PatchFile(base + ".JDX", [](Bytes& jdx) { PutFixed32At(jdx, 4 * 8, 0); });  // the deleted one's: never tested
     },
     [](const std::string&, const Offsets&) {
       return Messages{"Index records with a wrong UserCRC: 3, the first for msgnum #1,",
                       "holds BE0B10BA where its recipient needs " + Hex(JamCrc32("All")) + "!"};
     },
     {3, 5, 4, 1}},
    {"MsgIdAndReplyCrcsThatDifferAreOneNoticeEach",
     [](JamBaseBuilder& b) {
       // Two wrong MSGIDcrcs and one wrong REPLYcrc must come out as two notices, each with its
       // own count and its own first offset. Neither is an error, hence the 0 in the counts.
       MessageSpec second = Letter(2), third = Letter(3, "Sysop", true), fourth = Letter(4);
       second.msgIdCrc = 0;
       fourth.msgIdCrc = 0;
       third.replyCrc = 0;
       MessageSpec gone = Deleted(Letter(5));
       gone.msgIdCrc = 1;  // deleted: not counted
       b.Add(Letter(1)).Add(second).Add(third).Add(fourth).Add(gone);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Headers whose MSGIDcrc is not the CRC of their MSGID: 2,",
                       "the first at offset " + N(o[1]) + " with 00000000 where " +
                           Hex(JamCrc32("2:5020/1042 " + std::to_string(0x65a1c000 + 2))) + " is due.",
                       "Headers whose REPLYcrc is not the CRC of their REPLYID: 1,",
                       "the first at offset " + N(o[2]) + " with 00000000 where " + Hex(JamCrc32("2:5030/722 65a1b000")) +
                           " is due."};
     },
     {0, 5, 4, 1}},
    {"HeaderRevisionOtherThanOneIsAnError",
     [](JamBaseBuilder& b) {
       // The live header with revision 2 is reported; the deleted one with revision 0 is not,
       // though it is scanned and counted.
       MessageSpec second = Letter(2);
       second.revision = 2;
       MessageSpec gone = Deleted(Letter(3));
       gone.revision = 0;
       b.Add(Letter(1)).Add(second).Add(gone);
     },
     nullptr,
     [](const std::string&, const Offsets& o) {
       return Messages{"Message at offset " + N(o[1]) + " has header revision 2, not 1!"};
     },
     {1, 3, 2, 1}},
    {"DeepFindingsOfAHeaderFollowItsStandardOnes",
     [](JamBaseBuilder& b) {
       MessageSpec second = Letter(2);
       // One header has both a deep fault and a standard one. The warning about the index comes
       // first, then the revision; the finding about the index record itself waits for the pass
       // that follows the scan. The record of 42424 is past the end of this small file.
       second.revision = 3;
       second.overrideIndexOffset = true;
       second.indexOffset = 42424;
       b.Add(Letter(1)).Add(second).Add(Letter(3));
     },
     nullptr,
     [](const std::string& base, const Offsets& o) {
       return Messages{"Warning! Found active message header with MsgNum #2 at",
                       "Offset " + N(o[1]) + ", but the equivalent .JDX entry .HdrOffset set to: 42424",
                       "Message at offset " + N(o[1]) + " has header revision 3, not 1!",
                       "Index record 1 (msgnum #2) has HdrOffset 42424,",
                       "But the .JHR file is only " + N(FileSize(base + ".JHR")) + " bytes!"};
     },
     {3, 3, 3, 0}},
    {"DeletedHeadersGetNoDeepTest",
     [](JamBaseBuilder& b) {
       // Each field set here would be a finding in a live header. The TxtOffset of 10 lies within
       // the 32 bytes of text so that the standard test has nothing to say; the end at 1010 is for
       // the deep test alone, which skips deleted headers.
       MessageSpec gone = Deleted(Letter(2));
       gone.revision = 0;
       gone.txtOffset = 10;
       gone.txtLen = 1000;
       gone.msgIdCrc = 7;
       gone.userCrc = 7;
       gone.subfields.insert(gone.subfields.end(), {9, 9, 9});  // stray bytes after its subfields
       b.TextBytes(32).Add(Letter(1)).Add(gone);
     },
     nullptr, None, {0, 2, 1, 1}},
    {"MissingTextFileIsOneNoticeAfterTheStandardFindings",
     [](JamBaseBuilder& b) { Letters(b, 2); },
     [](const std::string& base, const Offsets&) { std::remove((base + ".JDT").c_str()); },
     [](const std::string&, const Offsets& o) {
       // With no .JDT its size counts as 0. A TxtOffset of 0 is not above that, so only the second
       // letter, at 16, fails the standard test. The ranges are not reported header by header: one
       // notice, which is no error, stands for all of them.
       return Messages{"Message at offset " + N(o[1]) + " has a TxtOffset of 16", "But the .JDT file is only 0 bytes!",
                       "There is no {base}.JDT: every text of this area is missing!"};
     },
     {1, 2, 2, 0}},
    {"LastreadFileOfAPartialRecordIsAnError",
     [](JamBaseBuilder& b) { Letters(b, 3); },
     [](const std::string& base, const Offsets&) {
       // One whole record of 16 bytes and 4 more make 20, which is not a multiple of the record
       // size.
       ASSERT_TRUE(WriteBytes(base + ".JLR", Concat({Lastread(1, 1, 3, 3), Bytes{1, 2, 3, 4}})));
     },
     [](const std::string&, const Offsets&) {
       return Messages{"Error in length of lastread file {base}.JLR: 20 bytes!"};
     },
     {1, 3, 3, 0}},
    {"LastreadAboveTheHighestNumberIsANoticeForEachRecordInUse",
     [](JamBaseBuilder& b) { Letters(b, 3); },
     [](const std::string& base, const Offsets&) {
       // Either mark above 3 is enough: record 1 has only LastReadMsg too high, record 4 only
       // HighReadMsg. A record is out of use only when both user fields are FFFFFFFFh, so record
       // 3, with UserID 5, is still tested while record 2 is passed over.
       ASSERT_TRUE(WriteBytes(base + ".JLR", Concat({Lastread(1, 1, 3, 3), Lastread(2, 2, 7, 2),
                                                     Lastread(0xFFFFFFFFu, 0xFFFFFFFFu, 99, 99),
                                                     Lastread(0xFFFFFFFFu, 5, 99, 99), Lastread(3, 6, 0, 4)})));
     },
     [](const std::string&, const Offsets&) {
       return Messages{"Lastread record 1 (UserID 2): LastReadMsg 7, HighReadMsg 2,",
                       "but the highest message number is 3!",
                       "Lastread record 3 (UserID 5): LastReadMsg 99, HighReadMsg 99,",
                       "but the highest message number is 3!",
                       "Lastread record 4 (UserID 6): LastReadMsg 0, HighReadMsg 4,",
                       "but the highest message number is 3!"};
     },
     {0, 3, 3, 0}},
    {"ReplyToNamingAnotherMessageOrNoneIsAnErrorForEachReply",
     [](JamBaseBuilder& b) {
       // The MSGID ends in the message number, padded with zeros to eight digits for numbers of
       // one digit, so "00000001" in a REPLYID names message 1. The lambda sets the CRCs from
       // these subfields, which leaves ReplyTo as the only field at fault.
       auto msg = [](std::uint32_t n, const std::string& replyTo, bool deleted = false) {
         MessageSpec m;
         m.msgNum = n;
         m.deleted = deleted;
         AppendSubfield(m.subfields, kSubfieldReceiverName, "All");
         AppendSubfield(m.subfields, kSubfieldMsgId, "2:5020/1042 0000000" + std::to_string(n));
         if (!replyTo.empty()) AppendSubfield(m.subfields, kSubfieldReplyId, replyTo);
         SetCrcsFromSubfields(m);
         return m;
       };
       b.Add(msg(1, "")).Add(msg(2, ""));
       b.Add(msg(3, "2:5020/1042 00000001"));        // ReplyTo #2: the wrong message
       b.Add(msg(4, "2:5020/1042 00000001"));        // ReplyTo #1: right
       b.Add(msg(5, "2:5020/1042 00000001"));        // ReplyTo #42: no message
       MessageSpec unset = msg(6, "");
       b.Add(unset);                                  // ReplyTo #2 without a REPLY: holds
       b.Add(msg(7, "", true));                       // deleted: a message still
       b.Add(msg(8, "2:5020/1042 00000007"));        // ReplyTo #7: right
       b.Add(msg(9, "2:5020/1042 00000001", true));  // deleted, ReplyTo #2: not tested
     },
     [](const std::string& base, const Offsets& o) {
       PatchFile(base + ".JHR", [&](Bytes& jhr) {
         // Header positions count from 0, so {2, 2u} gives message 3 a ReplyTo of 2, and the field
         // is at byte 24 of the message header. The first pair is spelled out because the type of
         // the list is deduced from it. Messages 3 and 5 fail: one points at message 2 where its
         // REPLYID names message 1, the other at a number the base does not have.
         for (auto [header, replyTo] : {std::pair{2, 2u}, {3, 1u}, {4, 42u}, {5, 2u}, {7, 7u}, {8, 2u}}) {
           PutFixed32At(jhr, o[header] + 24, replyTo);
         }
       });
     },
     [](const std::string&, const Offsets& o) {
       return Messages{"Headers whose ReplyTo names the wrong message: 2, the first",
                       "msgnum #3 at offset " + N(o[2]) + ", whose ReplyTo is #2!"};
     },
     {2, 9, 7, 2}},
    {"HighwaterAboveTheHighestNumberIsAnError",
     [](JamBaseBuilder& b) { Letters(b, 3); },
     [](const std::string& base, const Offsets&) {
       // This is byte 24 of the file's fixed header, not of a message header. FFFFFEEAh is read as
       // unsigned, 4294967018, and so is far above 3; taken as signed it would be -278 and pass.
       PatchFile(base + ".JHR", [](Bytes& jhr) { PutFixed32At(jhr, 24, 0xFFFFFEEAu); });  // hptutil pack's wrap
     },
     [](const std::string&, const Offsets&) {
       return Messages{"The highwater mark at .JHR offset 24 is 4294967018,", "but the highest message number is 3!"};
     },
     {1, 3, 3, 0}},
    {"LastreadFileIsFoundInAnyLetterCase",
     [](JamBaseBuilder& b) { Letters(b, 1); },
     [](const std::string& base, const Offsets&) { ASSERT_TRUE(WriteBytes(base + ".jlr", Bytes(5, 0))); },
     [](const std::string&, const Offsets&) {
       // The message names the file as it is spelled on disk, with .jlr in lower case.
       return Messages{"Error in length of lastread file {base}.jlr: 5 bytes!"};
     },
     {1, 1, 1, 0}},
};

// Runs each case of kCases on a base of its own. The case supplies the base and the expected
// result; Check does the run and measures what it added.
class DeepCheckTest : public CheckFixture, public ::testing::WithParamInterface<DeepCase> {
 protected:
  // One run's results held by value, so that they outlast the ClearMessages() of the next run and
  // can be compared with it.
  struct Run {
    Messages messages;
    std::vector<Finding> findings;
    RunTotals counts;
  };

  // `ahead`: checked ahead on a helper thread and replayed.
  Run Check(const std::string& base, bool deep, bool ahead) {
    // The mode is set and the old messages are cleared before the area is checked. The run totals
    // are not reset, so they are noted first and the difference is what this run added; without
    // that the second and third run would include the ones before.
    SetDeep(deep);
    ClearMessages();
    RunTotals before = runTotals;
    if (ahead) {
      CheckAreaAhead(base);
    } else {
      CheckArea(base);
    }
    Run run{messages(), findings(), {}};
    run.counts.errorsFound = runTotals.errorsFound - before.errorsFound;
    run.counts.headersScanned = runTotals.headersScanned - before.headersScanned;
    run.counts.headersActive = runTotals.headersActive - before.headersActive;
    run.counts.headersDeleted = runTotals.headersDeleted - before.headersDeleted;
    return run;
  }
};

TEST_P(DeepCheckTest, FindingsAndCounts) {
  const DeepCase& c = GetParam();
  std::string base = dir_.File("area");
  JamBaseBuilder builder;
  c.setup(builder);
  ASSERT_TRUE(builder.WriteTo(base));
  Offsets offsets = builder.HeaderOffsets();
  if (c.damage) c.damage(base, offsets);
  // The ASSERTs in the damage step leave only its lambda, so the test must stop here, or it would
  // go on to check a base that was not damaged as the case meant.
  if (HasFatalFailure()) return;

  // All three runs read the same files, with the damage already done, so a difference between them
  // can only come from the mode.
  Run standard = Check(base, false, false);
  Run deep = Check(base, true, false);
  Run threaded = Check(base, true, true);

  Messages expected = c.expected(base, offsets);
  for (std::string& text : expected) text = Expand(text, base);
  EXPECT_EQ(deep.messages, expected);
  EXPECT_EQ(deep.counts.errorsFound, c.counts.errors);
  EXPECT_EQ(deep.counts.headersScanned, c.counts.scanned);
  EXPECT_EQ(deep.counts.headersActive, c.counts.active);
  EXPECT_EQ(deep.counts.headersDeleted, c.counts.deleted);
  EXPECT_EQ(threaded.messages, deep.messages);
  EXPECT_EQ(threaded.counts.errorsFound, deep.counts.errorsFound);

  // The standard findings, in their order and with their counts, are those
  // of the run without the deep check; every error is counted as it says.
  Messages standardLines;
  std::uint32_t errors = 0;
  for (const Finding& finding : deep.findings) {
    // ErrorCount goes by finding, so adding it up over standard and deep findings must give the
    // total the run itself counted. A summary can stand for several errors, which is why findings
    // are not simply counted.
    errors += ErrorCount(finding);
    if (IsDeep(finding.code)) continue;
    standardLines.insert(standardLines.end(), finding.lines.begin(), finding.lines.end());
  }
  EXPECT_EQ(standardLines, standard.messages);
  EXPECT_EQ(errors, deep.counts.errorsFound);
  EXPECT_EQ(deep.counts.headersScanned, standard.counts.headersScanned);
}

INSTANTIATE_TEST_SUITE_P(Deep, DeepCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeepCase>& info) { return info.param.name; });

// For tests that build one base of their own and look at the findings themselves, beyond their
// text; they take no parameter.
class DeepCheckRunTest : public CheckFixture {};

// The summary stands for each wrong record: the report lists them by number,
// in index order, whatever the order of the headers in the file.
TEST_F(DeepCheckRunTest, UserCrcSummaryListsEveryWrongRecordInIndexOrder) {
  JamBaseBuilder builder;
  builder.BaseMsgNum(100);
  // The file order differs from the number order on purpose. Number 102 keeps its right UserCRC
  // and must be missing from the list; the other five are wrong.
  for (std::uint32_t n : {105, 101, 103, 100, 104, 102}) {
    MessageSpec msg = Letter(n);
    if (n != 102) msg.userCrc = 0x000000ADu;
    builder.Add(msg);
  }
  std::string base = dir_.File("area");
  ASSERT_TRUE(builder.WriteTo(base));
  SetDeep(true);
  CheckArea(base);
  ASSERT_EQ(findings().size(), 1u);
  const Finding& summary = findings()[0];
  EXPECT_EQ(summary.code, FindingCode::kUserCrcMismatch);
  EXPECT_EQ(summary.msgNums, (std::vector<std::uint32_t>{100, 101, 103, 104, 105}));
  EXPECT_EQ(summary.msgNum, 100u);
  // The first wrong record in index order is number 100, whose header was the fourth added. Taking
  // the first wrong header in file order would give the offset of number 105 instead.
  EXPECT_EQ(summary.offset, builder.HeaderOffsets()[3]);
  EXPECT_EQ(ErrorCount(summary), 5u);
  EXPECT_EQ(runTotals.errorsFound, 5u);
  EXPECT_EQ(messages(), (Messages{"Index records with a wrong UserCRC: 5, the first for msgnum #100,",
                                  "holds 000000AD where its recipient needs " + Hex(JamCrc32("All")) + "!"}));
}

// The pass over the index after the scan finds the header each record
// points at among the headers walked, wherever it stands: the headers lie
// in an order of their own, so that each record points back or on, near or
// far, from the header the record before it found. The records of the
// deleted headers (those the scan does not test) point at their own header,
// at another one or between two.
TEST_F(DeepCheckRunTest, IndexRecordsFindTheirHeaderWhereverItStands) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t n = 1; n <= 600; ++n) order.push_back(n);
  // A fixed seed, so that a failure can be repeated. The expected findings are worked out from
  // whatever order the shuffle gives, not from a list written down beforehand.
  std::mt19937 random(17);
  std::shuffle(order.begin(), order.end(), random);
  JamBaseBuilder builder;
  for (std::uint32_t n : order) builder.Add(n % 4 == 0 ? Deleted(Letter(n)) : Letter(n));
  std::string base = dir_.File("area");
  ASSERT_TRUE(builder.WriteTo(base));
  // Indexed by message number, with entry 0 unused. HeaderOffsets() goes by position in the file,
  // so the shuffled order is needed to turn one into the other.
  std::vector<std::uint32_t> offsetOf(order.size() + 1);
  for (std::size_t i = 0; i < order.size(); ++i) offsetOf[order[i]] = builder.HeaderOffsets()[i];

  struct Expected {
    std::uint32_t msgNum;      // the record's
    std::uint32_t hdrOffset;   // where it points
    std::uint32_t headerMsgNum;  // the number there; 0: no header starts there
  };
  std::vector<Expected> expected;
  PatchFile(base + ".JDX", [&](Bytes& jdx) {
    // Only the records of deleted headers, every fourth number, are changed. A changed record of a
    // live header would bring standard findings too, and the number of findings would no longer
    // match. Going up by number also puts `expected` in index order, the order the findings must
    // have.
    for (std::uint32_t n = 4; n <= 600; n += 4) {
      if (n % 12 == 0) continue;  // left pointing at its own header
      // Another header chosen at random, or the byte after one.
      const std::uint32_t other = static_cast<std::uint32_t>(1 + random() % 600);
      const bool between = n % 20 == 0;
      // One byte after a header start still has a whole header's length of file behind it, so the
      // finding is that no header starts there and not that the file ends.
      const std::uint32_t hdrOffset = offsetOf[other] + (between ? 1 : 0);
      PutFixed32At(jdx, (n - 1) * 8 + 4, hdrOffset);
      // The random choice may hit the record's own header, which is no fault and gets no entry.
      if (other != n || between) expected.push_back({n, hdrOffset, between ? 0 : other});
    }
  });
  // Of the 150 deleted headers 50 are left alone, so 100 records are changed, less those that hit
  // their own header. The bound makes sure that the test still has plenty to compare.
  ASSERT_GE(expected.size(), 90u);
  SetDeep(true);
  CheckArea(base);
  ASSERT_EQ(findings().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Finding& finding = findings()[i];
    SCOPED_TRACE(::testing::Message() << "record of msgnum #" << expected[i].msgNum);
    EXPECT_EQ(finding.code, expected[i].headerMsgNum != 0 ? FindingCode::kIndexRecordWrongHeader
                                                           : FindingCode::kIndexRecordNoHeader);
    EXPECT_EQ(finding.msgNum, expected[i].msgNum);
    // Stops before values[1] is read from a finding that has fewer values.
    ASSERT_GE(finding.values.size(), 2u);
    EXPECT_STREQ(finding.values[1].name, "hdrOffset");
    EXPECT_EQ(finding.values[1].value, expected[i].hdrOffset);
    // Where no header starts there is no number to compare, so the last value is looked at only
    // for a wrong header.
    if (expected[i].headerMsgNum == 0) continue;
    EXPECT_STREQ(finding.values.back().name, "headerMsgNum");
    EXPECT_EQ(finding.values.back().value, expected[i].headerMsgNum);
  }
}

// An area of many headers across many chunks of the header stream, with a
// fault every so often: the same findings checked in its turn and checked
// ahead on a helper thread.
TEST_F(DeepCheckRunTest, LargeAreaGivesTheSameFindingsWithAndWithoutHelpers) {
  JamBaseBuilder builder;
  for (std::uint32_t n = 1; n <= 6000; ++n) {
    // Recipients and replies alternate so that the UserCRC and REPLYcrc tests have differing
    // input. The faults fall on multiples of 997, 1009, 1013 and 500, and up to 6000 no number is
    // a multiple of two of these, so no header has two faults.
    MessageSpec msg = Letter(n, n % 3 ? "All" : "Anna Berg", n % 2 == 0);
    if (n % 997 == 0) msg.revision = 0;
    if (n % 1009 == 0) msg.userCrc ^= 1;
    if (n % 1013 == 0) msg.msgIdCrc = 0;
    if (n % 500 == 0) msg.subfields.resize(msg.subfields.size() + 3, 0);
    // Replaces the slot that Letter reuses every thousand messages: here each text has a place of
    // its own, up to 96000 for the last.
    msg.txtOffset = n * 16;
    builder.Add(msg);
  }
  std::string base = dir_.File("big");
  ASSERT_TRUE(builder.WriteTo(base));
  SetDeep(true);
  CheckArea(base);
  Messages inline_ = messages();
  std::uint32_t errors = runTotals.errorsFound;
  // 6000 holds 6 multiples of 997, 12 of 500 and 5 of 1009, which makes 23 errors. The 5 wrong
  // MSGIDcrcs, at multiples of 1013, are a notice and are not in the sum.
  EXPECT_EQ(errors, 6u + 12u + 5u);  // revisions, stray bytes, UserCRCs
  ClearMessages();
  CheckAreaAhead(base);
  EXPECT_EQ(messages(), inline_);
  // The totals run on across both checks, so the second must add the same 23 to make 46.
  EXPECT_EQ(runTotals.errorsFound, 2 * errors);
}

}  // namespace
}  // namespace quarvel::testing
