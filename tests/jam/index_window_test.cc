// SPDX-License-Identifier: MIT
#include "jam/index_window.h"

#include <gtest/gtest.h>

#include "support/check_fixture.h"
#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

constexpr char kLengthNotice[] = "Error in length of index file!?";

class IndexWindowTest : public CheckFixture {
 protected:
  // A .JDX of `records` records whose HdrOffset is 1000 + index number, and
  // `extra` stray bytes after them.
  void MakeIndex(std::uint32_t records, std::size_t extra = 0) {
    Bytes jdx;
    for (std::uint32_t k = 0; k < records; ++k) {
      AppendFixed32(jdx, 0);
      AppendFixed32(jdx, 1000 + k);
    }
    jdx.resize(jdx.size() + extra, 0x5A);
    std::string path = dir_.File("area.JDX");
    ASSERT_TRUE(WriteBytes(path, jdx));
    file_ = platform::OpenForReading(path);
    ASSERT_NE(file_, platform::kNoFile);
    fixed_ = JamFixedHeader{};
    Bytes bytes = EncodeFixedHeader(kBase, 0);
    std::copy(bytes.begin(), bytes.end(), fixed_.bytes);
  }

  void TearDown() override {
    platform::CloseFile(file_);
    CheckFixture::TearDown();
  }

  // Looks up index number n; returns the HdrOffset, or -1.
  long long Lookup(std::uint32_t n) {
    JamMessageHeader header;
    Bytes bytes(76, 0);
    PutFixed32At(bytes, 48, kBase + n);
    std::copy(bytes.begin(), bytes.end(), header.bytes);
    JamIndexRecord record;
    if (window_.Lookup(file_, header, fixed_, &record) != 0) return -1;
    return record.HdrOffset();
  }

  std::uint64_t Reads() const { return window_.readCount(); }

  static constexpr std::uint32_t kBase = 100;
  platform::FileHandle file_ = platform::kNoFile;
  JamFixedHeader fixed_;
  IndexWindow window_{reporter()};
};

TEST_F(IndexWindowTest, FirstLookupAfterResetReadsEvenForIndexZero) {
  MakeIndex(10);
  std::uint64_t before = Reads();
  EXPECT_EQ(Lookup(0), 1000);
  EXPECT_EQ(Reads(), before + 1);
}

TEST_F(IndexWindowTest, FiveHundredLookupsInOrderCostOneRead) {
  MakeIndex(1200);
  std::uint64_t before = Reads();
  for (std::uint32_t n = 0; n < 500; ++n) ASSERT_EQ(Lookup(n), 1000 + n);
  EXPECT_EQ(Reads(), before + 1);
  EXPECT_EQ(Lookup(500), 1500);
  EXPECT_EQ(Reads(), before + 2);
  EXPECT_EQ(Lookup(999), 1999);  // the second window holds 500 to 999
  EXPECT_EQ(Reads(), before + 2);
}

TEST_F(IndexWindowTest, LookupBelowTheWindowRefillsAtExactlyThatNumber) {
  MakeIndex(1200);
  EXPECT_EQ(Lookup(20), 1020);
  std::uint64_t before = Reads();
  EXPECT_EQ(Lookup(10), 1010);
  EXPECT_EQ(Reads(), before + 1);
  EXPECT_EQ(Lookup(509), 1509);  // the window now holds 10 to 509
  EXPECT_EQ(Reads(), before + 1);
  EXPECT_EQ(Lookup(510), 1510);
  EXPECT_EQ(Reads(), before + 2);
}

TEST_F(IndexWindowTest, PartialRecordAtTheEndIsNoticedAndIgnored) {
  MakeIndex(700, 3);
  EXPECT_EQ(Lookup(600), 1600);
  EXPECT_EQ(messages(), std::vector<std::string>{kLengthNotice});
  std::uint64_t before = Reads();
  EXPECT_EQ(Lookup(699), 1699);
  EXPECT_EQ(Reads(), before);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(IndexWindowTest, RefillThatEndsBeforeTheEndReadsWholeRecordsSilently) {
  MakeIndex(700, 3);
  EXPECT_EQ(Lookup(0), 1000);
  EXPECT_TRUE(messages().empty());
}

TEST_F(IndexWindowTest, RecordPastTheEndIsNeverServed) {
  MakeIndex(5, 3);
  EXPECT_EQ(Lookup(5), -1);  // only the 3 stray bytes lie there
  EXPECT_EQ(messages(), std::vector<std::string>{kLengthNotice});
  EXPECT_EQ(Lookup(6), -1);
  EXPECT_EQ(Lookup(0xFFFFFFF0u), -1);
  EXPECT_EQ(Lookup(4), 1004);  // a new window works after a failure
}

// The file is read in blocks of many windows: windows inside a block, one
// that runs over its end, one that starts below it and one that reaches the
// partial record at the end of the file each hold exactly their own records,
// and the partial record is noticed once, by the window that reaches it.
TEST_F(IndexWindowTest, WindowsAcrossTheBlocksTheFileIsReadInHoldTheirOwnRecords) {
  constexpr std::uint32_t kRecords = 20000;
  MakeIndex(kRecords, 3);
  std::uint64_t before = Reads();
  for (std::uint32_t n = 0; n < kRecords; ++n) ASSERT_EQ(Lookup(n), 1000 + n) << n;
  EXPECT_EQ(Reads(), before + kRecords / 500);  // a window a 500 records, as read one by one
  EXPECT_TRUE(messages().empty());               // the last window ends before the stray bytes
  for (std::uint32_t n : {8190u, 8189u, 10u, 8600u, 19999u, 0u, 19990u}) ASSERT_EQ(Lookup(n), 1000 + n) << n;
  // The windows from 19999 and 19990 reach the stray bytes.
  EXPECT_EQ(messages(), (std::vector<std::string>{kLengthNotice, kLengthNotice}));
  EXPECT_EQ(Lookup(kRecords), -1);
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(IndexWindowTest, ResetForgetsTheWindow) {
  MakeIndex(10);
  EXPECT_EQ(Lookup(3), 1003);
  window_.Reset();
  std::uint64_t before = Reads();
  EXPECT_EQ(Lookup(3), 1003);
  EXPECT_EQ(Reads(), before + 1);
}

}  // namespace
}  // namespace quarvel::testing
