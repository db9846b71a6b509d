// SPDX-License-Identifier: MIT
// The mending of JAM areas built byte by byte, one kind of damage per case.
// Every case is held to the three promises of a fix: the mended base passes
// the standard and the deep check without an error, every intact message of
// the old base is in it (as an independent reader finds them), and mending
// it again changes nothing.
#include "repair/area_mender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam_writer/jam_base_builder.h"
#include "platform/file.h"
#include "support/damaged_bases.h"
#include "support/intact_messages.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

using repair::AreaFiles;
using repair::AreaMender;
using repair::MemorySink;

// Runs the mender on small areas written to a temporary directory and holds the result against the
// checker and a separate reader of the header chain. MendBase reads the files and keeps the mended
// ones in a Mended, so the disk stays as it was until Store writes them back. The parameterised
// test takes each DamageCase through build, damage, mend, store and mend again. The AreaMenderTest
// cases pin exact numbers, links, counts and refusal reasons.
struct Mended {
  bool ok = false;
  std::string reason;
  std::vector<Finding> changes;
  Bytes jhr;
  Bytes jdx;
  std::optional<Bytes> jlr;
};

// Mends the area at `base` in memory.
Mended MendBase(const std::string& base) {
  Mended out;
  AreaFiles files;
  files.jhrName = base + ".JHR";
  files.jdxName = base + ".JDX";
  files.jlrName = base + ".JLR";
  files.jhr = platform::OpenForReading(files.jhrName);
  files.jdx = platform::OpenForReading(files.jdxName);
  // A negative size stands for a missing .JDT, so it must be tested before the cast to unsigned.
  // The mender is handed only this flag and size, not the texts themselves.
  long long jdt = platform::FileSizeByName(base + ".JDT");
  files.jdtFound = jdt >= 0;
  files.jdtSize = jdt >= 0 ? static_cast<std::uint64_t>(jdt) : 0;
  if (std::filesystem::exists(files.jlrName)) files.jlr = ReadBytes(files.jlrName);
  EXPECT_NE(files.jhr, platform::kNoFile);
  EXPECT_NE(files.jdx, platform::kNoFile);
  AreaMender mender;
  // When Plan refuses, nothing else is asked of the mender: reason is filled and the byte fields
  // stay empty.
  out.ok = mender.Plan(files, &out.reason);
  if (out.ok) {
    out.changes = mender.changes();
    MemorySink sink;
    out.ok = mender.WriteHeaders(sink, &out.reason);
    out.jhr = sink.bytes;
    out.jdx = mender.index();
    out.jlr = mender.lastread();
  }
  // Closed on success and on refusal alike, before a caller overwrites the same files through
  // Store.
  platform::CloseFile(files.jhr);
  platform::CloseFile(files.jdx);
  return out;
}

// The .JDT is not written, as mending leaves the texts alone. A failed ASSERT here leaves only
// this helper; the calling test goes on.
void Store(const std::string& base, const Mended& mended) {
  ASSERT_TRUE(WriteBytes(base + ".JHR", mended.jhr));
  ASSERT_TRUE(WriteBytes(base + ".JDX", mended.jdx));
  if (mended.jlr) {
    ASSERT_TRUE(WriteBytes(base + ".JLR", *mended.jlr));
  }
}

class Collector : public CheckReporter {
 public:
  void Found(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

// The text of every error the standard and the deep check find.
std::vector<std::string> DeepErrors(const std::string& base) {
  Collector collector;
  CheckOptions options;
  options.deep = true;
  AreaResult result = CheckArea(base, options, collector);
  std::vector<std::string> errors;
  // Without this, a check that stopped early could return an empty list and pass for a base
  // without errors.
  EXPECT_TRUE(result.status.ok());
  for (const Finding& f : collector.findings) {
    if (f.severity == Severity::kError) errors.push_back(std::string(FindingCodeName(f.code)) + ": " + f.lines[0]);
  }
  return errors;
}

std::set<std::string> Codes(const std::vector<Finding>& findings) {
  std::set<std::string> codes;
  for (const Finding& f : findings) codes.insert(FindingCodeName(f.code));
  return codes;
}

class MendCaseTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MendCaseTest, MendedBaseIsCleanKeepsEveryIntactMessageAndStaysAsItIs) {
  const DamageCase& c = GetParam();
  TempDir dir;
  const std::string base = dir.File("area");
  JamBaseBuilder builder;
  c.setup(builder);
  ASSERT_TRUE(builder.WriteTo(base));
  if (c.damage) c.damage(base, builder.HeaderOffsets());
  // A case whose damage had no effect would pass everything below without testing the mender.
  ASSERT_FALSE(DeepErrors(base).empty()) << "the case's base must be damaged";

