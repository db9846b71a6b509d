// SPDX-License-Identifier: MIT
// Real message bases cut one byte at a time, from their full length down to
// nothing, and checked in-process after every cut: each check must finish
// (or stop the way a fatal stop does), and never find more headers than the
// file gives; with the deep check as well, which must leave the standard
// findings as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "present/run_totals.h"
#include "jam/area_check.h"
#include "jam/header_stream.h"
#include "jam/index_window.h"
#include "jam/jam_format.h"
#include "support/check_fixture.h"
#include "support/file_snapshot.h"
#include "jam_writer/jam_base_builder.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

struct CheckOutcome {
  bool fatal = false;
  std::string fatalText;
  std::vector<std::string> messages;
  RunTotals counts;  // what this one check added
};

class TruncationTest : public CheckFixture {
 protected:
  // The standard check's outcome. The deep check runs on the same files
  // too: it must finish the same way and leave the standard findings and
  // counts as they are.
  CheckOutcome Check(const std::string& base) {
    CheckOutcome outcome = CheckOnce(base, false);
    CheckOutcome deep = CheckOnce(base, true);
    EXPECT_EQ(deep.fatal, outcome.fatal);
    EXPECT_EQ(deep.messages, outcome.messages) << "the standard findings of the deep run";
    EXPECT_EQ(deep.counts.headersScanned, outcome.counts.headersScanned);
    EXPECT_EQ(deep.counts.headersActive, outcome.counts.headersActive);
    EXPECT_GE(deep.counts.errorsFound, outcome.counts.errorsFound);
    return outcome;
  }

  // With `deep`, `messages` holds the lines of the standard findings alone.
  CheckOutcome CheckOnce(const std::string& base, bool deep) {
    SetDeep(deep);
    ClearMessages();
    RunTotals before = runTotals;
    CheckOutcome outcome;
    try {
      CheckArea(base);
    } catch (const FatalStopped& stop) {
      outcome.fatal = true;
      outcome.fatalText = stop.text;
    }
    if (deep) {
      for (const Finding& finding : findings()) {
        if (finding.code >= FindingCode::kTextPastEnd) continue;
        outcome.messages.insert(outcome.messages.end(), finding.lines.begin(), finding.lines.end());
      }
    } else {
      outcome.messages = messages();
    }
    outcome.counts.headersScanned = runTotals.headersScanned - before.headersScanned;
    outcome.counts.headersActive = runTotals.headersActive - before.headersActive;
    outcome.counts.headersDeleted = runTotals.headersDeleted - before.headersDeleted;
    outcome.counts.errorsFound = runTotals.errorsFound - before.errorsFound;
    return outcome;
  }
};

// Header offsets of a whole .JHR, walked by the format's own rule.
std::vector<std::uint64_t> HeaderOffsets(const Bytes& jhr) {
  std::vector<std::uint64_t> offsets;
  std::uint64_t at = kFirstHeaderOffset;
  while (at + kMessageHeaderSize <= jhr.size()) {
    offsets.push_back(at);
    at += kMessageHeaderSize + DecodeFixed32(jhr.data() + at + kHeaderSubfieldLenOffset);
  }
  return offsets;
}

bool Contains(const std::vector<std::string>& messages, const std::string& text) {
  return std::find(messages.begin(), messages.end(), text) != messages.end();
}

struct SampleArea {
  const char* name;
  const char* jhr;
  const char* jdx;
  const char* jdt;
};

class HeaderFileCut : public TruncationTest, public ::testing::WithParamInterface<SampleArea> {};

TEST_P(HeaderFileCut, EveryLengthFinishesWithTheHeadersThatAreWhole) {
  QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
  const std::string samples = SampleBasesDir();
  const SampleArea& sample = GetParam();
  Bytes full = ReadBytes(samples + "/" + sample.jhr);
  ASSERT_GT(full.size(), kFixedHeaderSize);
  std::string base = dir_.File("area");
  ASSERT_TRUE(CopyFileBytes(samples + "/" + sample.jdx, base + ".JDX"));
  ASSERT_TRUE(CopyFileBytes(samples + "/" + sample.jdt, base + ".JDT"));
  std::vector<std::uint64_t> offsets = HeaderOffsets(full);
  ASSERT_FALSE(offsets.empty());

  std::uint32_t previousScanned = 0xFFFFFFFFu;
  for (std::size_t length = full.size() + 1; length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
    ASSERT_TRUE(WriteBytes(base + ".JHR", cut));
    CheckOutcome outcome = Check(base);
    ASSERT_FALSE(outcome.fatal) << outcome.fatalText;

    if (length < kFixedHeaderSize) {
      EXPECT_EQ(outcome.messages, std::vector<std::string>{"Error reading JAM header from " + base + ".JHR!"});
      EXPECT_EQ(outcome.counts.errorsFound, 1u);
      EXPECT_EQ(outcome.counts.headersScanned, 0u);
      continue;
    }
    // A header is met exactly when its 76-byte fixed part lies in the file.
    std::uint32_t whole = 0;
    for (std::uint64_t offset : offsets) whole += offset + kMessageHeaderSize <= length ? 1 : 0;
    EXPECT_EQ(outcome.counts.headersScanned, whole);
    EXPECT_LE(outcome.counts.headersScanned, previousScanned);
    EXPECT_EQ(outcome.counts.headersActive + outcome.counts.headersDeleted, outcome.counts.headersScanned);
    previousScanned = outcome.counts.headersScanned;
    // The next header's place holds 1 to 75 bytes: the truncated tail notice.
    bool tail = whole < offsets.size() && offsets[whole] < length;
    EXPECT_EQ(Contains(outcome.messages, "Possibly trailing data in Header file?"), tail);
  }
}

