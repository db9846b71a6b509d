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

using testing::ReadFastEchoConfig;
using testing::Bytes;
using testing::FastEchoArea;
using testing::FastEchoFileLayout;
using testing::TakenArea;

// Builds binary fastecho.cfg images and checks which areas ReadFastEchoConfig takes from them.
// LayoutCases varies counts, lengths and record contents; RevisionCases varies the revision number
// and the record sizes that go with it. Both return tables that ExpectCases runs through one
// fixture, writing each image over the last and comparing areas and messages. A damaged file still
// returns 0 and keeps what was read before the damage; -1 is for a file that cannot be used as a
// source.
constexpr const char* kOpening = "Reading Fastecho config file..";
constexpr const char* kError = "Error reading fastecho.cfg!";

struct ConfigCase {
  const char* name;
  Bytes file;
  std::vector<TakenArea> expected;
  bool error;  // "Error reading fastecho.cfg!" after the opening message
};

class FastEchoReaderTest : public testing::ReaderFixture {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file name is
  // the same each time, so one case's file replaces the one before it.
  int Read(const Bytes& bytes) {
    EXPECT_TRUE(testing::WriteBytes(dir_.File("fastecho.cfg"), bytes));
    return ReadFastEchoConfig(list_, dir_.File("fastecho.cfg"));
  }

  // Reads each case's file: always 0, the expected areas, the opening
  // message and, for a read error, the error message once.
  void ExpectCases(const std::vector<ConfigCase>& cases) {
    for (const ConfigCase& c : cases) {
      SCOPED_TRACE(c.name);
      // messages_ belongs to the fixture and would otherwise still hold the texts of the case
      // before. list_ is shared in the same way and relies on DrainAreas to leave it empty for the
      // next case.
      messages_.clear();
      EXPECT_EQ(Read(c.file), 0);
      EXPECT_EQ(testing::DrainAreas(list_), c.expected);
      std::vector<std::string> expectedMessages = {kOpening};
      if (c.error) expectedMessages.push_back(kError);
      EXPECT_EQ(messages_, expectedMessages);
    }
  }
};

// `count` JAM areas named "AREA<n>" with paths "p<n>".
std::vector<FastEchoArea> NumberedAreas(int count) {
  std::vector<FastEchoArea> areas;
  for (int n = 0; n < count; ++n) {
    std::string number = std::to_string(n);
    areas.push_back({std::string("AREA").append(number), std::string("p").append(number)});
  }
  return areas;
}

// What the reader makes of NumberedAreas(count): tags are lower-cased and paths are not, so
// "AREA3" with "p3" becomes "area3" with "p3". The two functions must be changed together.
std::vector<TakenArea> NumberedTaken(int count) {
  std::vector<TakenArea> taken;
  for (int n = 0; n < count; ++n) {
    std::string number = std::to_string(n);
    taken.push_back({std::string("area").append(number), std::string("p").append(number)});
  }
  return taken;
}

