// SPDX-License-Identifier: MIT
#include "jam/header_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/check_fixture.h"
#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

// Checks which offsets and header numbers the stream delivers, and when it reports bytes left
// after the last header. The tests build a header file in memory, write it to disk and run the
// stream over it from offset 1024, gathering its results until it returns 0. Many of them compare
// that run with a layout worked out separately from the same bytes by following each SubfieldLen.
// Reported messages pile up in the fixture, so a comparison clears them before its own run.
constexpr char kTrailing[] = "Possibly trailing data in Header file?";

struct StreamResult {
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> msgNums;
};

// Headers as the file lays them out: from 1024 on, each next one 76 +
// SubfieldLen bytes later, while a whole fixed part fits before the end.
struct Layout {
  std::vector<std::uint32_t> offsets;
  bool trailing = false;
};

Layout ExpectedLayout(const Bytes& jhr) {
  Layout layout;
  // Kept in 64 bits so that a huge SubfieldLen carries the offset past the end of the file instead
  // of wrapping back into it.
  std::uint64_t offset = 1024;
  while (offset + 76 <= jhr.size()) {
    layout.offsets.push_back(static_cast<std::uint32_t>(offset));
    std::uint32_t subfieldLen = DecodeFixed32(jhr.data() + offset + 8);
    offset += 76 + static_cast<std::uint64_t>(subfieldLen);
  }
  // True only when 1 to 75 bytes are left. If the last SubfieldLen runs past the end, the offset
  // lies beyond the size and nothing counts as trailing.
  layout.trailing = offset < jhr.size();
  return layout;
}

class HeaderStreamTest : public CheckFixture {
 protected:
  StreamResult Stream(const Bytes& jhr) {
    std::string path = dir_.File("area.JHR");
    EXPECT_TRUE(WriteBytes(path, jhr));
    platform::FileHandle file = platform::OpenForReading(path);
    EXPECT_NE(file, platform::kNoFile);
    // The stream reads from where the file stands, so the fixed header must be skipped before the
    // first call.
    EXPECT_EQ(platform::SeekFile(file, 1024), 1024);
    StreamResult result;
    JamMessageHeader header;
    HeaderStream stream(file, reporter());
    while (std::uint32_t offset = stream.Next(&header)) {
      result.offsets.push_back(offset);
      result.msgNums.push_back(header.MsgNum());
      // Ends the loop if the stream never returns 0, so that such a fault shows up as a failed
      // comparison and not as a hang.
      if (result.offsets.size() > 100000) break;
    }
    platform::CloseFile(file);
    return result;
  }

  // A fixed header followed by headers with the given subfield lengths, the
  // subfield bytes written out in full.
  static Bytes HeadersWithSubfields(const std::vector<std::uint32_t>& lengths) {
    Bytes jhr = EncodeFixedHeader(1, static_cast<std::uint32_t>(lengths.size()));
    std::uint32_t msgNum = 1;
    for (std::uint32_t length : lengths) {
      MessageSpec msg;
      msg.msgNum = msgNum++;
      // Must be filled in before the header is encoded, since SubfieldLen follows from its size.
      // The filler is no real subfield chain, which does not matter here because the stream is not
      // asked to examine it.
      msg.subfields.assign(length, 0xAB);
      Bytes header = EncodeMessageHeader(msg);
      jhr.insert(jhr.end(), header.begin(), header.end());
      jhr.insert(jhr.end(), msg.subfields.begin(), msg.subfields.end());
    }
    return jhr;
  }

  void ExpectMatchesLayout(const Bytes& jhr) {
    Layout expected = ExpectedLayout(jhr);
    ClearMessages();
    StreamResult result = Stream(jhr);
    EXPECT_EQ(result.offsets, expected.offsets);
    std::vector<std::string> expectedMessages;
    if (expected.trailing) expectedMessages.push_back(kTrailing);
    EXPECT_EQ(messages(), expectedMessages);
  }
};

TEST_F(HeaderStreamTest, FixedHeaderAloneGivesNoHeaderAndNoMessage) {
  ExpectMatchesLayout(EncodeFixedHeader(1, 0));
  EXPECT_TRUE(messages().empty());
}

TEST_F(HeaderStreamTest, FiftyTrailingBytesAreReportedOnce) {
  Bytes jhr = EncodeFixedHeader(1, 0);
  jhr.resize(1024 + 50, 0x11);
  StreamResult result = Stream(jhr);
  EXPECT_TRUE(result.offsets.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{kTrailing});
}

TEST_F(HeaderStreamTest, EveryTrailingLengthFromOneTo75IsTrailingData) {
  Bytes base = HeadersWithSubfields({10, 20});
  // With 76 extra bytes the filler makes up a whole fixed part and is delivered as a third header.
  // Its SubfieldLen of 22222222h then leads past the end, so no trailing data is reported.
  for (std::size_t extra = 0; extra <= 76; ++extra) {
    SCOPED_TRACE(extra);
    Bytes jhr = base;
    jhr.resize(base.size() + extra, 0x22);
    ExpectMatchesLayout(jhr);
  }
}

