#include "sources/area_list.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

TEST(AppendAreaTest, KeepsAppendOrderAndMovesOnlyTheTail) {
  AreaList list;
  AreaEntry first{"one", "p1"};
  AreaEntry second{"two", "p2"};
  AreaEntry third{"one", "p1"};  // the same area again is a second entry

  AppendArea(list, &first);
  EXPECT_EQ(list.head, &first);
  EXPECT_EQ(list.tail, &first);

  AppendArea(list, &second);
  AppendArea(list, &third);
  EXPECT_EQ(list.head, &first);
  EXPECT_EQ(list.tail, &third);
  EXPECT_EQ(first.next, &second);
  EXPECT_EQ(second.next, &third);
  EXPECT_EQ(third.next, nullptr);
}

TEST(AddAreaTest, CopiesTheTextsIntoANewEntry) {
  AreaList list;
  std::string tag = "Tag";
  std::string path = "base\\";
  AddArea(list, tag, path);
  tag = "changed";
  path.clear();
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head, list.tail);
  EXPECT_EQ(list.head->tag, "Tag");
  EXPECT_EQ(list.head->path, "base\\");  // AddArea itself trims nothing
  EXPECT_EQ(list.head->next, nullptr);
  delete list.head;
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