  // Taken before Store overwrites the .JHR, since the comparison needs the damaged headers.
  const Bytes oldJhr = ReadBytes(base + ".JHR");
  const Bytes oldJdt = ReadBytes(base + ".JDT");
  Mended mended = MendBase(base);
  ASSERT_TRUE(mended.ok) << mended.reason;
  std::set<std::string> codes = Codes(mended.changes);
  // The case lists changes that must be among those made; further ones are allowed.
  for (const std::string& code : c.changes) EXPECT_TRUE(codes.count(code)) << "no change " << code;
  Store(base, mended);

  EXPECT_EQ(DeepErrors(base), std::vector<std::string>{});
  ExpectIntactKept(oldJhr, oldJdt.size(), mended.jhr, mended.changes);
  EXPECT_EQ(ReadBytes(base + ".JDT"), oldJdt);
  // Reads the stored files afresh, so this mends the mended base.
  Mended again = MendBase(base);
  ASSERT_TRUE(again.ok) << again.reason;
  EXPECT_EQ(Codes(again.changes), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Damage, MendCaseTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The fields of the header numbered `msgNum` in a mended .JHR, found along
// its chain; fails the test when there is none.
IntactMessage HeaderNumbered(const Bytes& jhr, std::uint32_t msgNum) {
  for (const IntactMessage& m : ChainMessages(jhr)) {
    if (m.msgNum == msgNum) return m;
  }
  ADD_FAILURE() << "no header #" << msgNum;
  return IntactMessage{0, 0, false, Bytes(76, 0), {}};
}

// Reads a little-endian number at an offset within the message header: bytes 01 02 00 00 give 513.
// The top byte is widened before its shift because a byte of 80h or more would overflow a signed
// int.
std::uint32_t Field(const IntactMessage& m, std::size_t offset) {
  return m.fixed[offset] | (m.fixed[offset + 1] << 8) | (m.fixed[offset + 2] << 16) |
         (static_cast<std::uint32_t>(m.fixed[offset + 3]) << 24);
}

std::uint32_t Fixed32(const Bytes& bytes, std::size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

class AreaMenderTest : public ::testing::Test {
 protected:
  std::string Write(const JamBaseBuilder& builder) {
    EXPECT_TRUE(builder.WriteTo(base_));
    return base_;
  }
  TempDir dir_;
  // Initialised from dir_, which therefore has to be declared first.
  std::string base_ = dir_.File("area");
};

TEST_F(AreaMenderTest, DuplicateTheIndexDidNotPointAtGetsTheNextNumberAboveTheHighest) {
  JamBaseBuilder b;
  Letters(b, 1, 3);
  MessageSpec second = Letter(2, "Anna Berg");
  b.Add(second).Add(Letter(4));
  Write(b);
  const Offsets o = b.HeaderOffsets();
  Mended mended = MendBase(base_);
  ASSERT_TRUE(mended.ok);
  // The index pointed at the later #2 (the builder's record for it came last).
  EXPECT_EQ(HeaderNumbered(mended.jhr, 2).subfields, second.subfields);
  // The numbers in use are 1, 2, 3, 2 and 4, so the earlier #2 becomes 4 + 1 = 5. The index then
  // needs five records of 8 bytes.
  EXPECT_EQ(HeaderNumbered(mended.jhr, 5).subfields, Letter(2).subfields);
  ASSERT_EQ(mended.jdx.size(), 5u * 8);
  const auto renumbered = std::find_if(mended.changes.begin(), mended.changes.end(), [](const Finding& f) {
    return f.code == FindingCode::kRenumberedDuplicate;
  });
  ASSERT_NE(renumbered, mended.changes.end());
  EXPECT_EQ(renumbered->lines, (std::vector<std::string>{
                                   "Fixed: header at offset " + std::to_string(o[1]) + " renumbered from #2 to #5,",
                                   "the header at offset " + std::to_string(o[3]) + " keeps #2."}));
}

TEST_F(AreaMenderTest, ReplyLinksAreRebuiltFromTheKludgesComparedAsText) {
  JamBaseBuilder b;
  b.Add(Letter(1)).Add(Letter(2)).Add(Letter(3, "Sysop", MsgIdOf(1))).Add(Letter(4, "Sysop", MsgIdOf(1)));
  // A REPLY that differs from #2's MSGID only in letter case has the same
  // CRC, but names no message.
  std::string upper = MsgIdOf(2);
  upper[0] = 'X';
  b.Add(Letter(5, "Sysop", upper));
  Write(b);
  const Offsets o = b.HeaderOffsets();
  // Offset 24 of a message header is ReplyTo. The wrong link in #3 must turn to #1, which its
  // REPLY names; the one in #5 must be cleared although the CRCs agree.
  Patch(base_ + ".JHR", [&](Bytes& jhr) {
    PutFixed32At(jhr, o[2] + 24, 2);  // #3 names #2
    PutFixed32At(jhr, o[4] + 24, 2);
  });
  Mended mended = MendBase(base_);
  ASSERT_TRUE(mended.ok);
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 3), 24), 1u);  // ReplyTo
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 4), 24), 1u);
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 5), 24), 0u);
  // #1 has two replies: its Reply1st leads to #3, whose ReplyNext leads to #4, where the chain
  // ends with 0.
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 1), 28), 3u);  // Reply1st
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 3), 32), 4u);  // ReplyNext
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 4), 32), 0u);
  EXPECT_EQ(Field(HeaderNumbered(mended.jhr, 2), 28), 0u);
}

