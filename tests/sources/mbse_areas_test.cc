// SPDX-License-Identifier: MIT
// MBSE's mareas.data read from files built byte by byte: which areas are
// taken, how the header's sizes steer the reading, which headers are no area
// file of MBSE's, and every file cut one byte at a time.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sources/bbs_sources.h"
#include "support/bbs_file_builder.h"
#include "support/drain_areas.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

struct MbseResult {
  bool opened = false;
  std::string fatal;  // the fatal stop's message, empty when none
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

MbseResult ReadBytes(const TempDir& dir, const Bytes& bytes) {
  std::string path = dir.File("mareas.data");
  EXPECT_TRUE(WriteBytes(path, bytes));
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadMbseAreas(list, path, reporter);
  MbseResult result;
  result.opened = outcome.opened;
  if (!outcome.status.ok()) result.fatal = outcome.status.message();
  result.areas = DrainAreas(list);
  result.messages = reporter.messages;
  return result;
}

struct MbseCase {
  const char* name;
  MbseFileLayout layout;
  std::vector<TakenArea> areas;
};

void PrintTo(const MbseCase& c, std::ostream* out) { *out << c.name; }

class MbseAreaFileTest : public ::testing::TestWithParam<MbseCase> {};

TEST_P(MbseAreaFileTest, TakesEveryActiveAreaWithABase) {
  const MbseCase& c = GetParam();
  TempDir dir;
  MbseResult result = ReadBytes(dir, BuildMbseAreaFile(c.layout));
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.fatal, "");
  EXPECT_EQ(result.areas, c.areas);
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading MBSE areas " + dir.File("mareas.data") + ".."});
}

const MbseArea kFido{"Fidonet test", "FIDO.TEST", "/opt/mbse/var/mail/fido/test"};
const MbseArea kLocal{"Local chat", "", "/opt/mbse/var/mail/local/chat"};
const MbseArea kInactive{"Old area", "OLD.AREA", "/opt/mbse/var/mail/old", false};
const MbseArea kNoBase{"No base", "NO.BASE", ""};
const MbseArea kBitsAround{"Bits around", "BITS.AROUND", "/m/bits", false, true};
const MbseArea kBitsAndActive{"Bits and active", "BITS.ACTIVE", "/m/bitsactive", true, true};
const MbseArea kLongest{std::string(41, 'N'), std::string(51, 'T'), std::string(65, 'B')};

