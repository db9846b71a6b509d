// SPDX-License-Identifier: MIT
#include "jam/subfield_chain.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

// Checks that the in-memory walk ExamineSubfields and the incremental SubfieldChain report the
// same facts about a run of subfields. Cases builds byte chains with their expected faults and
// CRCs. ExpectFacts holds a result against such a case, while SameFacts compares two results with
// each other. Fed drives a SubfieldChain through Begin, then Feed for the pieces in order, then
// Facts, so that a cut inside a header or inside data can be tried. The constant is the CRC
// expected for an empty or absent name; the fault of the same name is always written qualified.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct ChainCase {
  const char* name;
  Bytes subfields;  // SubfieldLen is their size
  SubfieldFault fault;
  // Counted from the chain's first byte: the start of the overrunning subfield's header, or the
  // first leftover byte.
  std::uint32_t faultAt;
  // This and faultDatLen are compared for overruns only, so leftover cases put 0 here.
  std::uint16_t faultLoId;
  std::uint32_t faultDatLen;
  std::uint32_t receiver, msgId, replyId;  // the CRCs where there is no fault
};

Bytes Chain(std::initializer_list<std::pair<std::uint16_t, std::string>> subfields) {
  Bytes bytes;
  for (const auto& [loId, data] : subfields) AppendSubfield(bytes, loId, data);
  return bytes;
}

// The extra bytes must number fewer than the 8 of a subfield header to count as leftover; from 8
// on they would be read as a header.
Bytes With(Bytes bytes, std::size_t extra) {
  bytes.resize(bytes.size() + extra, 0x5A);
  return bytes;
}

// The last subfield claims one byte more than SubfieldLen holds.
Bytes OneOver() {
  Bytes bytes = Chain({{kSubfieldSenderName, "Sysop"}, {kSubfieldPid, "GED"}});
  // "Sysop" takes 8 + 5 = 13 bytes, so the second header starts at 13 and its DatLen at 17.
  // Claiming 4 bytes where "GED" has 3 puts the end at 25 in a chain of 24.
  PutFixed32At(bytes, 13 + 4, 4);
  return bytes;
}

// A subfield takes 8 header bytes plus its data, so "All" ends at 11, which is where the leftover
// cases expect their fault.
std::vector<ChainCase> Cases() {
  const std::uint32_t all = JamCrc32("All");
  return {
      {"NoSubfields", {}, SubfieldFault::kNone, 0, 0, 0, kNone, kNone, kNone},
      {"ChainEndingExactlyAtSubfieldLen",
       Chain({{kSubfieldSenderName, "Sysop"}, {kSubfieldReceiverName, "All"}, {kSubfieldMsgId, "2:5020/1 0001"},
              {kSubfieldReplyId, "2:5020/2 0002"}}),
       SubfieldFault::kNone, 0, 0, 0, all, JamCrc32("2:5020/1 0001"), JamCrc32("2:5020/2 0002")},
      {"EmptyLastSubfieldEndsTheChain", Chain({{kSubfieldReceiverName, "All"}, {kSubfieldPid, ""}}),
       SubfieldFault::kNone, 0, 0, 0, all, kNone, kNone},
      {"FirstRecipientCounts", Chain({{kSubfieldReceiverName, "All"}, {kSubfieldReceiverName, "Sysop"}}),
       SubfieldFault::kNone, 0, 0, 0, all, kNone, kNone},
      {"EmptyRecipientIsTheCrcOfNothing", Chain({{kSubfieldReceiverName, ""}}), SubfieldFault::kNone, 0, 0, 0,
       kNone, kNone, kNone},
      {"SubfieldOneByteOverFails", OneOver(), SubfieldFault::kOverrun, 13, kSubfieldPid, 4, 0, 0, 0},
      {"HugeDatLenIsAnOverrunWithoutWrapping",
       [] {
         Bytes b = Chain({{kSubfieldReceiverName, "All"}});
         // In 32 bits 8 + FFFFFFFFh wraps to 7, which would seem to fit into the 11 bytes here.
         PutFixed32At(b, 4, 0xFFFFFFFFu);
         return b;
       }(),
       SubfieldFault::kOverrun, 0, kSubfieldReceiverName, 0xFFFFFFFFu, 0, 0, 0},
      {"ThreeBytesLeftOverFail", With(Chain({{kSubfieldReceiverName, "All"}}), 3), SubfieldFault::kLeftover, 11, 0,
       0, 0, 0, 0},
      {"SevenBytesLeftOverFail", With(Chain({{kSubfieldReceiverName, "All"}}), 7), SubfieldFault::kLeftover, 11, 0,
       0, 0, 0, 0},
      {"OneByteAloneFails", With({}, 1), SubfieldFault::kLeftover, 0, 0, 0, 0, 0, 0},
  };
}