TEST_F(AreaMenderTest, FixedHeaderGetsTheCountsAndOneMoreModCounter) {
  JamBaseBuilder b;
  b.BaseMsgNum(10);
  Letters(b, 10, 12);
  MessageSpec low = Letter(8);
  // Left out of the index and numbered below the base of 10, so mending has to lower BaseMsgNum to
  // 8.
  low.indexed = false;
  b.Add(low).ActiveMsgs(99);
  Write(b);
  Patch(base_ + ".JHR", [](Bytes& jhr) { PutFixed32At(jhr, 8, 41); });
  Mended mended = MendBase(base_);
  ASSERT_TRUE(mended.ok);
  EXPECT_EQ(Fixed32(mended.jhr, 8), 42u);   // ModCounter
  EXPECT_EQ(Fixed32(mended.jhr, 12), 4u);   // ActiveMsgs
  EXPECT_EQ(Fixed32(mended.jhr, 20), 8u);   // BaseMsgNum
  // Numbers 8 to 12 take five records. #9 is the second, at bytes 8 to 15: its CRC at 8 and its
  // header offset at 12, both all ones. #10 moves to the third, at byte 16.
  ASSERT_EQ(mended.jdx.size(), 5u * 8);
  EXPECT_EQ(Fixed32(mended.jdx, 8 + 4), 0xFFFFFFFFu);  // #9: no message
  EXPECT_EQ(Fixed32(mended.jdx, 8), 0xFFFFFFFFu);
  EXPECT_EQ(Fixed32(mended.jdx, 2 * 8), JamCrc32("all"));
}

TEST_F(AreaMenderTest, ConsistentBaseChangesNothing) {
  JamBaseBuilder b;
  Letters(b, 1, 6);
  Write(b);
  Mended mended = MendBase(base_);
  ASSERT_TRUE(mended.ok);
  EXPECT_TRUE(mended.changes.empty());
}

TEST_F(AreaMenderTest, AreasThatCannotBeMendedSayWhy) {
  JamBaseBuilder b;
  Letters(b, 1, 2);
  Write(b);
  std::filesystem::remove(base_ + ".JDT");
  Mended noTexts = MendBase(base_);
  EXPECT_FALSE(noTexts.ok);
  EXPECT_EQ(noTexts.reason, "there is no .JDT to hold the texts against");

  // Writes the whole base again, which also brings back the removed .JDT.
  Write(b);
  Patch(base_ + ".JHR", [](Bytes& jhr) { jhr[2] = 'X'; });
  Mended badSignature = MendBase(base_);
  EXPECT_FALSE(badSignature.ok);
  EXPECT_EQ(badSignature.reason, "the fixed header has no JAM signature");

  // The signature is still the broken one from above, so the reason expected here shows that the
  // length is judged first.
  Patch(base_ + ".JHR", [](Bytes& jhr) { jhr.resize(1000); });
  Mended shortHeader = MendBase(base_);
  EXPECT_FALSE(shortHeader.ok);
  EXPECT_EQ(shortHeader.reason, "the fixed header is not whole");
}

// A .JHR cut one byte at a time, as a writer that died leaves it: each is
// mended to a clean base that keeps every intact message, and stays so.
TEST_F(AreaMenderTest, HeaderFileCutAtEveryLengthIsMended) {
  JamBaseBuilder b;
  b.Add(Letter(1)).Add(Letter(2, "Anna Berg", MsgIdOf(1))).Add(Letter(3));
  Write(b);
  const Bytes whole = ReadBytes(base_ + ".JHR");
  const Bytes jdx = ReadBytes(base_ + ".JDX");
  const std::uint64_t jdtSize = ReadBytes(base_ + ".JDT").size();
  // Starts at 1024, the size of the fixed header, because anything shorter is refused. The first
  // round has a fixed header and no messages.
  for (std::size_t length = 1024; length < whole.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_TRUE(WriteBytes(base_ + ".JHR", cut));
    // The round before stored a mended index, so the original must be put back for each cut to
    // meet the full one.
    ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
    Mended mended = MendBase(base_);
    ASSERT_TRUE(mended.ok) << mended.reason;
    Store(base_, mended);
    EXPECT_EQ(DeepErrors(base_), std::vector<std::string>{});
    // Compared with the cut file, not the whole one: a message that lost its end is not counted on
    // to survive.
    ExpectIntactKept(cut, jdtSize, mended.jhr, mended.changes);
    EXPECT_TRUE(MendBase(base_).changes.empty());
  }
}

}  // namespace
}  // namespace quarvel::testing