// Lays the second header so that it starts `shift` bytes before the end of
// the first chunk (which begins at offset 1024).
TEST_F(HeaderStreamTest, HeadersAroundTheChunkEdgeAreDeliveredWhole) {
  // The second header starts at 1024 + kHeaderChunkSize - shift. Shifts 1 to 75 split its fixed
  // part, 76 ends it right at the edge, and 0 and -1 put it in the next chunk. With 100 the third
  // header is the split one, starting 100 - 81 = 19 bytes before the edge.
  for (int shift : {-1, 0, 1, 2, 38, 75, 76, 77, 100}) {
    SCOPED_TRACE(shift);
    std::uint32_t first = static_cast<std::uint32_t>(kHeaderChunkSize - 76 - shift);
    Bytes jhr = HeadersWithSubfields({first, 5, 7});
    StreamResult result = Stream(jhr);
    ASSERT_EQ(result.offsets.size(), 3u);
    EXPECT_EQ(result.offsets[1], 1024u + 76u + first);
    EXPECT_EQ(result.msgNums, (std::vector<std::uint32_t>{1, 2, 3}));
    ExpectMatchesLayout(jhr);
  }
}

TEST_F(HeaderStreamTest, SubfieldsReachingPastTheChunkAreSkippedUnread) {
  // Subfields longer than a chunk, the second also beyond what 16 bits count.
  const std::uint32_t a = kHeaderChunkSize + 20000;
  const std::uint32_t b = kHeaderChunkSize + 70000;
  Bytes jhr = HeadersWithSubfields({a, b, 0, 3});
  StreamResult result = Stream(jhr);
  EXPECT_EQ(result.offsets,
            (std::vector<std::uint32_t>{1024, 1024 + 76 + a, 1024 + 2 * 76 + a + b, 1024 + 3 * 76 + a + b}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(HeaderStreamTest, LastSubfieldLenPastTheEndEndsSilently) {
  Bytes jhr = HeadersWithSubfields({10, 10});
  // The next header would start at 1110 + 76 + 5000 = 6186 in a file of 1196 bytes: past the end,
  // so not trailing data.
  PutFixed32At(jhr, 1024 + 76 + 10 + 8, 5000);  // second header claims far more than the file holds
  StreamResult result = Stream(jhr);
  EXPECT_EQ(result.offsets.size(), 2u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(HeaderStreamTest, HugeSubfieldLenEndsTheStreamWithoutWrapping) {
  Bytes jhr = HeadersWithSubfields({10, 10});
  // In 32 bits the next offset would wrap to 1024 + 76 - 1 = 1099. That leaves 97 bytes of this
  // 1196-byte file, enough for a false second header.
  PutFixed32At(jhr, 1024 + 8, 0xFFFFFFFFu);  // next header would start above 4 GiB
  StreamResult result = Stream(jhr);
  EXPECT_EQ(result.offsets, std::vector<std::uint32_t>{1024});
  EXPECT_TRUE(messages().empty());
}

TEST_F(HeaderStreamTest, RandomLayoutsMatchTheFileLayout) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(20261222);
  for (int round = 0; round < 60; ++round) {
    std::vector<std::uint32_t> lengths;
    int count = 1 + static_cast<int>(random() % 400);
    for (int i = 0; i < count; ++i) {
      int kind = static_cast<int>(random() % 10);
      lengths.push_back(kind == 0 ? random() % 40000 : random() % 400);
    }
    Bytes jhr = HeadersWithSubfields(lengths);
    jhr.resize(jhr.size() - random() % 200);  // often cuts into the last header
    SCOPED_TRACE(round);
    ExpectMatchesLayout(jhr);
  }
}

TEST_F(HeaderStreamTest, AfterResetTheStreamStartsFromTheFilePosition) {
  Bytes jhr = HeadersWithSubfields({4, 4, 4});
  std::string path = dir_.File("area.JHR");
  ASSERT_TRUE(WriteBytes(path, jhr));
  platform::FileHandle file = platform::OpenForReading(path);
  ASSERT_EQ(platform::SeekFile(file, 1024), 1024);
  JamMessageHeader header;
  HeaderStream stream(file, reporter());
  EXPECT_EQ(stream.Next(&header), 1024u);
  EXPECT_EQ(stream.Next(&header), 1024u + 80u);
  stream.Reset();
  // Reset is paired with a seek by the caller; offsets then count from 1024 again.
  ASSERT_EQ(platform::SeekFile(file, 1024), 1024);
  EXPECT_EQ(stream.Next(&header), 1024u);
  EXPECT_EQ(header.MsgNum(), 1u);
  platform::CloseFile(file);
}

}  // namespace
}  // namespace quarvel::testing