void ExpectFacts(const SubfieldFacts& facts, const ChainCase& c) {
  // Complete means that all SubfieldLen bytes arrived, not that they are sound: it holds for the
  // faulty cases too.
  EXPECT_TRUE(facts.complete);
  // Bytes after a fault are still counted, so the total is the whole size in every case.
  EXPECT_EQ(facts.bytesFed, c.subfields.size());
  EXPECT_EQ(facts.fault, c.fault);
  // The CRCs are expectations only for a chain without a fault; the zeros in the faulty cases are
  // never compared.
  if (c.fault == SubfieldFault::kNone) {
    EXPECT_EQ(facts.crcs[kReceiverSubfield], c.receiver);
    EXPECT_EQ(facts.crcs[kMsgIdSubfield], c.msgId);
    EXPECT_EQ(facts.crcs[kReplyIdSubfield], c.replyId);
  } else {
    EXPECT_EQ(facts.faultAt, c.faultAt);
  }
  if (c.fault == SubfieldFault::kOverrun) {
    EXPECT_EQ(facts.faultLoId, c.faultLoId);
    EXPECT_EQ(facts.faultDatLen, c.faultDatLen);
  }
}

bool SameFacts(const SubfieldFacts& a, const SubfieldFacts& b) {
  if (a.bytesFed != b.bytesFed || a.complete != b.complete || a.fault != b.fault) return false;
  // Of incomplete facts only the fields compared above count; CRCs and fault details are left out.
  if (!a.complete) return true;
  if (a.fault != SubfieldFault::kNone) {
    return a.faultAt == b.faultAt &&
           (a.fault != SubfieldFault::kOverrun || (a.faultLoId == b.faultLoId && a.faultDatLen == b.faultDatLen));
  }
  for (int i = 0; i < kTrackedSubfields; ++i) {
    if (a.crcs[i] != b.crcs[i]) return false;
  }
  return a.cutRecipientCrc == b.cutRecipientCrc;
}

// The bytes fed to a SubfieldChain in pieces cut at `cuts`.
SubfieldFacts Fed(const Bytes& bytes, std::uint32_t subfieldLen, const std::vector<std::size_t>& cuts) {
  SubfieldChain chain;
  chain.Begin(subfieldLen);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // The cuts must ascend and stay within the bytes, since cut - from is unsigned. A cut at 0
    // feeds an empty piece, which must change nothing.
    chain.Feed(bytes.data() + from, cut - from);
    from = cut;
  }
  chain.Feed(bytes.data() + from, bytes.size() - from);
  return chain.Facts();
}

TEST(SubfieldChainTest, FaultsAndCrcs) {
  for (const ChainCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto size = static_cast<std::uint32_t>(c.subfields.size());
    ExpectFacts(ExamineSubfields(c.subfields.data(), size, size), c);
    // Fed in two pieces cut anywhere, and byte by byte: the same facts.
    for (std::size_t cut = 0; cut <= c.subfields.size(); ++cut) ExpectFacts(Fed(c.subfields, size, {cut}), c);
    std::vector<std::size_t> everyByte;
    // Starts at 1 and stops before the size because Fed delivers the last byte itself: 3 bytes
    // give cuts 1 and 2, so three pieces.
    for (std::size_t i = 1; i < c.subfields.size(); ++i) everyByte.push_back(i);
    ExpectFacts(Fed(c.subfields, size, everyByte), c);
  }
}

