// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "support/config_file_builder.h"
#include "support/drain_areas.h"
#include "support/reader_fixture.h"

namespace quarvel {
namespace {

using testing::ReadXmailAreas;
using testing::Bytes;
using testing::TakenArea;
using testing::XmailArea;

// Feeds ReadXmailAreas area files written byte by byte into the fixture's directory and compares
// the areas it puts in list_ and the lines that arrive in messages_. Read writes a file and runs
// the reader on it; Cases pairs inputs with the areas they must give, and one test runs them in
// turn. That test uses the same list_ and messages_ for all its cases, so nothing may be left in
// either when the next case starts. Separate tests cover an absent file, a directory in its place
// and a name in other letter case.
class XmailReaderTest : public testing::ReaderFixture {
 protected:
  int Read(const Bytes& bytes) {
    EXPECT_TRUE(testing::WriteBytes(dir_.File("areas.xm"), bytes));
    return ReadXmailAreas(list_, dir_.File("areas.xm"));
  }
};

TEST_F(XmailReaderTest, MissingFileOrDirectoryIsNotASource) {
  EXPECT_EQ(ReadXmailAreas(list_, dir_.File("areas.xm")), -1);
  // A directory of that name exists but is no area file: it gives the same -1 as the absent file,
  // and neither leaves a message.
  std::filesystem::create_directory(dir_.File("areas.xm"));
  EXPECT_EQ(ReadXmailAreas(list_, dir_.File("areas.xm")), -1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(XmailReaderTest, FindsTheFileWhoseNameDiffersInCase) {
  // Stored in capitals and asked for in small letters, so on a case-sensitive file system opening
  // the name as given would miss it.
  ASSERT_TRUE(testing::WriteBytes(dir_.File("AREAS.XM"), testing::BuildXmailAreas({{"Net", "c:\\jam\\net"}})));
  EXPECT_EQ(ReadXmailAreas(list_, dir_.File("areas.xm")), 0);
  EXPECT_EQ(testing::DrainAreas(list_), (std::vector<TakenArea>{{"Net", "c:\\jam\\net"}}));
  EXPECT_EQ(messages_, std::vector<std::string>{"Reading xMail config files.."});
}

struct RecordsCase {
  const char* name;
  Bytes file;
  std::vector<TakenArea> expected;
};

std::vector<RecordsCase> Cases() {
  std::vector<RecordsCase> cases;
  cases.push_back({"empty file", {}, {}});
  {
    Bytes file = testing::BuildXmailAreas({{"ONLY", "o"}});
    // A record takes 400 bytes, so 399 hold none. The reader still returns 0, as it does for the
    // empty file.
    testing::Truncate(file, 399);
    cases.push_back({"one byte short of a record", file, {}});
  }
  {
    // 850 bytes: two records, and 50 bytes that are not one.
    Bytes file = testing::BuildXmailAreas({{"ONE", "p1"}, {"TWO", "p2"}, {"THREE", "p3"}});
    testing::Truncate(file, 850);
    cases.push_back({"850 bytes", file, {{"ONE", "p1"}, {"TWO", "p2"}}});
  }
  // Only type 4 is taken, and the whole byte counts: 84h is refused although its low bits are 4. A
  // tag length of 0 drops the record even where tag text is stored (HIDDEN), while an empty path
  // is kept. Letter case and trailing backslashes come through unchanged.
  cases.push_back({"tag length 0, type byte, path length 0",
                   testing::BuildXmailAreas({{"", "no-tag"},
                                             {"HIDDEN", "hidden", 4, 0},
                                             {"T2", "t", 2},
                                             {"T3", "t", 3},
                                             {"T0", "t", 0},
                                             {"T84", "t", 0x84},
                                             {"NOPATH", ""},
                                             {"Mixed.Case", "c:\\JAM\\Base\\"},
                                             {"double", "c:\\jam\\two\\\\"}}),
                   {{"NOPATH", ""}, {"Mixed.Case", "c:\\JAM\\Base\\"}, {"double", "c:\\jam\\two\\\\"}}});
  // A zero byte among the counted bytes ends the text; counted bytes
  // beyond the stored text are zeros and end it too.
  cases.push_back({"zero byte inside the counted bytes",
                   testing::BuildXmailAreas({{std::string("AB\0CD", 5), std::string("pa\0th", 5)},
                                             {"SHORT", "p", 4, 20, 30}}),
                   {{"AB", "pa"}, {"SHORT", "p"}}});
  {
    // Lengths of 255: the tag runs over the type byte and the path length,
    // the path ends at byte 359; bytes 360 on are never part of it.
    Bytes record(400, 'x');
    record[0] = 255;
    record[103] = 4;
    record[104] = 255;
    // The expected tag is bytes 1 to 255, so it includes the 4 and the 255 just stored at bytes
    // 103 and 104.
    std::string tag(record.begin() + 1, record.begin() + 256);
    std::string path(record.begin() + 105, record.begin() + 360);
    cases.push_back({"lengths of 255", record, {{tag, path}}});
  }
  {
    // Thirty records, 12000 bytes, read through the 4096-byte stream buffer
    // with records straddling its refills.
    std::vector<XmailArea> areas;
    std::vector<TakenArea> taken;
    for (int n = 0; n < 30; ++n) {
      std::string number = std::to_string(n);
      // Records n = 2, 5 and so on up to 29 get type 2, so ten are skipped and twenty taken.
      // Record n = 10 spans bytes 4000 to 4399 and is the first to cross a 4096-byte boundary.
      std::uint8_t type = n % 3 == 2 ? 2 : 4;
      areas.push_back({std::string("AREA").append(number), std::string("p").append(number), type});
      if (type == 4) taken.push_back({std::string("AREA").append(number), std::string("p").append(number)});
    }
    cases.push_back({"thirty records", testing::BuildXmailAreas(areas), taken});
  }
  return cases;
}

TEST_F(XmailReaderTest, TakesTaggedJamRecordsInFileOrder) {
  for (const RecordsCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The comparison below wants exactly one message, so the one from the case before has to go
    // first.
    messages_.clear();
    EXPECT_EQ(Read(c.file), 0);
    EXPECT_EQ(testing::DrainAreas(list_), c.expected);
    EXPECT_EQ(messages_, std::vector<std::string>{"Reading xMail config files.."});
  }
}

}  // namespace
}  // namespace quarvel
