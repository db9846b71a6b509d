// SPDX-License-Identifier: MIT
#include "jam/area_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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

std::string N(std::uint64_t value) { return std::to_string(value); }

// Expected changes to the run totals, in the order errors, scanned, active, deleted. There is no
// field for corrupt areas: the test derives that as 1 when errors is above zero and 0 otherwise,
// so a case that yields only notices must leave the area uncorrupted.
struct Counts {
  std::uint32_t errors;
  std::uint32_t scanned;
  std::uint32_t active;
  std::uint32_t deleted;
};

// One row of the table. The steps run in a fixed order: setup fills a builder, the builder writes
// the files, damage alters them on disk, and expected turns the header offsets into messages. The
// expected texts are a function because the offsets are known only once the builder has laid out
// the files.
struct AreaCase {
  const char* name;
  std::function<void(JamBaseBuilder&)> setup;
  // Writes or damages the files after the builder wrote them (may be empty).
  std::function<void(const std::string& base, Offsets&)> damage;
  // The expected messages; "{base}" stands for the area's base path.
  std::function<Messages(const Offsets&)> expected;
  Counts counts;
};

// Each pass searches again from the start of the text, so the loop ends only if the base path
// itself does not contain "{base}". The 6 is the length of that placeholder.
std::string Expand(std::string text, const std::string& base) {
  for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
  return text;
}

// Three active messages 1, 2, 3 and a deleted one, all consistent.
void Tidy(JamBaseBuilder& b) { b.AddMessage(1).AddMessage(2).AddMessage(3, true).AddMessage(4); }

// A message that is active and otherwise has the defaults of MessageSpec. The default text offset
// of 0 passes even against an empty text file, so cases about other tests need no text bytes.
MessageSpec Active(std::uint32_t msgNum, std::uint32_t txtOffset = 0) {
  MessageSpec msg;
  msg.msgNum = msgNum;
  msg.txtOffset = txtOffset;
  return msg;
}

// The two lines of a single finding, which count as one error. The later header is named first,
// then the earlier one it collides with.
std::pair<std::string, std::string> DuplicatePair(std::uint32_t msgNum, std::uint32_t offset, std::uint32_t earlier) {
  return {"Warning! Found active header with MsgNum " + N(msgNum) + " at offset " + N(offset) + ", while",
          "this number was also found in header at offset " + N(earlier) + "!"};
}

