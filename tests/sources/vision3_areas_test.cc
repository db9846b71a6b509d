// SPDX-License-Identifier: MIT
// ViSiON/3's configs/message_areas.json read from files written in a test's
// directory, the BBS root: the areas taken with their resolved base paths,
// every message, and the file cut one byte at a time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sources/bbs_sources.h"
#include "support/drain_areas.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

struct Vision3Result {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

Vision3Result ReadRoot(const std::string& root) {
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadVision3Areas(list, root, reporter);
  EXPECT_TRUE(outcome.status.ok());
  Vision3Result result;
  result.opened = outcome.opened;
  result.areas = DrainAreas(list);
  result.messages = reporter.messages;
  return result;
}

struct Vision3Case {
  const char* name;
  std::string json;
  std::vector<TakenArea> areas;  // paths below the root "bbs"
  std::vector<std::string> messages{};  // after the "Reading" line
};

void PrintTo(const Vision3Case& c, std::ostream* out) { *out << c.name; }

class Vision3AreasTest : public ::testing::TestWithParam<Vision3Case> {};

TEST_P(Vision3AreasTest, TakesEveryAreaWithItsBasePathResolved) {
  const Vision3Case& c = GetParam();
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir.File("bbs/configs/message_areas.json"), c.json));
  CurrentDirectory inDir(dir.path());
  Vision3Result result = ReadRoot("bbs");
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.areas, c.areas);
  std::vector<std::string> expected = {"Reading ViSiON/3 areas bbs/configs/message_areas.json.."};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(result.messages, expected);
}

const Vision3Case kCases[] = {
    {"LikeItsTemplate",
     R"([
  {"id": 1, "position": 1, "tag": "GENERAL", "name": "General Chatter", "acs_read": "", "acs_write": "",
   "base_path": "msgbases/general", "area_type": "local"},
  {"id": 2, "position": 2, "tag": "FSX_GEN", "name": "fsxNet General", "base_path": "msgbases/fsx_gen",
   "area_type": "echomail", "echo_tag": "FSX_GEN", "origin_addr": "21:3/110", "network": "fsxnet"},
  {"id": 3, "position": 3, "tag": "NETMAIL", "name": "Netmail", "base_path": "", "area_type": "netmail"}
])",
     {{"GENERAL", "bbs/data/msgbases/general"},
      {"FSX_GEN", "bbs/data/msgbases/fsx_gen"},
      {"NETMAIL", "bbs/data/msgbases/netmail"}}},
    {"BasePathsAbsoluteRelativeAndCleaned",
     R"([
  {"id": 1, "tag": "ABS", "base_path": "/var/jam//abs/./area"},
  {"id": 2, "tag": "UP", "base_path": "../shared/up"},
  {"id": 3, "tag": "Mixed.Case", "area_type": "local"},
  {"id": 4, "tag": "DOTS", "base_path": "msgbases/x/../dots/"},
  {"id": 5, "tag": "BACK", "base_path": "msgbases\\back"},
  {"id": 6, "tag": "", "base_path": "msgbases/untagged"},
  {"id": 7, "tag": "NULLPATH", "base_path": null}
])",
     {{"ABS", "/var/jam/abs/area"},
      {"UP", "bbs/shared/up"},
      {"Mixed.Case", "bbs/data/msgbases/mixed.case"},
      {"DOTS", "bbs/data/msgbases/dots"},
      {"BACK", "bbs/data/msgbases\\back"},
      {"bbs/data/msgbases/untagged", "bbs/data/msgbases/untagged"},
      {"NULLPATH", "bbs/data/msgbases/nullpath"}}},
    {"KeysInAnyLetterCaseTheExactOneFirst",
     R"([
  {"ID": 1, "Tag": "UPPER", "BASE_PATH": "msgbases/upper"},
  {"id": 2, "TAG": "LOSES", "tag": "EXACT", "base_path": "msgbases/exact"}
])",
     {{"UPPER", "bbs/data/msgbases/upper"}, {"EXACT", "bbs/data/msgbases/exact"}}},
    {"RepeatedIdsAndWrongEntriesArePassedOver",
     R"([
  {"id": 1, "tag": "FIRST", "base_path": "msgbases/first"},
  {"id": 1, "tag": "SAME.ID", "base_path": "msgbases/same"},
  null,
  "text",
  {"id": 2, "tag": 5, "base_path": "msgbases/number"},
  {"id": 3, "tag": "BADPATH", "base_path": ["x"]},
  {"id": "4", "tag": "TEXTID"},
  {"id": 4.5, "tag": "HALFID"},
  {"id": 5.0, "tag": "WHOLE.FLOAT"},
  {"id": 6},
  {"tag": "NOID"},
  {"tag": "NOID.AGAIN"}
])",
     {{"FIRST", "bbs/data/msgbases/first"},
      {"WHOLE.FLOAT", "bbs/data/msgbases/whole.float"},
      {"NOID", "bbs/data/msgbases/noid"}},
     {"bbs/configs/message_areas.json: area 2 (SAME.ID): id 1 is that of an earlier area, passed over",
      "bbs/configs/message_areas.json: area 4 is no object, passed over",
      "bbs/configs/message_areas.json: area 5: \"tag\" is no text, passed over",
      "bbs/configs/message_areas.json: area 6: \"base_path\" is no text, passed over",
      "bbs/configs/message_areas.json: area 7: \"id\" is no whole number, passed over",
      "bbs/configs/message_areas.json: area 8: \"id\" is no whole number, passed over",
      "bbs/configs/message_areas.json: area 10 has neither a tag nor a base path, passed over",
      "bbs/configs/message_areas.json: area 12 (NOID.AGAIN): id 0 is that of an earlier area, passed over"}},
    {"NotJson", "[{\"id\": 1, \"tag\": \"A\"", {},
     {"bbs/configs/message_areas.json: not valid JSON, no areas read"}},
    {"NotAList", R"({"id": 1, "tag": "A"})", {},
     {"bbs/configs/message_areas.json: not a list of areas, no areas read"}},
    {"EmptyFile", "", {}},
    {"EmptyList", "[]", {}},
};