const MbseCase kCases[] = {
    {"ActiveAreasInFileOrder",
     {16, 804, 0, {kFido, kLocal, kInactive, kNoBase}},
     {{"FIDO.TEST", "/opt/mbse/var/mail/fido/test"}, {"Local chat", "/opt/mbse/var/mail/local/chat"}}},
    {"OnlyTheActiveBitCounts",
     {16, 804, 0, {kBitsAround, kBitsAndActive}},
     {{"BITS.ACTIVE", "/m/bitsactive"}}},
    {"SystemsAfterEachRecordArePassedOver",
     {16, 804, 5 * 12, {kFido, kInactive, kLocal}},
     {{"FIDO.TEST", "/opt/mbse/var/mail/fido/test"}, {"Local chat", "/opt/mbse/var/mail/local/chat"}}},
    {"ALongerRecordOfANewerVersion",
     {16, 1024, 40, {kLocal, kFido}},
     {{"Local chat", "/opt/mbse/var/mail/local/chat"}, {"FIDO.TEST", "/opt/mbse/var/mail/fido/test"}}},
    {"ALongerHeader", {32, 804, 0, {kFido}}, {{"FIDO.TEST", "/opt/mbse/var/mail/fido/test"}}},
    {"TextsThatFillTheirFieldsEndWithIt",
     {16, 804, 0, {kLongest}},
     {{std::string(51, 'T'), std::string(65, 'B')}}},
    {"NoAreasAtAll", {16, 804, 0, {}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Files, MbseAreaFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Headers whose sizes do not lay whole records over the file.
TEST(MbseAreaFileTest, AHeaderThatDoesNotFitTheFileIsNoMbseAreaFile) {
  struct Bad {
    const char* name;
    Bytes bytes;
  };
  Bytes cut = BuildMbseAreaFile({16, 804, 24, {kFido, kLocal}});
  cut.pop_back();
  Bytes longer = BuildMbseAreaFile({16, 804, 0, {kFido}});
  longer.push_back(0);
  Bytes halfHeader = BuildMbseAreaFile({16, 804, 0, {}});
  halfHeader.resize(8);
  Bytes pastTheEnd = BuildMbseAreaFile({16, 804, 0, {kFido}});
  pastTheEnd[1] = 0x10;  // header size 4112, beyond the file's 820 bytes
  const Bad bad[] = {
      {"empty", {}},
      {"half a header", halfHeader},
      {"header size below the header", BuildMbseAreaFile({12, 804, 0, {kFido}})},
      {"negative header size", BuildMbseAreaFile({-16, 804, 0, {}})},
      {"record shorter than the struct", BuildMbseAreaFile({16, 803, 0, {kFido}})},
      {"negative system size", BuildMbseAreaFile({16, 804, -804, {kFido, kFido}})},
      {"header past the end", pastTheEnd},
      {"the last record cut", cut},
      {"a byte after the last record", longer},
      {"a text file", Bytes{'A', 'r', 'e', 'a', ' ', 'F', 'I', 'D', 'O', ' ', '/', 'm', '/', 'f', 'i', 'd', 'o',
                            ' ', 'r', 'e', 'c', 'o', 'r', 'd', '\n'}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    TempDir dir;
    MbseResult result = ReadBytes(dir, b.bytes);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.fatal, dir.File("mareas.data") + ": not an MBSE area file");
    EXPECT_TRUE(result.areas.empty());
  }
}

TEST(MbseAreaFileTest, EveryCutIsTheFirstAreasOrNoAreaFile) {
  // Three records with systems after each: a cut at a record's end keeps the
  // areas before it; every other cut is no area file.
  MbseFileLayout layout{16, 820, 36, {kFido, kInactive, kLocal}};
  Bytes full = BuildMbseAreaFile(layout);
  TempDir dir;
  const std::vector<TakenArea> whole = {{"FIDO.TEST", "/opt/mbse/var/mail/fido/test"},
                                        {"Local chat", "/opt/mbse/var/mail/local/chat"}};
  ASSERT_EQ(ReadBytes(dir, full).areas, whole);
  int fitting = 0;
  for (std::size_t length = full.size(); length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    MbseResult result = ReadBytes(dir, Bytes(full.begin(), full.begin() + static_cast<long>(length)));
    ASSERT_TRUE(result.opened);
    bool fits = length >= 16 && (length - 16) % (820 + 36) == 0;
    if (!fits) {
      EXPECT_EQ(result.fatal, dir.File("mareas.data") + ": not an MBSE area file");
      EXPECT_TRUE(result.areas.empty());
      continue;
    }
    ++fitting;
    EXPECT_EQ(result.fatal, "");
    std::size_t records = (length - 16) / (820 + 36);
    std::size_t expected = records == 0 ? 0 : records < 3 ? 1 : 2;
    EXPECT_EQ(result.areas, std::vector<TakenArea>(whole.begin(), whole.begin() + static_cast<long>(expected)));
  }
  EXPECT_EQ(fitting, 3);  // no, one and two records
}

TEST(MbseAreaFileTest, AMissingFileIsNotOpenedAndSaysNothing) {
  TempDir dir;
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadMbseAreas(list, dir.File("mareas.data"), reporter);
  EXPECT_FALSE(outcome.opened);
  EXPECT_TRUE(outcome.status.ok());
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(reporter.messages.empty());
}

TEST(MbseAreaFileTest, TheDefaultFileFollowsMbseRootThenFtndRoot) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string file;
  };
  const Case cases[] = {
      {{{"MBSE_ROOT", "/srv/mbse"}, {"FTND_ROOT", "/srv/ftnd"}}, "/srv/mbse/etc/mareas.data"},
      {{{"MBSE_ROOT", ""}, {"FTND_ROOT", "/srv/ftnd"}}, "/srv/ftnd/etc/mareas.data"},
      {{{"FTND_ROOT", "/srv/ftnd"}}, "/srv/ftnd/etc/mareas.data"},
      {{{"FTND_ROOT", ""}}, "/opt/mbse/etc/mareas.data"},
      {{}, "/opt/mbse/etc/mareas.data"},
  };
  for (const Case& c : cases) {
    EnvironmentLookup lookup = [&c](const std::string& name) -> std::optional<std::string> {
      auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(DefaultMbseAreaFile(lookup), c.file);
  }
  EXPECT_EQ(DefaultMbseAreaFile({}), "/opt/mbse/etc/mareas.data");
}

}  // namespace
}  // namespace quarvel::testing
