// SPDX-License-Identifier: MIT
// UserCRC as writers keep it, or do not: the deep check on bases built byte
// by byte, each index record's UserCRC worked out here from the recipient's
// bytes with the tests' own bit-by-bit CRC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/check_fixture.h"

namespace quarvel::testing {
namespace {

using Messages = std::vector<std::string>;

// What one index record holds for its message's recipient.
struct Record {
  std::string to;
  std::uint32_t userCrc;
};

MessageSpec Addressed(std::uint32_t msgNum, const std::string& to, std::uint32_t userCrc) {
  MessageSpec msg;
  msg.msgNum = msgNum;
  AppendSubfield(msg.subfields, kSubfieldSenderName, "Sysop");
  AppendSubfield(msg.subfields, kSubfieldReceiverName, to);
  AppendSubfield(msg.subfields, kSubfieldSubject, "Hello");
  SetCrcsFromSubfields(msg);
  msg.overrideUserCrc = true;
  msg.userCrc = userCrc;
  return msg;
}

// 40 letters: longer than Husky's 36-byte name field holds.
const std::string kLongName = "Friedrich Wilhelm Heinrich von Hohenstei";

std::uint32_t Crc(const std::string& text) { return JamCrc32(text); }

class UserCrcHabitTest : public CheckFixture {
 protected:
  // Checks a base of `records` (msgnums from 1) with the deep check.
  void CheckRecords(const std::vector<Record>& records) {
    JamBaseBuilder builder;
    std::uint32_t n = 1;
    for (const Record& r : records) builder.Add(Addressed(n++, r.to, r.userCrc));
    base_ = dir_.File("area");
    ASSERT_TRUE(builder.WriteTo(base_));
    SetDeep(true);
    CheckArea(base_);
  }
  std::string base_;
};

TEST_F(UserCrcHabitTest, OneValueInEveryRecordIsTheWritersHabit) {
  // CrashMail's one value (0x2A9, whatever the recipient) and MBSE's 0.
  for (std::uint32_t value : {0x000002A9u, 0u}) {
    SCOPED_TRACE(value);
    ClearMessages();
    CheckRecords({{"All", value}, {"Bob Smith", value}, {"All", value}, {kLongName, value}});
    ASSERT_EQ(findings().size(), 1u);
    const Finding& notice = findings()[0];
    EXPECT_EQ(notice.code, FindingCode::kUserCrcNotKept);
    EXPECT_EQ(notice.severity, Severity::kNotice);
    EXPECT_EQ(messages(), Messages{"The writer of " + base_ + " does not keep UserCRC in .JDX (4 records)"});
    ASSERT_EQ(notice.values.size(), 2u);
    EXPECT_EQ(notice.values[0].value, 4u);
    EXPECT_EQ(notice.values[1].value, value);
  }
  EXPECT_EQ(runTotals.errorsFound, 0u);
}

// smapi takes the recipient from its message structure's 36-byte field: at
// most 35 letters. Both that CRC and the whole name's are right.
TEST_F(UserCrcHabitTest, RecipientCutTo35LettersIsRight) {
  ASSERT_NE(Crc(kLongName), Crc(kLongName.substr(0, 35)));
  CheckRecords({{kLongName, Crc(kLongName.substr(0, 35))},
                {kLongName, Crc(kLongName)},
                {"All", Crc("All")},
                {kLongName.substr(0, 35), Crc(kLongName.substr(0, 35))}});
  EXPECT_EQ(findings().size(), 0u) << (messages().empty() ? "" : messages()[0]);
  EXPECT_EQ(runTotals.errorsFound, 0u);
}

// Wrong records beside right ones are damage, one error each, even when
// they all hold one value; so is a name cut anywhere but at 35 letters.
TEST_F(UserCrcHabitTest, WrongRecordsAmongRightOnesAreErrors) {
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::vector<std::uint32_t> wrong;  // their msgnums
  };
  const Case cases[] = {
      {"two zeros among right ones",
       {{"All", Crc("All")}, {"Bob", 0}, {"Carol", Crc("Carol")}, {"Dave", 0}, {"Eve", Crc("Eve")}},
       {2, 4}},
      {"one value among right ones",
       {{"All", 0x2A9}, {"Bob", Crc("Bob")}},
       {1}},
      {"cut to 36 letters",
       {{kLongName, Crc(kLongName.substr(0, 36))}, {"All", Crc("All")}},
       {1}},
      {"cut to 34 letters",
       {{kLongName, Crc(kLongName.substr(0, 34))}, {"All", Crc("All")}},
       {1}},
      {"every record wrong, but not one value",
       {{"All", 1}, {"Bob", 2}, {"Carol", 1}},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    runTotals = RunTotals();
    CheckRecords(c.records);
    ASSERT_EQ(findings().size(), 1u);
    const Finding& summary = findings()[0];
    EXPECT_EQ(summary.code, FindingCode::kUserCrcMismatch);
    EXPECT_EQ(summary.severity, Severity::kError);
    EXPECT_EQ(summary.msgNums, c.wrong);
    EXPECT_EQ(runTotals.errorsFound, c.wrong.size());
  }
}

// A notice for one value needs every record tested to hold it: a record
// without a recipient needs FFFFFFFFh, and holding it is right.
TEST_F(UserCrcHabitTest, RecordWithoutRecipientCountsAsRightWhenItHoldsFFFFFFFF) {
  JamBaseBuilder builder;
  builder.Add(Addressed(1, "All", 0));
  MessageSpec anonymous;
  anonymous.msgNum = 2;
  AppendSubfield(anonymous.subfields, kSubfieldSenderName, "Sysop");
  SetCrcsFromSubfields(anonymous);
  builder.Add(anonymous);
  std::string base = dir_.File("area");
  ASSERT_TRUE(builder.WriteTo(base));
  SetDeep(true);
  CheckArea(base);
  ASSERT_EQ(findings().size(), 1u);
  EXPECT_EQ(findings()[0].code, FindingCode::kUserCrcMismatch);
  EXPECT_EQ(findings()[0].msgNums, std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace quarvel::testing
