// SPDX-License-Identifier: MIT
#include "sources/skipped_areas.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

SkippedAreas Counts(std::uint32_t squish, std::uint32_t msg) {
  SkippedAreas skipped;
  skipped.Add(SkippedType::kSquish, squish);
  skipped.Add(SkippedType::kMsg, msg);
  return skipped;
}

TEST(SkippedAreasTest, OneLinePerSourceNamesEveryTypeWithACount) {
  struct Case {
    std::uint32_t squish, msg;
    const char* where;
    const char* line;
  };
  const Case cases[] = {
      {12, 3, "/etc/fido/config", "/etc/fido/config: 12 Squish and 3 *.MSG areas passed over, not JAM"},
      {1, 0, "config", "config: 1 Squish area passed over, not JAM"},
      {0, 1, "cm.prefs", "cm.prefs: 1 *.MSG area passed over, not JAM"},
      {0, 2, "cm.prefs", "cm.prefs: 2 *.MSG areas passed over, not JAM"},
      {1, 1, "c", "c: 1 Squish and 1 *.MSG areas passed over, not JAM"},
      {2, 0, "", "command line: 2 Squish areas passed over, not JAM"},
      {0, 0, "config", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SkippedAreasLine(c.where, Counts(c.squish, c.msg)), c.line);
  }
}

TEST(SkippedAreasTest, CountsAddUp) {
  SkippedAreas all = Counts(2, 5);
  all.AddAll(Counts(1, 0));
  all.Add(SkippedType::kMsg);
  EXPECT_EQ(all.counts[static_cast<std::size_t>(SkippedType::kSquish)], 3u);
  EXPECT_EQ(all.counts[static_cast<std::size_t>(SkippedType::kMsg)], 6u);
  EXPECT_EQ(all.total(), 9u);
  EXPECT_EQ(SkippedAreas{}.total(), 0u);
}

}  // namespace
}  // namespace quarvel