INSTANTIATE_TEST_SUITE_P(RealBases, HeaderFileCut,
                         ::testing::Values(SampleArea{"general", "general.jhr", "general.jdx", "general.jdt"},
                                           SampleArea{"elebbs", "elebbs.jhr", "elebbs.jdx", "elebbs.jdt"},
                                           SampleArea{"ra", "ra.jhr", "ra..jdx", "ra.jdt"}),
                         [](const auto& info) { return std::string(info.param.name); });

class IndexFileCut : public TruncationTest, public ::testing::WithParamInterface<SampleArea> {};

TEST_P(IndexFileCut, MissingRecordsAreFindingsAndTheScanIsWhole) {
  QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
  const std::string samples = SampleBasesDir();
  const SampleArea& sample = GetParam();
  Bytes full = ReadBytes(samples + "/" + sample.jdx);
  ASSERT_FALSE(full.empty());
  std::string base = dir_.File("area");
  ASSERT_TRUE(CopyFileBytes(samples + "/" + sample.jhr, base + ".JHR"));
  ASSERT_TRUE(CopyFileBytes(samples + "/" + sample.jdt, base + ".JDT"));
  ASSERT_TRUE(WriteBytes(base + ".JDX", full));
  CheckOutcome whole = Check(base);
  ASSERT_FALSE(whole.fatal);
  ASSERT_GT(whole.counts.headersActive, 0u);

  std::uint32_t previousErrors = 0;
  for (std::size_t length = full.size() + 1; length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteBytes(base + ".JDX", Bytes(full.begin(), full.begin() + static_cast<long>(length))));
    CheckOutcome outcome = Check(base);
    ASSERT_FALSE(outcome.fatal) << outcome.fatalText;
    // The headers do not depend on the index; only the findings do, and a
    // shorter index never finds fewer faults.
    EXPECT_EQ(outcome.counts.headersScanned, whole.counts.headersScanned);
    EXPECT_EQ(outcome.counts.headersActive, whole.counts.headersActive);
    EXPECT_GE(outcome.counts.errorsFound, previousErrors);
    EXPECT_LE(outcome.counts.errorsFound, whole.counts.errorsFound + whole.counts.headersActive);
    previousErrors = outcome.counts.errorsFound;
  }
}

INSTANTIATE_TEST_SUITE_P(RealBases, IndexFileCut,
                         ::testing::Values(SampleArea{"general", "general.jhr", "general.jdx", "general.jdt"},
                                           SampleArea{"elebbs", "elebbs.jhr", "elebbs.jdx", "elebbs.jdt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The large real base, cut at every length around the first chunk
// boundaries of the header stream and at a coarse step elsewhere.
TEST_F(TruncationTest, LargeRealBaseCutAroundChunkBoundaries) {
  QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
  const std::string samples = SampleBasesDir();
  Bytes full = ReadBytes(samples + "/BLOG-MTW.jhr");
  ASSERT_GT(full.size(), 100000u);
  std::string base = dir_.File("blog");
  ASSERT_TRUE(CopyFileBytes(samples + "/BLOG-MTW.jdx", base + ".JDX"));
  // The texts are not among the samples; a file of their length stands in.
  ASSERT_TRUE(WriteBytes(base + ".JDT", Bytes()));
  std::filesystem::resize_file(base + ".JDT", 11727327);
  std::vector<std::uint64_t> offsets = HeaderOffsets(full);
  std::vector<std::size_t> lengths;
  for (std::size_t chunk = 1; chunk <= 3; ++chunk) {
    std::size_t boundary = kFirstHeaderOffset + chunk * kHeaderChunkSize;
    for (std::size_t l = boundary - 160; l <= boundary + 160; ++l) lengths.push_back(l);
  }
  for (std::size_t l = 0; l <= full.size(); l += 99991) lengths.push_back(l);
  lengths.push_back(full.size());
  for (std::size_t length : lengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteBytes(base + ".JHR", Bytes(full.begin(), full.begin() + static_cast<long>(length))));
    CheckOutcome outcome = Check(base);
    ASSERT_FALSE(outcome.fatal) << outcome.fatalText;
    std::uint32_t whole = 0;
    for (std::uint64_t offset : offsets) whole += offset + kMessageHeaderSize <= length ? 1 : 0;
    EXPECT_EQ(outcome.counts.headersScanned, whole);
  }
}

}  // namespace
}  // namespace quarvel::testing
