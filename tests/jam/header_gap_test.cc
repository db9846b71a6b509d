// SPDX-License-Identifier: MIT
// Bytes left between two headers, as hpt leaves the tail of a header it
// rewrote shorter: the standard check stops at them as it always has; the
// deep check looks past them, names the gap and checks the headers after it.
// Bases built byte by byte, the gap spliced in and the index made to point
// at the headers where they now lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/check_fixture.h"

namespace quarvel::testing {
namespace {

using Messages = std::vector<std::string>;

std::string N(std::uint64_t value) { return std::to_string(value); }

MessageSpec Letter(std::uint32_t msgNum, const std::string& to = "All") {
  MessageSpec msg;
  msg.msgNum = msgNum;
  AppendSubfield(msg.subfields, kSubfieldSenderName, "Sysop");
  AppendSubfield(msg.subfields, kSubfieldReceiverName, to);
  AppendSubfield(msg.subfields, kSubfieldSubject, "Hello");
  AppendSubfield(msg.subfields, kSubfieldMsgId, "2:5020/1042 " + std::to_string(0x65a1c000 + msgNum));
  SetCrcsFromSubfields(msg);
  return msg;
}

class HeaderGapTest : public CheckFixture {
 protected:
  // Five letters with `gap` spliced in after the third header; the index
  // records of the last two point at them where they are then.
  void WriteWithGap(const Bytes& gap) {
    JamBaseBuilder builder;
    for (std::uint32_t n = 1; n <= 5; ++n) builder.Add(Letter(n, n == 4 ? "Anna Berg" : "All"));
    Bytes jhr, jdx, jdt;
    builder.Build(&jhr, &jdx, &jdt);
    offsets_ = builder.HeaderOffsets();
    gapAt_ = offsets_[3];
    jhr.insert(jhr.begin() + gapAt_, gap.begin(), gap.end());
    for (std::uint32_t i = 3; i < 5; ++i) {
      offsets_[i] += static_cast<std::uint32_t>(gap.size());
      PutFixed32At(jdx, i * 8 + 4, offsets_[i]);
    }
    base_ = dir_.File("area");
    ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
    ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
    ASSERT_TRUE(WriteBytes(base_ + ".JDT", jdt));
  }

  // What a run says of a gap of `bytes` bytes that is found past.
  Messages FoundPast(std::uint64_t bytes) const {
    return {"Invalid JAM signature found!",
            "Expected active (JHR.ActiveMsgs): 5",
            "Found active   : 3",
            "A gap of " + N(bytes) + " bytes between headers at offset " + N(gapAt_) + ";",
            "the chain goes on at offset " + N(gapAt_ + bytes) + ", headers found after it: 2"};
  }