// Each name becomes part of a test name, so names must be unique and made of letters and digits.
// The last braces of a row are Counts: {0, 4, 3, 1} for Tidy means no error, four headers scanned,
// three active and one deleted.
const AreaCase kCases[] = {
    {"CleanAreaHasNoFinding", Tidy, nullptr, [](const Offsets&) { return Messages{}; }, {0, 4, 3, 1}},
    {"MissingHeaderFileIsReportedWithoutError", Tidy,
     [](const std::string& base, Offsets&) { std::remove((base + ".JHR").c_str()); },
     [](const Offsets&) { return Messages{"Can't open {base}.JHR!"}; }, {0, 0, 0, 0}},
    {"MissingIndexFileIsReportedWithoutError", Tidy,
     [](const std::string& base, Offsets&) { std::remove((base + ".JDX").c_str()); },
     [](const Offsets&) { return Messages{"Can't open {base}.JDX?!"}; }, {0, 0, 0, 0}},
    {"ShortFixedHeaderIsOneError", [](JamBaseBuilder&) {},
     [](const std::string& base, Offsets&) { WriteBytes(base + ".JHR", Bytes(1023, 0)); },
     [](const Offsets&) { return Messages{"Error reading JAM header from {base}.JHR!"}; }, {1, 0, 0, 0}},
    {"FixedSignatureWithoutNulIsInvalid", Tidy,
     [](const std::string& base, Offsets&) {
       // Only the fourth signature byte changes. The letters JAM stay intact, so a comparison of
       // the first three bytes alone would miss this.
       Bytes jhr = ReadBytes(base + ".JHR");
       SetByte(jhr, 3, 'x');
       WriteBytes(base + ".JHR", jhr);
     },
     [](const Offsets&) { return Messages{"Invalid JAM signature in {base}.JHR!"}; }, {1, 0, 0, 0}},
    {"LowerCaseFixedSignatureIsInvalid", Tidy,
     [](const std::string& base, Offsets&) {
       // The fourth byte keeps its NUL, so letter case is the only difference from a valid
       // signature.
       Bytes jhr = ReadBytes(base + ".JHR");
       SetByte(jhr, 0, 'j');
       SetByte(jhr, 1, 'a');
       SetByte(jhr, 2, 'm');
       WriteBytes(base + ".JHR", jhr);
     },
     [](const Offsets&) { return Messages{"Invalid JAM signature in {base}.JHR!"}; }, {1, 0, 0, 0}},
    {"EmptyBaseThatClaimsNothingIsClean", [](JamBaseBuilder&) {}, nullptr, [](const Offsets&) { return Messages{}; },
     {0, 0, 0, 0}},
    {"EmptyBaseThatClaimsMessagesIsOneError", [](JamBaseBuilder& b) { b.ActiveMsgs(3); }, nullptr,
     [](const Offsets&) { return Messages{"Expected active (JHR.ActiveMsgs): 3", "Found active   : 0"}; },
     {1, 0, 0, 0}},
    {"MissingTextFileFailsEveryTextOffsetAboveZero",
     [](JamBaseBuilder& b) { b.Add(Active(1, 0)).Add(Active(2, 16)); },
     [](const std::string& base, Offsets&) { std::remove((base + ".JDT").c_str()); },
     [](const Offsets& o) {
       // Only the second header is named: with the text file gone its size counts as 0, and 0 is
       // not above 0, while 16 is.
       return Messages{"Message at offset " + N(o[1]) + " has a TxtOffset of 16", "But the .JDT file is only 0 bytes!"};
     },
     {1, 2, 2, 0}},
    {"TextOffsetAtTheEndOfTheTextFilePassesOneMoreFails",
     [](JamBaseBuilder& b) { b.TextBytes(100).Add(Active(1, 100)).Add(Active(2, 101)); }, nullptr,
     [](const Offsets& o) {
       // The end of the file is still a legal offset: 100 against 100 bytes passes, 101 fails.
       return Messages{"Message at offset " + N(o[1]) + " has a TxtOffset of 101", "But the .JDT file is only 100 bytes!"};
     },
     {1, 2, 2, 0}},
    {"NumberRangeIsBaseMsgNumToHighestIndexed",
     [](JamBaseBuilder& b) {
       // Index records for 10..14; 9 is too low, 14 the highest, 15 too high.
       b.BaseMsgNum(10).IndexRecords(5).Add(Active(9)).Add(Active(14)).Add(Active(15)).Add(Active(10));
     },
     nullptr,
     [](const Offsets& o) {
       // The highest number is 10 + 5 - 1 = 14. The headers numbered 14 and 10 sit exactly on the
       // two bounds and give nothing, which leaves the first and third headers with one error
       // each.
       return Messages{"Message at offset " + N(o[0]) + " has msgnum #9, BaseMsgNum is 10!",
                       "Message at offset " + N(o[2]) + " has msgnum #15, Highest should be 14!"};
     },
     {2, 4, 4, 0}},
    {"OnlyTheFirstFailingTestOfAHeaderCounts",
     [](JamBaseBuilder& b) { b.BaseMsgNum(10).TextBytes(10).Add(Active(3, 50)).Add(Active(10)); }, nullptr,
     [](const Offsets& o) {
       // The first header breaks two rules: offset 50 is past 10 bytes, and number 3 is below 10.
       // Only the text offset is reported, so this row also fixes that the text test comes before
       // the number test.
       return Messages{"Message at offset " + N(o[0]) + " has a TxtOffset of 50", "But the .JDT file is only 10 bytes!"};
     },
     {1, 2, 2, 0}},
    {"EachEarlierDuplicateGivesItsOwnPairAndError",
     [](JamBaseBuilder& b) { b.Add(Active(1)).Add(Active(2)).Add(Active(1)).Add(Active(1)); }, nullptr,
     [](const Offsets& o) {
       // Message 1's index record points at the last header numbered 1, so
       // the first two also differ from their index record.
       auto d2 = DuplicatePair(1, o[2], o[0]);
       // The fourth header is compared with each earlier active header of its number, the oldest
       // first, and not just with the nearest one. The second header is passed over because its
       // number is 2.
       auto d3a = DuplicatePair(1, o[3], o[0]);
       auto d3b = DuplicatePair(1, o[3], o[2]);
       auto mismatch = [&](std::uint32_t offset) {
         return std::pair<std::string, std::string>{
             "Warning! Found active message header with MsgNum #1 at",
             "Offset " + N(offset) + ", but the equivalent .JDX entry .HdrOffset set to: " + N(o[3])};
       };
       // There is no mismatch for the last header, since the index record points at it.
       auto m0 = mismatch(o[0]);
       auto m2 = mismatch(o[2]);
       // Within one header the duplicate pairs come before the index mismatch, as d2 before m2
       // shows. Two mismatches and three duplicate pairs make the five errors.
       return Messages{m0.first, m0.second, d2.first,  d2.second,  m2.first,
                       m2.second, d3a.first, d3a.second, d3b.first, d3b.second};
     },
     {5, 4, 4, 0}},
    {"DeletedHeadersAreNeverTested",
     [](JamBaseBuilder& b) {
       // Were this header active, its number would be out of range, its text offset past the end
       // of the file, and its second copy a duplicate. Silence therefore shows that deleted
       // headers skip all of these tests.
       MessageSpec junk = Active(999999, 0xFFFFFFF0u);
       junk.deleted = true;
       junk.indexed = false;
       b.Add(Active(1)).Add(junk).Add(junk);
     },
     nullptr, [](const Offsets&) { return Messages{}; }, {0, 3, 1, 2}},
    {"InvalidHeaderSignatureStopsTheScan",
     [](JamBaseBuilder& b) {
       // The scan ends at the third header, so neither it nor the sound fourth one is counted:
       // scanned and active stay at 2. The fixed header still claims 4 active messages, and that
       // disagreement is the second error.
       MessageSpec bad = Active(3);
       bad.badSignature = true;
       b.Add(Active(1)).Add(Active(2)).Add(bad).Add(Active(4));
     },
     nullptr,
     [](const Offsets&) {
       return Messages{"Invalid JAM signature found!", "Expected active (JHR.ActiveMsgs): 4", "Found active   : 2"};
     },
     {2, 2, 2, 0}},
    {"IndexRecordPointingElsewhereIsReported",
     [](JamBaseBuilder& b) {
       // The header itself is sound; only its index record is given a false offset, so the finding
       // must come from comparing the two.
       MessageSpec wrong = Active(2);
       wrong.overrideIndexOffset = true;
       wrong.indexOffset = 4242;
       b.Add(Active(1)).Add(wrong);
     },
     nullptr,
     [](const Offsets& o) {
       return Messages{"Warning! Found active message header with MsgNum #2 at",
                       "Offset " + N(o[1]) + ", but the equivalent .JDX entry .HdrOffset set to: 4242"};
     },
     {1, 2, 2, 0}},
    {"WrappingHighestWithoutIndexRecordsReportsUnreadableIndex",
     [](JamBaseBuilder& b) { b.BaseMsgNum(0).IndexRecords(0).Add(Active(0)).Add(Active(7)); }, nullptr,
     [](const Offsets&) { return Messages{"Error reading index!", "Error reading index!"}; }, {2, 2, 2, 0}},
    {"PartialIndexRecordIsANoticeNotAnError", [](JamBaseBuilder& b) { b.AddMessage(1).AddMessage(2); },
     [](const std::string& base, Offsets&) {
       // Two records of 8 bytes are 16 bytes, and 5 more make 21, which is no multiple of 8. Both
       // whole records stay usable, so the headers still match their index.
       Bytes jdx = ReadBytes(base + ".JDX");
       jdx.resize(jdx.size() + 5, 0);
       WriteBytes(base + ".JDX", jdx);
     },
     [](const Offsets&) { return Messages{"Error in length of index file!?"}; }, {0, 2, 2, 0}},
    {"TrailingBytesAfterTheLastHeaderAreANoticeNotAnError", Tidy,
     [](const std::string& base, Offsets&) {
       // The 40 zero bytes are too few for another message header, so they must be reported as
       // trailing data and not as a header with an invalid signature.
       Bytes jhr = ReadBytes(base + ".JHR");
       jhr.resize(jhr.size() + 40, 0);
       WriteBytes(base + ".JHR", jhr);
     },
     [](const Offsets&) { return Messages{"Possibly trailing data in Header file?"}; }, {0, 4, 3, 1}},
    {"LowerCaseExtensionsAreFound", Tidy,
     [](const std::string& base, Offsets&) {
       for (const char* ext : {"JHR", "JDX", "JDT"}) {
         std::string lower = std::string(ext);
         for (char& c : lower) c = static_cast<char>(c + 32);
         std::rename((base + "." + ext).c_str(), (base + "." + lower).c_str());
       }
     },
     [](const Offsets&) { return Messages{}; }, {0, 4, 3, 1}},
};

