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

using testing::Bytes;
using testing::FatalStopped;
using testing::ReadKelvoAreaFile;
using testing::KelvoArea;
using testing::KelvoFileLayout;
using testing::TakenArea;

class KelvoReaderTest : public testing::ReaderFixture {
 protected:
  // Writes `bytes` as the area file and reads it.
  int Read(const Bytes& bytes) {
    EXPECT_TRUE(testing::WriteBytes(dir_.File("areafile.kv"), bytes));
    return ReadKelvoAreaFile(list_, dir_.File("areafile.kv"));
  }
};

TEST_F(KelvoReaderTest, MissingFileOrDirectoryIsNotASource) {
  EXPECT_EQ(ReadKelvoAreaFile(list_, dir_.File("areafile.kv")), -1);
  std::filesystem::create_directory(dir_.File("areafile.kv"));
  EXPECT_EQ(ReadKelvoAreaFile(list_, dir_.File("areafile.kv")), -1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(list_.empty());
}

TEST_F(KelvoReaderTest, FindsTheFileWhoseNameDiffersInCase) {
  ASSERT_TRUE(testing::WriteBytes(dir_.File("AREAFILE.KV"),
                                  testing::BuildKelvoAreaFile({.areas = {{"Net", "c:\\jam\\net"}}})));
  EXPECT_EQ(ReadKelvoAreaFile(list_, dir_.File("areafile.kv")), 0);
  EXPECT_EQ(testing::DrainAreas(list_), (std::vector<TakenArea>{{"Net", "c:\\jam\\net"}}));
}

TEST_F(KelvoReaderTest, ShortHeaderIsFatal) {
  for (std::size_t length : {0u, 3u, 5u}) {
    messages_.clear();
    Bytes bytes = testing::BuildKelvoAreaFile({.areas = {{"A", "a"}}});
    testing::Truncate(bytes, length);
    try {
      Read(bytes);
      ADD_FAILURE() << "no fatal stop for a header of " << length << " bytes";
    } catch (const FatalStopped& stop) {
      EXPECT_EQ(stop.text, "Error reading AREAFILE header");
    }
    EXPECT_EQ(messages_, (std::vector<std::string>{"Reading Kelvo areafile", "Error reading AREAFILE header"}));
    EXPECT_TRUE(list_.empty());
  }
}

// A record's 244 bytes placed at `start` of `bytes`.
void PlaceRecord(Bytes& bytes, std::size_t start, const KelvoArea& area) {
  Bytes record = testing::KelvoRecord(area);
  if (bytes.size() < start + record.size()) bytes.resize(start + record.size());
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
}

Bytes Header(std::uint16_t first, std::uint16_t base, std::uint16_t units, std::size_t length) {
  Bytes bytes(length < 6 ? 6 : length, 0);
  testing::PutFixed16At(bytes, 0, first);
  testing::PutFixed16At(bytes, 2, base);
  testing::PutFixed16At(bytes, 4, units);
  return bytes;
}

struct LayoutCase {
  const char* name;
  Bytes file;
  std::vector<TakenArea> expected;
};

std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> cases;
  cases.push_back({"ends at the first-record offset", Header(300, 244, 0, 300), {}});
  {
    // The records would start at 800, but the file ends at 300: the
    // quotient is negative, its low 16 bits a large count, and the first
    // read already fails.
    Bytes file = Header(800, 244, 0, 300);
    PlaceRecord(file, 6, {"HIDDEN", "h"});
    testing::Truncate(file, 300);
    cases.push_back({"shorter than the first-record offset", file, {}});
  }
  cases.push_back({"records in file order",
                   testing::BuildKelvoAreaFile({.areas = {{"B", "b"}, {"A", "a"}, {"C", "c"}}}),
                   {{"B", "b"}, {"A", "a"}, {"C", "c"}}});
  {
    // Stride 200 + 10 * 9 = 290; the 289 bytes after the last whole stride
    // look like a record but do not form one.
    Bytes file = testing::BuildKelvoAreaFile(
        {.firstRecord = 20, .baseLength = 200, .unitCount = 10, .areas = {{"ONE", "p1"}, {"TWO", "p2"}}});
    std::size_t tail = file.size();
    PlaceRecord(file, tail, {"TAIL", "t"});
    file.resize(tail + 289);
    cases.push_back({"units in the stride, tail not a record", file, {{"ONE", "p1"}, {"TWO", "p2"}}});
  }
  {
    // 7000 * 9 + 2780 = 65780, which wraps to a stride of 244.
    Bytes file = testing::BuildKelvoAreaFile(
        {.baseLength = 2780, .unitCount = 7000, .areas = {{"W1", "w1"}, {"W2", "w2"}}});
    cases.push_back({"stride wraps to 244", file, {{"W1", "w1"}, {"W2", "w2"}}});
  }
  {
    Bytes file = testing::BuildKelvoAreaFile({.baseLength = 0, .unitCount = 0, .areas = {}});
    PlaceRecord(file, 6, {"ZERO", "z"});
    cases.push_back({"stride 0", file, {}});
  }
  {
    // 7000 * 9 + 2536 = 65536, a stride that wraps to 0.
    Bytes file = Header(6, 2536, 7000, 6);
    PlaceRecord(file, 6, {"ZERO", "z"});
    cases.push_back({"stride wraps to 0", file, {}});
  }
  {
    // Stride 100: record 0 (6..250) is read whole; record 1 (106..350) is
    // one byte short of the end in a 349-byte file, and whole in a 350-byte
    // one. Record 1's type byte sits at 348 either way.
    Bytes file = Header(6, 100, 0, 350);
    testing::PlaceText(file, 6, "ONE");
    testing::PlaceText(file, 6 + 112, "p1");
    testing::SetByte(file, 6 + 242, 3);
    testing::PlaceText(file, 106, "TWO");
    testing::PlaceText(file, 106 + 112, "p2");
    testing::SetByte(file, 106 + 242, 3);
    cases.push_back({"stride below 244, second record whole", file, {{"ONE", "p1"}, {"TWO", "p2"}}});
    testing::Truncate(file, 349);
    cases.push_back({"stride below 244, second record one byte short", file, {{"ONE", "p1"}}});
  }
  {
    // Stride 1 over 65546 bytes: the quotient 65546 keeps its low 16 bits,
    // so only records 0 to 9 are looked at. Record 3 (type byte at 248 + 3)
    // is taken; record 11 (type byte at 248 + 11) is beyond the count.
    Bytes file = Header(6, 1, 0, 6 + 65546);
    testing::PlaceText(file, 6 + 3, "R3");
    testing::SetByte(file, 6 + 3 + 242, 3);
    testing::PlaceText(file, 6 + 11, "R11");
    testing::SetByte(file, 6 + 11 + 242, 3);
    cases.push_back({"record count keeps 16 bits", file, {{"R3", ""}}});
  }
  {
    // Skip bit, other flag bits and the type byte.
    Bytes file = testing::BuildKelvoAreaFile({.areas = {
                                                  {"SKIPPED", "s", 3, 0x0010},
                                                  {"OTHERBITS", "o", 3, 0xFFEF},
                                                  {"T0", "t", 0},
                                                  {"T2", "t", 2},
                                                  {"T4", "t", 4},
                                                  {"T83", "t", 0x83},
                                                  {"TFF", "t", 0xFF},
                                                  {"SKIPALL", "s", 3, 0xFFFF},
                                                  {"LAST", "l"},
                                              }});
    cases.push_back({"skip bit and type byte", file, {{"OTHERBITS", "o"}, {"LAST", "l"}}});
  }
  cases.push_back({"texts: case, backslashes, empty",
                   testing::BuildKelvoAreaFile({.areas = {
                                                    {"MixedCase\\", "c:\\jam\\one\\"},
                                                    {"two", "c:\\jam\\two\\\\"},
                                                    {"", "c:\\jam\\three"},
                                                    {"root", "\\"},
                                                    {"nopath", ""},
                                                }}),
                   {{"MixedCase\\", "c:\\jam\\one"},
                    {"two", "c:\\jam\\two\\"},
                    {"", "c:\\jam\\three"},
                    {"root", ""},
                    {"nopath", ""}}});
  {
    // No zero byte anywhere in the 244 bytes read: both texts end there.
    Bytes record(244, 'x');
    testing::PutFixed16At(record, 227, 0x0101);
    testing::SetByte(record, 242, 3);
    Bytes file = Header(6, 300, 0, 6 + 300);
    std::copy(record.begin(), record.end(), file.begin() + 6);
    std::string all(record.begin(), record.end());
    cases.push_back({"texts without a terminator", file, {{all, all.substr(112)}}});
  }
  return cases;
}

TEST_F(KelvoReaderTest, TakesTheJamRecordsOfTheLayout) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    EXPECT_EQ(Read(c.file), 0);
    EXPECT_EQ(testing::DrainAreas(list_), c.expected);
    EXPECT_EQ(messages_, std::vector<std::string>{"Reading Kelvo areafile"});
  }
}

}  // namespace
}  // namespace quarvel
