// SPDX-License-Identifier: MIT
#include "sources/same_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

TEST(SameBaseTest, LaterEntriesOfOneFileGoAndTheRestKeepTheirOrder) {
  testing::TempDir dir;
  for (const char* name : {"a", "b"}) {
    testing::JamBaseBuilder builder;
    builder.AddMessage(1);
    ASSERT_TRUE(builder.WriteTo(dir.File(name)));
  }
  fs::create_hard_link(dir.File("a.JHR"), dir.File("a2.JHR"));  // .JHR alone decides
  AreaList areas;
  AddArea(areas, "A", dir.File("a"));
  AddArea(areas, "GONE", dir.File("gone"));
  AddArea(areas, "B", dir.File("b"));
  AddArea(areas, "A2", dir.File("a2"));
  AddArea(areas, "GONE2", dir.File("gone"));  // nothing to tell apart: its check says so
  AddArea(areas, "B again", dir.File("b"));
  AddArea(areas, "A3", dir.File("a"));
  std::vector<SameBase> same = RemoveSameBases(areas);
  std::vector<std::string> tags;
  for (const AreaEntry& entry : areas) tags.push_back(entry.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"A", "GONE", "B", "GONE2"}));
  ASSERT_EQ(same.size(), 3u);
  EXPECT_EQ(SameBaseMessage(same[0]), "A2 is the same base as A, checked once");
  EXPECT_EQ(SameBaseMessage(same[1]), "B again is the same base as B, checked once");
  EXPECT_EQ(SameBaseMessage(same[2]), "A3 is the same base as A, checked once");
}

}  // namespace
}  // namespace quarvel