// Runs both parameterized tests below on each row of kCases. WriteCase is shared so that the
// standard and the deep check see an area built in the same way.
class AreaCheckTest : public CheckFixture, public ::testing::WithParamInterface<AreaCase> {
 protected:
  // Writes the case's area at `base`, damaged as the case says; `offsets`
  // gets where its headers start.
  static void WriteCase(const AreaCase& c, const std::string& base, Offsets* offsets) {
    JamBaseBuilder builder;
    c.setup(builder);
    ASSERT_TRUE(builder.WriteTo(base));
    *offsets = builder.HeaderOffsets();
    // The offsets are taken before the damage and so describe the files as the builder wrote them.
    // A row with nullptr has an empty function here, which must not be called.
    if (c.damage) c.damage(base, *offsets);
  }
};

TEST_P(AreaCheckTest, FindingsAndCounts) {
  const AreaCase& c = GetParam();
  std::string base = dir_.File("area");
  Offsets offsets;
  // A failed ASSERT inside WriteCase only leaves WriteCase. This wrapper ends the test too, so
  // that no check runs on an area that was not written.
  ASSERT_NO_FATAL_FAILURE(WriteCase(c, base, &offsets));

  CheckArea(base);

  Messages expected = c.expected(offsets);
  for (std::string& text : expected) text = Expand(text, base);
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(runTotals.errorsFound, c.counts.errors);
  EXPECT_EQ(runTotals.areasCorrupt, c.counts.errors != 0 ? 1u : 0u);
  EXPECT_EQ(runTotals.headersScanned, c.counts.scanned);
  EXPECT_EQ(runTotals.headersActive, c.counts.active);
  EXPECT_EQ(runTotals.headersDeleted, c.counts.deleted);
  EXPECT_EQ(runTotals.areasScanned, 0u);  // the driver's business
}