// The recipient's CRC as Husky takes it, of its first 35 bytes: the same
// walked in memory, in two pieces cut anywhere, and byte by byte.
TEST(SubfieldChainTest, RecipientCutTo35Bytes) {
  const std::string name = "Alexander Maximilian von Hohenstein und Lichtenberg-Ost";  // 55 bytes
  // Lengths on both sides of the limit: 35 is the last one where the cut CRC covers the whole
  // name.
  for (std::size_t length : {0u, 1u, 34u, 35u, 36u, 55u}) {
    SCOPED_TRACE(length);
    std::string to = name.substr(0, length);
    // The second recipient must not touch either CRC, even when the first one is empty.
    Bytes bytes = Chain({{kSubfieldSenderName, "Sysop"}, {kSubfieldReceiverName, to}, {kSubfieldReceiverName, "All"}});
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t expected = JamCrc32(to.substr(0, 35));
    EXPECT_EQ(ExamineSubfields(bytes.data(), size, size).cutRecipientCrc, expected);
    // The cut applies to cutRecipientCrc alone; the tracked CRC still covers all 55 bytes of the
    // longest name.
    EXPECT_EQ(ExamineSubfields(bytes.data(), size, size).crcs[kReceiverSubfield], JamCrc32(to));
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) EXPECT_EQ(Fed(bytes, size, {cut}).cutRecipientCrc, expected);
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Fed(bytes, size, everyByte).cutRecipientCrc, expected);
  }
  // Without a recipient: the CRC of nothing.
  Bytes none = Chain({{kSubfieldSenderName, "Sysop"}});
  EXPECT_EQ(ExamineSubfields(none.data(), static_cast<std::uint32_t>(none.size()), none.size()).cutRecipientCrc, kNone);
  EXPECT_EQ(Fed(none, static_cast<std::uint32_t>(none.size()), {}).cutRecipientCrc, kNone);
}

TEST(SubfieldChainTest, SubfieldsCutOffByTheEndOfTheFileSayOnlyThat) {
  Bytes bytes = Chain({{kSubfieldReceiverName, "All"}, {kSubfieldMsgId, "1:2/3 4"}});
  for (std::size_t available = 0; available < bytes.size(); ++available) {
    SubfieldFacts facts = ExamineSubfields(bytes.data(), static_cast<std::uint32_t>(bytes.size()), available);
    EXPECT_FALSE(facts.complete);
    EXPECT_EQ(facts.bytesFed, available);
  }
}

// Random chains, whole and damaged: the walk over bytes in memory and the
// chain fed in random pieces say the same.
TEST(SubfieldChainTest, BytesInMemoryAndBytesInPiecesAgree) {
  std::mt19937 random(7);
  const std::uint16_t ids[] = {kSubfieldReceiverName, kSubfieldMsgId, kSubfieldReplyId, kSubfieldPid, 2000};
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes;
    int count = static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      std::string data(random() % 40, 'x');
      // 58 values from 'A' reach 'z', with the punctuation between the two alphabets.
      for (char& ch : data) ch = static_cast<char>('A' + random() % 58);
      AppendSubfield(bytes, ids[random() % 5], data);
    }
    // The byte may fall in an id, a DatLen or data, so a damaged round can still be a faultless
    // chain.
    if (random() % 3 == 0 && !bytes.empty()) SetByte(bytes, random() % bytes.size(), static_cast<std::uint8_t>(random()));
    // After an intact chain, 1 to 7 added bytes are leftover, while 8 or 9 form a header whose
    // DatLen of 01010101h overruns.
    if (random() % 4 == 0) bytes.resize(bytes.size() + random() % 10, 1);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    SubfieldFacts whole = ExamineSubfields(bytes.data(), size, size);
    std::vector<std::size_t> cuts;
    // Steps of 1 to 9 keep the cuts ascending, as Fed needs, and often split an 8-byte header.
    for (std::size_t at = random() % 9; at < bytes.size(); at += 1 + random() % 9) cuts.push_back(at);
    EXPECT_TRUE(SameFacts(whole, Fed(bytes, size, cuts))) << "round " << round;
  }
}

}  // namespace
}  // namespace quarvel::testing
