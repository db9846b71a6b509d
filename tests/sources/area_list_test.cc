// SPDX-License-Identifier: MIT
#include "sources/area_list.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

TEST(AddAreaTest, KeepsListOrderAndTheSameAreaTwice) {
  AreaList list;
  AddArea(list, "one", "p1");
  AddArea(list, "two", "p2");
  AddArea(list, "one", "p1");  // the same area again is a second entry
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].tag, "one");
  EXPECT_EQ(list[1].tag, "two");
  EXPECT_EQ(list[1].path, "p2");
  EXPECT_EQ(list[2].tag, "one");
  EXPECT_EQ(list[2].path, "p1");
}

TEST(AddAreaTest, CopiesTheTextsIntoANewEntry) {
  AreaList list;
  std::string tag = "Tag";
  std::string path = "base\\";
  AddArea(list, tag, path);
  tag = "changed";
  path.clear();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, "Tag");
  EXPECT_EQ(list[0].path, "base\\");  // AddArea itself trims nothing
}

TEST(TrimTrailingBackslashTest, RemovesAtMostOneTrailingBackslash) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"c:\\msg\\base\\", "c:\\msg\\base"},  // one backslash lost
      {"base\\\\", "base\\"},                // two keep one
      {"\\", ""},                            // a lone backslash becomes empty
      {"", ""},                              // empty stays empty
      {"c:\\msg\\base", "c:\\msg\\base"},    // nothing to remove
      {"base/", "base/"},                    // only a backslash counts
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    TrimTrailingBackslash(text);
    EXPECT_EQ(text, c.out) << "input \"" << c.in << "\"";
  }
}

}  // namespace
}  // namespace quarvel