// Relies on the order of the enumeration: the deep codes must stand from kTextPastEnd on and the
// standard ones before it. A standard code added after that point would be taken for a deep one
// here.
bool IsDeep(FindingCode code) { return code >= FindingCode::kTextPastEnd; }
// Deep codes not listed here are treated as findings of the whole area. A new deep code that
// belongs to a header must be added, or the order test below would expect it after all standard
// findings.
bool IsDeepHeaderFinding(FindingCode code) {
  return code == FindingCode::kTextPastEnd || code == FindingCode::kSubfieldsPastEnd ||
         code == FindingCode::kSubfieldOverrun || code == FindingCode::kSubfieldLeftover ||
         code == FindingCode::kBadRevision;
}

// The deep check on every case above: the standard findings, their order and
// counts stay as they are; the deep findings of a header come after its
// standard findings, the deep findings of the area after all standard ones;
// every error is counted as its finding says.
TEST_P(AreaCheckTest, DeepCheckLeavesTheStandardFindingsAsTheyAre) {
  const AreaCase& c = GetParam();
  std::string base = dir_.File("area");
  Offsets offsets;
  ASSERT_NO_FATAL_FAILURE(WriteCase(c, base, &offsets));
  Messages expected = c.expected(offsets);
  for (std::string& text : expected) text = Expand(text, base);

  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "checked ahead" : "checked in its turn");
    SetDeep(true);
    ClearMessages();
    // The totals carry on from the first round into the second, so each round is judged by the
    // difference from this copy and not by the totals themselves.
    RunTotals before = runTotals;
    if (ahead) {
      CheckAreaAhead(base);
    } else {
      CheckArea(base);
    }
    Messages standard;
    std::uint32_t deepErrors = 0;
    // A firstAreaDeep equal to the number of findings means that none was seen. A lastStandard of
    // 0 can mean either none or the first finding, which is why the comparison below also asks
    // whether standard is empty.
    std::size_t lastStandard = 0, firstAreaDeep = findings().size();
    for (std::size_t i = 0; i < findings().size(); ++i) {
      const Finding& f = findings()[i];
      if (!IsDeep(f.code)) {
        standard.insert(standard.end(), f.lines.begin(), f.lines.end());
        lastStandard = i;
        continue;
      }
      deepErrors += ErrorCount(f);
      if (!IsDeepHeaderFinding(f.code)) {
        firstAreaDeep = std::min(firstAreaDeep, i);
        continue;
      }
      // Looks only at later findings: a standard finding with the same header offset after this
      // one would break the order. Standard findings of other headers may follow, as the scan
      // moves on.
      for (std::size_t j = i + 1; j < findings().size(); ++j) {
        EXPECT_FALSE(!IsDeep(findings()[j].code) && findings()[j].offset == f.offset)
            << "a standard finding of the header at " << *f.offset << " after its deep finding";
      }
    }
    EXPECT_EQ(standard, expected);
    if (!standard.empty() && firstAreaDeep < findings().size()) {
      EXPECT_LT(lastStandard, firstAreaDeep);
    }
    // The deep check may add errors of its own but may not change the standard ones, so the
    // expected total is the row's count plus what the deep findings say they count.
    EXPECT_EQ(runTotals.errorsFound - before.errorsFound, c.counts.errors + deepErrors);
    EXPECT_EQ(runTotals.headersScanned - before.headersScanned, c.counts.scanned);
    EXPECT_EQ(runTotals.headersActive - before.headersActive, c.counts.active);
    EXPECT_EQ(runTotals.headersDeleted - before.headersDeleted, c.counts.deleted);
  }
}