  std::string base_;
  std::vector<std::uint32_t> offsets_;
  std::uint32_t gapAt_ = 0;
};

// hpt's left-over bytes: the tail of a PID subfield.
Bytes HptTail(std::size_t length) {
  const std::string tail = std::string("\0\0\0", 3) + "hpt/lnx 1.9 2024-03-02";
  Bytes bytes;
  while (bytes.size() < length) bytes.push_back(static_cast<std::uint8_t>(tail[bytes.size() % tail.size()]));
  return bytes;
}

TEST_F(HeaderGapTest, GapsOfOneTo75BytesAreFoundPast) {
  for (std::size_t length = 1; length <= 75; ++length) {
    SCOPED_TRACE(length);
    ClearMessages();
    runTotals = RunTotals();
    WriteWithGap(HptTail(length));
    SetDeep(true);
    CheckArea(base_);
    EXPECT_EQ(messages(), FoundPast(length));
    EXPECT_EQ(runTotals.headersScanned, 3u);
    EXPECT_EQ(runTotals.errorsFound, 2u);
    ASSERT_EQ(findings().size(), 3u);
    const Finding& gap = findings()[2];
    EXPECT_EQ(gap.code, FindingCode::kHeaderGap);
    EXPECT_EQ(gap.severity, Severity::kNotice);
  }
}

TEST_F(HeaderGapTest, StandardCheckStopsAtTheGapAsBefore) {
  WriteWithGap(HptTail(25));
  SetDeep(false);
  CheckArea(base_);
  EXPECT_EQ(messages(), (Messages{"Invalid JAM signature found!", "Expected active (JHR.ActiveMsgs): 5",
                                  "Found active   : 3"}));
}

// Without the walk past the gap the index records of the headers after it
// point beyond where the chain broke; with it, each finds its header, and
// that header's tests are made: a wrong UserCRC there is an error.
TEST_F(HeaderGapTest, HeadersAfterTheGapAreChecked) {
  WriteWithGap(HptTail(25));
  Bytes jdx = ReadBytes(base_ + ".JDX");
  PutFixed32At(jdx, 4 * 8, 0x0BADC0DEu);  // message 5's UserCRC
  ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
  SetDeep(true);
  CheckArea(base_);
  Messages expected = FoundPast(25);
  expected.push_back("Index records with a wrong UserCRC: 1, the first for msgnum #5,");
  expected.push_back("holds 0BADC0DE where its recipient needs " + [] {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", JamCrc32("All"));
    return std::string(text);
  }() + "!");
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(runTotals.errorsFound, 3u);
}

// A signature inside the gap that starts no header: its revision is not 1,
// its SubfieldLen runs past the file, or its subfields do not end where
// SubfieldLen says. The walk passes it by and finds the real next header.
TEST_F(HeaderGapTest, FalseSignatureInTheGapIsPassedBy) {
  struct Case {
    const char* name;
    std::uint16_t revision;
    std::uint32_t subfieldLen;
  };
  const Case cases[] = {
      {"revision 0", 0, 0},
      {"SubfieldLen past the end of the file", 1, 0x7FFFFFFFu},
      {"subfields that do not fill SubfieldLen", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    runTotals = RunTotals();
    MessageSpec fake;
    fake.msgNum = 77;
    fake.revision = c.revision;
    fake.overrideSubfieldLen = true;
    fake.subfieldLen = c.subfieldLen;
    Bytes gap = HptTail(5);
    Bytes header = EncodeMessageHeader(fake);
    gap.insert(gap.end(), header.begin(), header.end());
    Bytes tail = HptTail(9);
    gap.insert(gap.end(), tail.begin(), tail.end());
    WriteWithGap(gap);
    SetDeep(true);
    CheckArea(base_);
    EXPECT_EQ(messages(), FoundPast(gap.size()));
  }
}

// No header after the break: the records of the headers beyond it say so,
// as before, and no gap is named.
TEST_F(HeaderGapTest, BreakWithNoHeaderAfterItNamesNoGap) {
  WriteWithGap(HptTail(25));
  Bytes jhr = ReadBytes(base_ + ".JHR");
  for (std::uint32_t i = 3; i < 5; ++i) SetByte(jhr, offsets_[i], 'X');
  ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
  SetDeep(true);
  CheckArea(base_);
  ASSERT_GE(messages().size(), 3u);
  for (const Finding& finding : findings()) EXPECT_NE(finding.code, FindingCode::kHeaderGap);
}

// BaseMsgNum FFFFFFFFh: index record 1 stands for a number past 32 bits,
// which wraps to 0. A header numbered 0 lies below BaseMsgNum; the record
// that points at it is not its own, whatever its UserCRC holds.
TEST_F(HeaderGapTest, IndexRecordPastTheLastNumberIsNoHeadersOwn) {
  JamBaseBuilder builder;
  builder.BaseMsgNum(0xFFFFFFFFu);
  builder.Add(Letter(0xFFFFFFFFu));
  MessageSpec zero = Letter(0);
  zero.overrideUserCrc = true;
  zero.userCrc = 0x0BADC0DEu;
  zero.indexed = false;
  builder.Add(zero);
  base_ = dir_.File("wrap");
  Bytes jhr, jdx, jdt;
  builder.Build(&jhr, &jdx, &jdt);
  // Record 1 pointing at the header numbered 0.
  jdx.resize(8);
  AppendFixed32(jdx, 0x0BADC0DEu);
  AppendFixed32(jdx, builder.HeaderOffsets()[1]);
  ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
  ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
  ASSERT_TRUE(WriteBytes(base_ + ".JDT", jdt));
  SetDeep(true);
  CheckArea(base_);
  const std::string at = N(builder.HeaderOffsets()[1]);
  // The highest number wraps in 32 bits too, as the standard check has it.
  EXPECT_EQ(messages(), (Messages{"Message at offset 1024 has msgnum #4294967295, Highest should be 0!",
                                  "Message at offset " + at + " has msgnum #0, BaseMsgNum is 4294967295!",
                                  "Index record 1 (msgnum #4294967296) has HdrOffset " + at + ",",
                                  "where the header has msgnum #0!"}));
  ASSERT_EQ(findings().size(), 3u);
  EXPECT_EQ(findings()[2].code, FindingCode::kIndexRecordWrongHeader);
  EXPECT_FALSE(findings()[2].msgNum.has_value());
}

}  // namespace
}  // namespace quarvel::testing