INSTANTIATE_TEST_SUITE_P(Files, Vision3AreasTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vision3AreasTest, TheCurrentDirectoryIsTheRootByDefaultAndAMissingFileIsNotOpened) {
  TempDir dir;
  CurrentDirectory inDir(dir.path());
  Vision3Result missing = ReadRoot(".");
  EXPECT_FALSE(missing.opened);
  EXPECT_TRUE(missing.messages.empty());
  ASSERT_TRUE(WriteTextFile(dir.File("configs/message_areas.json"), R"([{"id": 1, "tag": "GENERAL"}])"));
  Vision3Result result = ReadRoot(".");
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.areas, (std::vector<TakenArea>{{"GENERAL", "data/msgbases/general"}}));
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading ViSiON/3 areas configs/message_areas.json.."});
  EXPECT_EQ(Vision3AreaFile(""), "configs/message_areas.json");
  EXPECT_EQ(Vision3AreaFile("/srv/bbs/"), "/srv/bbs/configs/message_areas.json");
}

TEST(Vision3AreasTest, EveryCutGivesNoAreasOrTheWholeList) {
  // JSON is whole or nothing: a cut file is no JSON, except where the cut
  // falls after the closing bracket.
  const std::string full = std::string(kCases[0].json) + "\n";
  TempDir dir;
  CurrentDirectory inDir(dir.path());
  for (std::size_t length = full.size() + 1; length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteTextFile(dir.File("configs/message_areas.json"), full.substr(0, length)));
    Vision3Result result = ReadRoot(".");
    ASSERT_TRUE(result.opened);
    if (length >= full.size() - 1) {
      EXPECT_EQ(result.areas.size(), 3u);
    } else {
      EXPECT_TRUE(result.areas.empty());
      EXPECT_EQ(result.messages.size(), length == 0 ? 1u : 2u);
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