INSTANTIATE_TEST_SUITE_P(Findings, AreaCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

using AreaCheckRunTest = CheckFixture;

// Many active headers: the limit, and the tables growing past their first steps.
class MessageLimitTest : public CheckFixture {
 protected:
  // Writes a base without findings, with the deleted headers first. They all carry number 1 but
  // are not indexed, so the index record for 1 belongs to the active header. A second call in the
  // same test writes to the same path again.
  std::string MakeArea(std::uint32_t active, std::uint32_t deleted = 0) {
    JamBaseBuilder builder;
    for (std::uint32_t i = 0; i < deleted; ++i) {
      MessageSpec msg = Active(1);
      msg.deleted = true;
      msg.indexed = false;
      builder.Add(msg);
    }
    for (std::uint32_t n = 1; n <= active; ++n) builder.Add(Active(n));
    std::string base = dir_.File("big");
    EXPECT_TRUE(builder.WriteTo(base));
    return base;
  }
};

TEST_F(MessageLimitTest, SixteenThousandActiveHeadersAreCheckedInFull) {
  std::string base = MakeArea(16000, 500);  // deleted headers do not count
  CheckArea(base);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(runTotals.headersActive, 16000u);
  EXPECT_EQ(runTotals.headersDeleted, 500u);
}

TEST_F(MessageLimitTest, TheNextActiveHeaderIsAFatalStop) {
  std::string base = MakeArea(16001);
  // The stop arrives as an exception of the fixture. The FAIL after the call catches a check that
  // returns normally.
  try {
    CheckArea(base);
    FAIL() << "no fatal stop";
  } catch (const FatalStopped& stop) {
    EXPECT_EQ(stop.text, "Cannot handle areas with more than 16000 messages!");
  }
  EXPECT_EQ(runTotals.headersScanned, 0u);  // the interrupted area adds nothing
}

TEST_F(MessageLimitTest, ASmallerLimitStopsAtItsNextHeader) {
  SetMessageLimit(20);
  // Exactly 20 active headers must still pass, and the total is read before the second area is
  // checked. The area of 21 then shows that the stop comes at the first header above the limit.
  CheckArea(MakeArea(20));
  EXPECT_EQ(runTotals.headersActive, 20u);
  try {
    CheckArea(MakeArea(21));
    FAIL() << "no fatal stop";
  } catch (const FatalStopped& stop) {
    EXPECT_EQ(stop.text, "Cannot handle areas with more than 20 messages!");
  }
}

TEST_F(MessageLimitTest, NoLimitChecksLargeAreasInFull) {
  SetMessageLimit(0);
  JamBaseBuilder builder;
  // The numbers 1 to 20000 give the header at index n - 1 the number n, so the first 7 is at o[6]
  // and the added one at o[20000].
  for (std::uint32_t n = 1; n <= 20000; ++n) builder.Add(Active(n));
  builder.Add(Active(7));  // one duplicate at the very end
  std::string base = dir_.File("big");
  ASSERT_TRUE(builder.WriteTo(base));
  CheckArea(base);
  const Offsets& o = builder.HeaderOffsets();
  auto dup = DuplicatePair(7, o[20000], o[6]);
  // The index record for 7 points at the last header, so the mismatch is reported when the scan
  // meets o[6], long before the duplicate shows up at the end. That makes two errors among 20001
  // active headers.
  Messages expected = {"Warning! Found active message header with MsgNum #7 at",
                       "Offset " + N(o[6]) + ", but the equivalent .JDX entry .HdrOffset set to: " + N(o[20000]),
                       dup.first, dup.second};
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(runTotals.headersActive, 20001u);
  EXPECT_EQ(runTotals.errorsFound, 2u);
}

// The duplicate search through the hash index must say exactly what the
// plain pass over all earlier active headers says, in the same order.
TEST_F(AreaCheckRunTest, DuplicateSearchMatchesThePlainPass) {
  // The fixed seed gives the same messages on every run, so a failure can be repeated.
  std::mt19937 random(77);
  JamBaseBuilder builder;
  std::vector<MessageSpec> specs;
  for (int i = 0; i < 3000; ++i) {
    // With 3000 headers on 400 numbers, each number occurs seven or eight times on average, which
    // gives long chains of duplicates. About one header in ten is deleted and must be left out of
    // them.
    MessageSpec msg = Active(1 + random() % 400);
    msg.deleted = random() % 10 == 0;
    specs.push_back(msg);
    builder.Add(msg);
  }
  std::string base = dir_.File("dups");
  ASSERT_TRUE(builder.WriteTo(base));
  const Offsets& o = builder.HeaderOffsets();

  std::map<std::uint32_t, std::uint32_t> indexed;  // the last header of each number wins the index
  // Deleted headers take part here: when the last header of a number is deleted, the index points
  // at it and the active headers of that number all mismatch.
  for (std::size_t i = 0; i < specs.size(); ++i) indexed[specs[i].msgNum] = o[i];
  Messages expected;
  std::vector<std::size_t> earlierActive;
  std::uint32_t errors = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].deleted) continue;
    // Walks the earlier active headers in file order, so the pairs come out oldest first, the
    // order that the checker has to match.
    for (std::size_t j : earlierActive) {
      if (specs[j].msgNum != specs[i].msgNum) continue;
      auto pair = DuplicatePair(specs[i].msgNum, o[i], o[j]);
      expected.push_back(pair.first);
      expected.push_back(pair.second);
      ++errors;
    }
    // Added only after the search, so that a header is never compared with itself.
    earlierActive.push_back(i);
    // Comes after the duplicate pairs of the same header, as in the checker's own output. Moving
    // it before the search would change the expected order.
    if (indexed[specs[i].msgNum] != o[i]) {
      expected.push_back("Warning! Found active message header with MsgNum #" + N(specs[i].msgNum) + " at");
      expected.push_back("Offset " + N(o[i]) + ", but the equivalent .JDX entry .HdrOffset set to: " +
                         N(indexed[specs[i].msgNum]));
      ++errors;
    }
  }
  CheckArea(base);
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(runTotals.errorsFound, errors);
}

}  // namespace
}  // namespace quarvel::testing