TEST_F(FastEchoReaderTest, MissingFileOrDirectoryIsNotASource) {
  EXPECT_EQ(ReadFastEchoConfig(list_, dir_.File("fastecho.cfg")), -1);
  // A directory of that name is treated like a missing file: -1 and no opening message, unlike an
  // empty file, which opens and then fails to read.
  std::filesystem::create_directory(dir_.File("fastecho.cfg"));
  EXPECT_EQ(ReadFastEchoConfig(list_, dir_.File("fastecho.cfg")), -1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FastEchoReaderTest, FindsTheFileWhoseNameDiffersInCase) {
  ASSERT_TRUE(testing::WriteBytes(dir_.File("FASTECHO.CFG"),
                                  testing::BuildFastEchoConfig({.areas = {{"NET", "c:\\jam\\net"}}})));
  EXPECT_EQ(ReadFastEchoConfig(list_, dir_.File("fastecho.cfg")), 0);
  EXPECT_EQ(testing::DrainAreas(list_), (std::vector<TakenArea>{{"net", "c:\\jam\\net"}}));
}


// `layout`'s file cut `missing` bytes short.
Bytes CutShort(const FastEchoFileLayout& layout, std::size_t missing) {
  // `missing` must not exceed the size of the file, since the subtraction is unsigned. With 0 the
  // file is unchanged; such cases are short because areaCount promises more records than the areas
  // supply.
  Bytes file = testing::BuildFastEchoConfig(layout);
  testing::Truncate(file, file.size() - missing);
  return file;
}

std::vector<ConfigCase> LayoutCases() {
  std::vector<ConfigCase> cases;
  cases.push_back({"empty file", {}, {}, true});
  cases.push_back({"main block one byte short", CutShort({}, 1), {}, true});
  // The count in the file decides, not its length: three records are present, none is read, and
  // that is no error. Negative counts act the same way.
  cases.push_back({"area count 0", testing::BuildFastEchoConfig({.areaCount = 0, .areas = NumberedAreas(3)}), {}, false});
  cases.push_back({"negative area count",
                   testing::BuildFastEchoConfig({.areaCount = -5, .areas = NumberedAreas(3)}), {}, false});
  // INT16_MIN has the bit pattern of 32768, so an unsigned reading would go looking for 32768
  // areas and end in a read error.
  cases.push_back({"area count 32768 read signed",
                   testing::BuildFastEchoConfig({.areaCount = INT16_MIN, .areas = NumberedAreas(3)}), {}, false});
  // Areas are read 25 at a time. 25 fills one batch exactly, 26 needs a second batch of one, and
  // 60 is read as 25, 25 and 10.
  for (int count : {1, 25, 26, 60}) {
    cases.push_back({"whole batches", testing::BuildFastEchoConfig({.areas = NumberedAreas(count)}),
                     NumberedTaken(count), false});
  }
  // Short batches: the complete earlier batches stay, no record of the
  // short one is taken.
  cases.push_back({"first batch half a record short", CutShort({.areas = NumberedAreas(10)}, 80), {}, true});
  // The first batch of 25 is complete and kept; the second wants one record and finds none, hence
  // the error.
  cases.push_back({"second batch of 26 missing", CutShort({.areaCount = 26, .areas = NumberedAreas(25)}, 0),
                   NumberedTaken(25), true});
  // After two full batches the third wants 10 records and finds 5. Those five are whole, yet they
  // are dropped with their batch, so 50 areas remain.
  cases.push_back({"third batch of 60 short", CutShort({.areaCount = 60, .areas = NumberedAreas(55)}, 0),
                   NumberedTaken(50), true});
  // The extension block and 233 node records (65706 bytes, more than 16
  // bits can count) lie before the areas.
  cases.push_back({"extension and 233 node records",
                   testing::BuildFastEchoConfig({.nodeCount = 233, .extensionLength = 1000, .areas = NumberedAreas(2)}),
                   NumberedTaken(2), false});
  // Ten node records of 282 bytes make 2820, of which 1820 are left. Skipping past the end is not
  // an error in itself, and no area has to be read there.
  cases.push_back({"node records past the end of the file",
                   CutShort({.nodeCount = 10, .areas = {}}, 1000), {}, false});
  {
    // The same cut with one area promised: now there is something to read past the end, and that
    // read fails.
    FastEchoFileLayout layout{.nodeCount = 10, .areaCount = 1, .areas = {}};
    cases.push_back({"areas start past the end of the file", CutShort(layout, 1000), {}, true});
  }
  // The type is the byte masked with 7 and must be 3. 0Bh and F3h both give 3 and are taken; 07h
  // gives 7 and 04h gives 4, so they are not.
  cases.push_back({"type in the low three bits",
                   testing::BuildFastEchoConfig({.areas = {{"T03", "a", 0x03},
                                                           {"T07", "b", 0x07},
                                                           {"T0B", "c", 0x0B},
                                                           {"T00", "d", 0x00},
                                                           {"TF3", "e", 0xF3},
                                                           {"T04", "f", 0x04}}}),
                   {{"t03", "a"}, {"t0b", "c"}, {"tf3", "e"}}, false});
  // Only A to Z are lower-cased: '@' and '[', their neighbours in ASCII, and the bytes above 7Fh
  // stay. One backslash is cut from the end of a path, so of two one remains, and a lone one
  // leaves an empty path. A tag keeps its backslash.
  cases.push_back({"lower-cased names, trimmed paths",
                   testing::BuildFastEchoConfig({.areas = {{"Mixed.AREA_Z\x8E\xC4@[", "C:\\JAM\\Mixed\\"},
                                                           {"TWO\\", "c:\\jam\\two\\\\"},
                                                           {"", "\\"}}}),
                   {{"mixed.area_z\x8E\xC4@[", "C:\\JAM\\Mixed"}, {"two\\", "c:\\jam\\two\\"}, {"", ""}}, false});
  {
    // A record with no zero byte at all: both texts end with the record.
    Bytes file = testing::BuildFastEchoConfig({.areas = {{"X", "y"}}});
    // The area record is the last 160 bytes of the file, with the type at offset 47 and the path
    // at offset 58.
    std::size_t start = file.size() - 160;
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(start), file.end(), 'Q');
    // The fill overwrote the type as well. 0Bh masks to 3, so the record is JAM again, and being
    // nonzero it does not end the tag.
    file[start + 47] = 0x0B;
    std::string name(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    std::string path = name.substr(58);
    std::string tag = name;
    // The tag runs over all 160 bytes, type byte included, with each Q lower-cased; the path is
    // the last 102 bytes and keeps its capitals.
    for (char& c : tag) c = c == 'Q' ? 'q' : c;
    cases.push_back({"texts without a terminator", file, {{tag, path}}, false});
  }
  return cases;
}

std::vector<ConfigCase> RevisionCases() {
  std::vector<ConfigCase> cases;
  // Every revision with node records and an extension in front, two JAM
  // areas and one other: the areas are found only where that revision puts
  // them.
  auto build = [](FastEchoFileLayout layout) {
    // These fields are overwritten whatever the caller set, so a caller chooses only the revision
    // and the record sizes. Nonzero lengths in front of the areas make a wrong offset show up.
    layout.nodeCount = 3;
    layout.extensionLength = 17;
    layout.areas = {{"FIRST", "c:\\jam\\first\\"}, {"OTHER", "c:\\hudson", 0x01}, {"Second", "c:\\jam\\second"}};
    return layout;
  };
  const std::vector<TakenArea> both = {{"first", "c:\\jam\\first"}, {"second", "c:\\jam\\second"}};
  // Revisions other than 5 and 6 are read with the layout of revision 4, whether lower or higher.
  for (std::uint16_t revision : {0, 3, 4, 7, 0xFFFF}) {
    cases.push_back({"revision 4 layout", testing::BuildFastEchoConfig(build({.revision = revision})), both, false});
  }
  cases.push_back({"revision 5", testing::BuildFastEchoConfig(build({.revision = 5})), both, false});
  // Revision 6 states its record sizes in the file. This case and the next give different ones, so
  // fixed sizes could not pass both.
  cases.push_back({"revision 6, 190-byte areas",
                   testing::BuildFastEchoConfig(build({.revision = 6, .nodeRecSize6 = 470, .areaRecSize6 = 190})),
                   both, false});
  cases.push_back({"revision 6, other record sizes",
                   testing::BuildFastEchoConfig(build({.revision = 6, .nodeRecSize6 = 282, .areaRecSize6 = 250})),
                   both, false});
  {
    // Revision 6 keeps the type in the low four bits: 0Bh is no JAM base
    // there, 13h and F3h are.
    FastEchoFileLayout layout{.revision = 6,
                      .areas = {{"T0B", "a", 0x0B}, {"T13", "b", 0x13}, {"TF3", "c", 0xF3}, {"T07", "d", 0x07}}};
    // Under the three-bit mask of the other layout 0Bh would be JAM and the result would hold
    // "t0b".
    cases.push_back({"revision 6 type mask", testing::BuildFastEchoConfig(layout), {{"t13", "b"}, {"tf3", "c"}}, false});
  }
  {
    // The smallest revision-6 record holds the 56-byte path field exactly;
    // a path filling it ends with the record.
    std::string longPath(56, 'p');
    // A 56-byte path ending at 138 starts at offset 82. The second record shows that the full path
    // does not run on into it and that the step to the next record is right.
    FastEchoFileLayout layout{.revision = 6, .areaRecSize6 = 138, .areas = {{"EDGE", longPath}, {"NEXT", "n"}}};
    cases.push_back({"revision 6, 138-byte areas", testing::BuildFastEchoConfig(layout),
                     {{"edge", longPath}, {"next", "n"}}, false});
    // One byte less no longer holds the path field, so the size is refused as a read error before
    // any area is taken. A size of 0 is refused likewise.
    layout.areaRecSize6 = 137;
    cases.push_back({"revision 6, 137-byte areas", testing::BuildFastEchoConfig(layout), {}, true});
    layout.areaRecSize6 = 0;
    cases.push_back({"revision 6, 0-byte areas", testing::BuildFastEchoConfig(layout), {}, true});
  }
  {
    // The second batch wants two records and finds one, which is dropped, leaving the first 25.
    FastEchoFileLayout layout{.revision = 5, .areaCount = 27, .areas = NumberedAreas(26)};
    cases.push_back({"revision 5 short second batch", testing::BuildFastEchoConfig(layout), NumberedTaken(25), true});
  }
  return cases;
}

TEST_F(FastEchoReaderTest, WalksMainBlockSkippedBlocksAndAreaBatches) {
  ExpectCases(LayoutCases());
}

TEST_F(FastEchoReaderTest, FollowsTheLayoutOfEachRevision) {
  ExpectCases(RevisionCases());
}

}  // namespace
}  // namespace quarvel
